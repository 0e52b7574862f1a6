// Input: keys and mouse events become the framework's user actions. Every
// handler returns what it did, and the loop redraws when asked to.

#include <algorithm>
#include <string_view>

#include "framework/user_input.h"
#include "platform/text/ascii_case.h"
#include "platform/text/utf8.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/screen.h"
#include "ui/terminal/terminal_backend.h"
#include "ui/terminal/window_view.h"

namespace terminal {

using framework::ComboBox;
using framework::Control;
using framework::ControlKind;
using framework::ListBox;
using framework::Window;
using framework::WindowKind;
using keys::InputEvent;
using keys::Key;
using keys::MouseAction;

namespace {

// Columns a list box scrolls sideways for each Left or Right key. Left stops at column 0, and
// Right moves only while cv.moreToTheRight is set.
constexpr int kSideStepColumns = 4;

// The first line after `selection`, wrapping round, that starts with the
// character, ignoring ASCII case; -1 when none does.
int NextLineStartingWith(const ListBox& list, int selection, char32_t ch) {
  // The character is encoded as UTF-8 so it can be compared with the start of each line's text.
  std::string typed;
  platform::AppendUtf8(typed, ch);
  int count = list.GetCount();
  int from = selection < 0 ? count - 1 : selection;
  // Each line is visited once, and the current selection is visited last, so a match only on the
  // selected line finds it again. An empty list skips the loop, which avoids a modulo by zero.
  for (int step = 1; step <= count; ++step) {
    int index = (from + step) % count;
    if (platform::StartsWithIgnoringAsciiCase(list.GetText(index), typed))
      return index;
  }
  return -1;
}

}  // namespace

// Returns a kHandled/kRedraw bitmask. Resize and redraw events come first, then the topmost
// chooser is brought forward, then mouse and window switching are handled. Keys then go in turn to
// the active chooser, the open drop-down, Alt mnemonics, the focused control and the window.
unsigned TerminalBackend::Dispatch(const InputEvent& event) {
  if (event.key == Key::Resize || event.key == Key::Redraw) {
    screen::Invalidate();
    return kHandled | kRedraw;
  }
  // While any chooser is open, the last one in choosers_ is made active before any other handling.
  if (!choosers_.empty() && active_ != choosers_.back())
    Activate(choosers_.back());
  if (event.key == Key::Mouse)
    return HandleMouse(event);
  if (event.key == Key::NextWindow)
    return ActivateNextWindow();
  // There is no active window, or it is hidden, so the key is dropped.
  if (!active_ || !active_->IsVisible())
    return kIgnored;
  Window& window = *active_;
  // Held so that a handler that destroys the window leaves this call safe.
  std::shared_ptr<WindowView> view = ViewOf(window);
  if (!view)
    return kIgnored;
  // File dialogs take every key themselves, with no drop-down, mnemonic or focus handling.
  if (window.Kind() == WindowKind::FileDialog)
    return HandleChooserKey(*view, event);
  // A key that closes the drop-down list goes on to do what it does.
  unsigned outcome = kIgnored;
  // dropDown >= 0 means a combo's list is open. A key that only closes it comes back as kRedraw
  // without kHandled, and outcome carries that bit into the later handlers.
  if (view->dropDown >= 0) {
    outcome = HandleDropDownKey(window, *view, event);
    if (outcome & kHandled)
      return outcome;
  }
  // Alt+character only tries mnemonics and never reaches the focused control.
  if (event.alt && event.key == Key::Char)
    return outcome | ActivateMnemonic(window, AsciiKey(event.ch));
  // The focused control gets the key first. kIgnored falls through to window keys such as Tab,
  // Enter and Escape.
  if (Control* focus = window.Focus(); focus && focus->IsInteractive()) {
    unsigned handled = HandleControlKey(*focus, *view, event);
    if (handled != kIgnored)
      return outcome | handled;
  }
  return outcome | HandleWindowKey(window, *view, event);
}

unsigned TerminalBackend::HandleWindowKey(Window& window, WindowView& view,
                                          const InputEvent& event) {
  switch (event.key) {
    case Key::Tab:
      return MoveFocus(window, view, true);
    case Key::BackTab:
      return MoveFocus(window, view, false);
    case Key::Enter:
      framework::user::PressEnter(window);
      return kHandled | kRedraw;
    case Key::Escape:
      framework::user::RequestClose(window);
      return kHandled | kRedraw;
    // A plain character presses a mnemonic only when focus is on nothing that takes text, so
    // typing into a field never presses a button.
    case Key::Char: {
      Control* focus = window.Focus();
      if (!focus || !TakesText(*focus))
        return ActivateMnemonic(window, AsciiKey(event.ch));
      return kIgnored;
    }
    default:
      return kIgnored;
  }
}

// Walks the controls in order, wrapping round, to the next (or previous) one that is a tab stop
// and interactive.
unsigned TerminalBackend::MoveFocus(Window& window, WindowView& view, bool forward) {
  const auto& controls = window.Controls();
  int count = static_cast<int>(controls.size());
  // -1 when nothing has focus.
  int at = window.Focus() ? window.IndexOf(*window.Focus()) : -1;
  for (int step = 1; step <= count; ++step) {
    // Backward, a missing focus counts as index 0, and adding 2*count keeps the left side of %
    // non-negative. For example, with count 5 and at 0, step 1 gives (0-1+10)%5 = 4, the last
    // control.
    int index = forward ? (at + step) % count : ((at < 0 ? 0 : at) - step + 2 * count) % count;
    Control& candidate = *controls[static_cast<std::size_t>(index)];
    if (candidate.HasStyle(framework::kStyleTabStop) && candidate.IsInteractive()) {
      // Moving focus closes any open drop-down list.
      view.dropDown = -1;
      ControlView& cv = view.controls[static_cast<std::size_t>(index)];
      // The cursor goes to the end of the new field's text.
      cv.cursor = candidate.Text().size();
      // As on the desktop, a field tabbed into has its text selected.
      cv.allSelected = TakesText(candidate) && !candidate.Text().empty();
      window.SetFocus(&candidate);
      return kHandled | kRedraw;
    }
  }
  // No control qualifies, or there are no controls: consumed, with nothing to redraw.
  return kHandled;
}

// key 0 means the key has no mnemonic. The first interactive push button or check box, in control
// order, whose parsed mnemonic matches is clicked.
unsigned TerminalBackend::ActivateMnemonic(Window& window, char key) {
  if (key == 0)
    return kIgnored;
  for (const auto& control : window.Controls()) {
    if (!control->IsInteractive())
      continue;
    if (control->Kind() != ControlKind::PushButton && control->Kind() != ControlKind::CheckBox)
      continue;
    if (ParseMnemonic(control->Text()).key != key)
      continue;
    // A check box takes focus before the click. A push button is clicked without taking it.
    if (control->Kind() == ControlKind::CheckBox)
      window.SetFocus(control.get());
    framework::user::Click(*control);
    return kHandled | kRedraw;
  }
  return kIgnored;
}

unsigned TerminalBackend::HandleControlKey(Control& control, WindowView& view,
                                           const InputEvent& event) {
  switch (control.Kind()) {
    case ControlKind::Edit:
    case ControlKind::ComboBox:
      return HandleTextKey(control, view, event);
    case ControlKind::ListBox:
      return HandleListKey(static_cast<ListBox&>(control), view, event);
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
      // Space clicks the button. The arrow keys then move focus as Tab and Shift+Tab do.
      if (event.key == Key::Char && event.ch == ' ') {
        framework::user::Click(control);
        return kHandled | kRedraw;
      }
      if (event.key == Key::Right || event.key == Key::Down)
        return MoveFocus(control.Owner(), view, true);
      if (event.key == Key::Left || event.key == Key::Up)
        return MoveFocus(control.Owner(), view, false);
      return kIgnored;
    default:
      return kIgnored;
  }
}

unsigned TerminalBackend::HandleTextKey(Control& control, WindowView& view,
                                        const InputEvent& event) {
  // A control not found in its owner has no view entry to edit.
  int index = control.Owner().IndexOf(control);
  if (index < 0)
    return kIgnored;
  ControlView& cv = view.controls[static_cast<std::size_t>(index)];
  const std::string& text = control.Text();
  std::size_t cursor = OnBoundary(text, cv.cursor);
  // Edits go to a copy, so text and cursor keep the old values that the erase and move cases
  // compute from.
  std::string edited = text;
  std::size_t editedCursor = cursor;
  // Whatever the key, the selection of the whole text ends with it.
  const bool replacing = cv.allSelected && !text.empty();
  cv.allSelected = false;

  auto* combo = dynamic_cast<ComboBox*>(&control);
  switch (event.key) {
    case Key::Char:
      // Alt combinations are left to the mnemonic handling.
      if (event.alt)
        return kIgnored;
      {
        std::string typed;
        platform::AppendUtf8(typed, event.ch);
        // Typing over a selection replaces the whole text. For example, "abc" selected plus 'x'
        // gives "x" with the cursor at 1.
        if (replacing) {
          edited.clear();
          cursor = 0;
        }
        edited.insert(cursor, typed);
        editedCursor = cursor + typed.size();
      }
      break;
    case Key::ClearField:
      // Clearing an empty field skips TypeText, so no change is reported.
      if (text.empty())
        return kHandled | kRedraw;
      edited.clear();
      editedCursor = 0;
      break;
    case Key::Backspace:
    case Key::Delete:
      if (replacing) {
        edited.clear();
        editedCursor = 0;
      } else if (event.key == Key::Backspace) {
        // At the start there is nothing to erase. The key is consumed without a redraw, as is
        // Delete at the end.
        if (cursor == 0)
          return kHandled;
        editedCursor = PreviousBoundary(text, cursor);
        edited.erase(editedCursor, cursor - editedCursor);
      } else {
        if (cursor >= text.size())
          return kHandled;
        edited.erase(cursor, NextBoundary(text, cursor) - cursor);
      }
      break;
    case Key::Left:
      // A selection collapses to its start, or its end for Right.
      cv.cursor = replacing ? 0 : PreviousBoundary(text, cursor);
      return kHandled | kRedraw;
    case Key::Right:
      cv.cursor = replacing ? text.size() : NextBoundary(text, cursor);
      return kHandled | kRedraw;
    case Key::Home:
      cv.cursor = 0;
      return kHandled | kRedraw;
    case Key::End:
      cv.cursor = text.size();
      return kHandled | kRedraw;
    case Key::OpenList:
      if (!combo)
        return kIgnored;
      view.dropDown = index;
      view.dropHighlight = std::max(0, combo->GetCurSel());
      return kHandled | kRedraw;
    case Key::Up:
    case Key::Down: {
      // An empty combo consumes the arrow without a redraw. A plain edit field leaves it
      // unhandled.
      if (!combo || combo->GetCount() == 0)
        return combo ? kHandled : kIgnored;
      int selection = combo->GetCurSel();
      // Up from -1 or 0 gives 0. Down past the last line is rejected below; for example, count 3
      // and selection 2 gives 3, and 3 is not < 3.
      int next = event.key == Key::Down ? selection + 1 : std::max(0, selection - 1);
      if (next < combo->GetCount() && next != selection)
        framework::user::Select(*combo, next);
      return kHandled | kRedraw;
    }
    default:
      return kIgnored;
  }
  // The view learns the new text first: a handler run by the change may even
  // destroy the window.
  cv.seenText = edited;
  cv.cursor = editedCursor;
  // edited is moved only after seenText has taken its copy.
  framework::user::TypeText(control, std::move(edited));
  return kHandled | kRedraw;
}

unsigned TerminalBackend::HandleListKey(ListBox& list, WindowView& view, const InputEvent& event) {
  int index = list.Owner().IndexOf(list);
  if (index < 0)
    return kIgnored;
  ControlView& cv = view.controls[static_cast<std::size_t>(index)];
  int count = list.GetCount();
  int selection = list.GetCurSel();
  // A page is one row fewer than the visible rows, and at least 1. For example, 10 rows give a
  // page of 9.
  int page = std::max(1, cv.rows - 1);
  int target = selection;
  switch (event.key) {
    case Key::Up:
      // With no selection, every moving key lands on the first line.
      target = selection < 0 ? 0 : selection - 1;
      break;
    case Key::Down:
      target = selection < 0 ? 0 : selection + 1;
      break;
    case Key::PageUp:
      target = selection < 0 ? 0 : selection - page;
      break;
    case Key::PageDown:
      target = selection < 0 ? 0 : selection + page;
      break;
    case Key::Home:
      target = 0;
      break;
    case Key::End:
      // With an empty list this is -1, which the count check below catches before clamping.
      target = count - 1;
      break;
    case Key::Left:
      cv.column = std::max(0, cv.column - kSideStepColumns);
      return kHandled | kRedraw;
    case Key::Right:
      if (cv.moreToTheRight)
        cv.column += kSideStepColumns;
      return kHandled | kRedraw;
    case Key::Char:
      // As in a list box: a character moves to the next line starting with
      // it, and never reaches a button (Alt+letter does).
      target = NextLineStartingWith(list, selection, event.ch);
      // No line starts with the character: consumed, with no redraw.
      if (target < 0)
        return kHandled;
      break;
    default:
      return kIgnored;
  }
  if (count == 0)
    return kHandled;
  // Clamps page moves at the ends. For example, count 20, selection 15 and PageDown with page 9
  // gives 24, clamped to 19.
  target = std::clamp(target, 0, count - 1);
  // Select runs only when the line actually changes.
  if (target != selection)
    framework::user::Select(list, target);
  return kHandled | kRedraw;
}

unsigned TerminalBackend::HandleDropDownKey(Window& window, WindowView& view,
                                            const InputEvent& event) {
  // dropDown is an index into the window's controls. If that control is not a combo box, the list
  // is closed and the key passes on.
  auto* combo =
      dynamic_cast<ComboBox*>(window.Controls()[static_cast<std::size_t>(view.dropDown)].get());
  if (!combo) {
    view.dropDown = -1;
    return kIgnored;
  }
  int count = combo->GetCount();
  switch (event.key) {
    case Key::Up:
      view.dropHighlight = std::max(0, view.dropHighlight - 1);
      return kHandled | kRedraw;
    case Key::Down:
      // The max keeps the highlight at 0 when the list is empty, rather than -1.
      view.dropHighlight = std::min(std::max(0, count - 1), view.dropHighlight + 1);
      return kHandled | kRedraw;
    case Key::PageUp:
      view.dropHighlight = std::max(0, view.dropHighlight - kDropDownRows);
      return kHandled | kRedraw;
    case Key::PageDown:
      view.dropHighlight = std::min(std::max(0, count - 1), view.dropHighlight + kDropDownRows);
      return kHandled | kRedraw;
    case Key::Home:
      view.dropHighlight = 0;
      return kHandled | kRedraw;
    case Key::End:
      view.dropHighlight = std::max(0, count - 1);
      return kHandled | kRedraw;
    case Key::Enter: {
      int chosen = view.dropHighlight;
      view.dropDown = -1;
      // Enter always closes the list, but selects only an existing line.
      if (chosen < count)
        framework::user::Select(*combo, chosen);
      return kHandled | kRedraw;
    }
    case Key::Escape:
    case Key::OpenList:
      view.dropDown = -1;
      return kHandled | kRedraw;
    default:
      // Any other key closes the list and then does what it does.
      view.dropDown = -1;
      // kRedraw without kHandled lets Dispatch go on to handle the same key.
      return kRedraw;
  }
}

unsigned TerminalBackend::HandleMouse(const InputEvent& event) {
  // The layout is redone first when it is stale or the screen size changed.
  if (needsRedraw_ || laidOutFor_.rows != screen::Size().rows ||
      laidOutFor_.cols != screen::Size().cols)
    Redraw();  // hit areas must match what is on the screen
  // The window under the pointer: the active one is drawn on top.
  std::vector<Window*> order = ShownWindows();
  // Moves the active window to the end while keeping the others in order. Reverse iteration then
  // tests it first, followed by the rest from last to first.
  std::stable_partition(order.begin(), order.end(), [&](Window* w) { return w != active_; });
  Window* target = nullptr;
  for (auto it = order.rbegin(); it != order.rend() && !target; ++it) {
    if (ViewOf(**it)->frame.Contains(event.row, event.col))
      target = *it;
  }
  // Set when a click elsewhere closes the open drop-down list.
  unsigned closed = kIgnored;
  if (active_) {
    auto activeView = ViewOf(*active_);
    if (activeView && activeView->dropDown >= 0) {
      if (activeView->dropRect.Contains(event.row, event.col)) {
        auto* combo = dynamic_cast<ComboBox*>(
            active_->Controls()[static_cast<std::size_t>(activeView->dropDown)].get());
        // Lines are counted from one row below the rect's top, so a click on that top row gives -1
        // and selects nothing.
        int inside = event.row - activeView->dropRect.row - 1;
        if (event.mouse == MouseAction::WheelUp || event.mouse == MouseAction::WheelDown) {
          int step = event.mouse == MouseAction::WheelUp ? -1 : 1;
          activeView->dropHighlight = std::max(0, activeView->dropHighlight + step);
          return kHandled | kRedraw;
        }
        // dropTop is the first line shown, so the clicked line is dropTop plus the row offset.
        if (combo && inside >= 0 && activeView->dropTop + inside < combo->GetCount()) {
          activeView->dropDown = -1;
          framework::user::Select(*combo, activeView->dropTop + inside);
        }
        return kHandled | kRedraw;
      }
      // A click anywhere outside the list closes it, and closed carries the redraw bit onward.
      activeView->dropDown = -1;
      closed = kRedraw;
    }
  }
  // A click on no window needs a redraw if a list was closed, but is not reported as handled.
  if (!target)
    return kRedraw;
  // While a chooser is open, clicks on other windows are consumed and do nothing else.
  if (!choosers_.empty() && target != choosers_.back())
    return kHandled | closed;
  if (target != active_)
    Activate(target);
  std::shared_ptr<WindowView> view = ViewOf(*target);
  Window& window = *target;
  const CellRect& frame = view->frame;
  // The close box exists only for windows with the system-menu style that are at least 8 columns
  // wide.
  bool closeBox =
      (window.Template().styles & framework::kDialogSystemMenu) != 0 && frame.width >= 8;
  // The box is the three top-row columns ending two before Right(). For example, Right() 40 gives
  // columns 36 to 38.
  if (closeBox && event.mouse == MouseAction::Press && event.row == frame.row &&
      event.col >= frame.Right() - 4 && event.col < frame.Right() - 1) {
    // Closing a file dialog this way ends it with no result.
    if (window.Kind() == WindowKind::FileDialog)
      return EndChooser(*view, std::nullopt);
    framework::user::RequestClose(window);
    return kHandled | kRedraw;
  }
  if (window.Kind() == WindowKind::FileDialog)
    return HandleChooserMouse(*view, event) | kRedraw;
  const auto& controls = window.Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // The first drawn control in control order whose hit rect holds the point gets the event.
    if (Drawn(*controls[i]) && view->controls[i].hit.Contains(event.row, event.col))
      return HandleControlMouse(window, *view, i, event) | kRedraw;
  }
  // The wheel over a window scrolls its list wherever the pointer is.
  if (event.mouse == MouseAction::WheelUp || event.mouse == MouseAction::WheelDown) {
    // A wheel event that missed every control goes to the first drawn list box.
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i]->Kind() == ControlKind::ListBox && Drawn(*controls[i]))
        return HandleControlMouse(window, *view, i, event) | kRedraw;
    }
  }
  // Nothing under the pointer took the click, so it is left unhandled.
  return kRedraw;
}

unsigned TerminalBackend::HandleControlMouse(Window& window, WindowView& view, std::size_t index,
                                             const InputEvent& event) {
  Control& control = *window.Controls()[index];
  ControlView& cv = view.controls[index];
  bool wheel = event.mouse == MouseAction::WheelUp || event.mouse == MouseAction::WheelDown;
  if (control.Kind() == ControlKind::ListBox) {
    auto& list = static_cast<ListBox&>(control);
    if (wheel) {
      // The wheel only scrolls the view. It changes no selection and works even on a list that is
      // not interactive.
      int step = event.mouse == MouseAction::WheelUp ? -kWheelRows : kWheelRows;
      cv.top = ClampTop(cv.top + step, list.GetCount(), cv.rows);
      return kHandled | kRedraw;
    }
    if (!control.IsInteractive())
      return kHandled;
    window.SetFocus(&control);
    // A border is counted only with the border style and a height of at least 3. Items then start
    // one row lower.
    bool bordered = cv.hit.height >= 3 && control.HasStyle(framework::kStyleBorder);
    int firstRow = cv.hit.row + (bordered ? 1 : 0);
    // The last column inside a bordered list acts as its scroll bar.
    if (bordered && event.col == cv.hit.Right() - 1) {
      // The scroll bar: a page towards the side that was pressed.
      int middle = cv.hit.row + cv.hit.height / 2;
      cv.top =
          ClampTop(cv.top + (event.row < middle ? -cv.rows : cv.rows), list.GetCount(), cv.rows);
      return kHandled | kRedraw;
    }
    int item = cv.top + event.row - firstRow;
    // Clicks on the border rows or below the last item only give the list focus.
    if (event.row < firstRow || event.row >= firstRow + cv.rows || item >= list.GetCount())
      return kHandled | kRedraw;
    // A double press reports DoubleClick. A single click on the already selected line changes
    // nothing.
    if (event.mouse == MouseAction::DoublePress) {
      framework::user::DoubleClick(list, item);
    } else if (item != list.GetCurSel()) {
      framework::user::Select(list, item);
    }
    return kHandled | kRedraw;
  }
  // Wheel events over other controls, and clicks on inactive ones, are consumed without action.
  if (wheel || !control.IsInteractive())
    return kHandled;
  switch (control.Kind()) {
    case ControlKind::PushButton:
      framework::user::Click(control);
      return kHandled | kRedraw;
    case ControlKind::CheckBox:
      window.SetFocus(&control);
      framework::user::Click(control);
      return kHandled | kRedraw;
    case ControlKind::Edit:
    case ControlKind::ComboBox: {
      window.SetFocus(&control);
      if (control.Kind() == ControlKind::ComboBox &&
          event.col >= cv.hit.Right() - kComboButtonWidth) {
        auto& combo = static_cast<ComboBox&>(control);
        view.dropDown = view.dropDown == static_cast<int>(index) ? -1 : static_cast<int>(index);
        view.dropHighlight = std::max(0, combo.GetCurSel());
        return kHandled | kRedraw;
      }
      cv.allSelected = false;
      // The click column is measured from the text's start column, never below 0, and offset by
      // the field's horizontal scroll. OffsetAtColumn turns that column into the cursor offset.
      cv.cursor = OffsetAtColumn(control.Text(), cv.scroll + std::max(0, event.col - cv.textCol));
      return kHandled | kRedraw;
    }
    default:
      return kHandled;
  }
}

}  // namespace terminal
