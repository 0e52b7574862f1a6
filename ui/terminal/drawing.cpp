// Drawing: every shown window, its controls and an open drop-down list, from
// the framework's models and what the views keep besides.

#include <algorithm>
#include <string_view>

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
using screen::Style;

namespace {

constexpr char kBusyNote[] = "Working...";

// The columns a control may use to its right: up to the next control drawn
// on one of its rows, or the window's inner edge.
int Room(const Window& window, const WindowView& view, std::size_t index) {
  const CellRect& own = view.shape.controls[index];
  int limit = view.shape.width - 2;
  const auto& controls = window.Controls();
  for (std::size_t j = 0; j < controls.size(); ++j) {
    const CellRect& other = view.shape.controls[j];
    if (j == index || !Drawn(*controls[j]) || controls[j]->Kind() == ControlKind::GroupBox)
      continue;
    // Statics on one row flow one after the other instead (see Place).
    if (controls[index]->Kind() == ControlKind::Static &&
        controls[j]->Kind() == ControlKind::Static)
      continue;
    bool sharesRows = other.row < own.Bottom() && own.row < other.Bottom();
    if (sharesRows && other.col > own.col)
      limit = std::min(limit, other.col - 1);
  }
  return std::max(own.width, limit - own.col);
}

// The screen columns [first, end) a label or check box may take: inside the
// window's frame, or the group box around it, one blank from the lines.
std::pair<int, int> CaptionBounds(const Window& window, const WindowView& view, std::size_t index) {
  const CellRect& own = view.shape.controls[index];
  int left = 0;
  int right = view.shape.width - 2;
  const auto& controls = window.Controls();
  for (std::size_t j = 0; j < controls.size(); ++j) {
    const CellRect& box = view.shape.controls[j];
    if (controls[j]->Kind() != ControlKind::GroupBox || !Drawn(*controls[j]))
      continue;
    if (own.row > box.row && own.row < box.Bottom() - 1 && own.col > box.col &&
        own.col < box.Right() - 1) {
      left = std::max(left, box.col + 1);
      right = std::min(right, box.Right() - 1);
    }
  }
  int origin = view.frame.col + 1;
  return {origin + left + 1, origin + right - 1};
}

// The order controls are drawn in: captions that can be pressed first, so
// that where a small window has no room for all, labels and fields give way.
int DrawingPass(framework::ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return 0;
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
      return 1;
    case ControlKind::Static:
      return 2;
    case ControlKind::Edit:
    case ControlKind::ComboBox:
      return 3;
    case ControlKind::ListBox:
      return 4;
  }
  return 4;
}
constexpr int kDrawingPasses = 5;

// Whether [start, end) on the row keeps one blank from everything drawn there.
bool IsFree(const WindowView& view, int row, int start, int end) {
  auto found = view.taken.find(row);
  if (found == view.taken.end())
    return true;
  for (const auto& [from, to] : found->second) {
    if (start <= to && from <= end)
      return false;
  }
  return true;
}

// Where a caption `width` wide goes on the row: at `preferred`, else moved
// left to end at the inner edge, else just left of what is in the way, else
// just right of it; -1 when it fits nowhere whole. The span is taken.
int Place(WindowView& view, int row, int preferred, int width, int innerLeft, int innerRight) {
  std::vector<int> starts = {preferred, std::min(preferred, innerRight - width)};
  if (auto found = view.taken.find(row); found != view.taken.end()) {
    std::vector<std::pair<int, int>> spans = found->second;
    std::sort(spans.begin(), spans.end());
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
      if (it->first <= preferred + width)
        starts.push_back(std::min(preferred, it->first - 1 - width));
    }
    for (const auto& span : spans) {
      if (span.second >= preferred)
        starts.push_back(span.second + 1);
    }
  }
  for (int start : starts) {
    if (start >= innerLeft && start + width <= innerRight &&
        IsFree(view, row, start, start + width)) {
      view.taken[row].push_back({start, start + width});
      return start;
    }
  }
  return -1;
}

// The end of the free room on the row from `start` up to `limit`.
int FreeUpTo(const WindowView& view, int row, int start, int limit) {
  auto found = view.taken.find(row);
  if (found == view.taken.end())
    return limit;
  for (const auto& [from, to] : found->second) {
    if (to >= start && from <= limit)
      limit = std::min(limit, from <= start ? start : from - 1);
  }
  return limit;
}

}  // namespace

void TerminalBackend::LayOut() {
  CellSize size = screen::Size();
  // Message boxes and choosers stand centred over everything; the dialogs
  // share the screen among themselves.
  std::vector<Window*> dialogs;
  std::vector<CellSize> sizes;
  std::vector<Window*> shown = ShownWindows();
  // A dialog alone on a wide screen may widen; several share it as they are.
  bool alone = std::count_if(shown.begin(), shown.end(), [](const Window* window) {
                 return window->Kind() == WindowKind::Dialog;
               }) == 1;
  for (Window* window : shown) {
    auto view = ViewOf(*window);
    view->shape =
        ShapeWindow(window->Template(), size, alone && window->Kind() == WindowKind::Dialog);
    CellSize shapeSize{view->shape.height, view->shape.width};
    if (window->Kind() == WindowKind::Dialog) {
      dialogs.push_back(window);
      sizes.push_back(shapeSize);
    } else {
      view->frame = PlaceWindows({shapeSize}, size).front();
    }
  }
  std::vector<CellRect> places = PlaceWindows(sizes, size);
  for (std::size_t i = 0; i < dialogs.size(); ++i)
    ViewOf(*dialogs[i])->frame = places[i];
  laidOutFor_ = size;
}

void TerminalBackend::Redraw() {
  LayOut();
  screen::Clear();
  std::vector<Window*> shown = ShownWindows();
  if (active_ && !active_->IsVisible())
    Activate(LatestShown());
  if (busy_ && shown.empty()) {
    CellSize size = screen::Size();
    int width = static_cast<int>(sizeof(kBusyNote) - 1);
    screen::Text(size.rows / 2, std::max(0, (size.cols - width) / 2), size.cols, kBusyNote,
                 Style::Normal);
  }
  for (Window* window : shown) {
    if (window != active_)
      DrawWindow(*window, *ViewOf(*window));
  }
  bool cursorShown = false;
  if (active_ && active_->IsVisible()) {
    auto view = ViewOf(*active_);
    DrawWindow(*active_, *view);
    if (view->dropDown >= 0)
      DrawDropDown(*active_, *view);
    Control* focus = active_->Focus();
    int index = focus ? active_->IndexOf(*focus) : -1;
    if (index >= 0 && TakesText(*focus) && focus->IsInteractive() && view->dropDown < 0) {
      const ControlView& cv = view->controls[static_cast<std::size_t>(index)];
      int column = ColumnOf(focus->Text(), cv.cursor) - cv.scroll;
      screen::PlaceCursor(cv.hit.row, cv.textCol + column);
      cursorShown = true;
    }
  }
  if (!cursorShown)
    screen::HideCursor();
  screen::Show();
  needsRedraw_ = false;
}

void TerminalBackend::DrawWindow(Window& window, WindowView& view) {
  const CellRect& frame = view.frame;
  bool active = &window == active_;
  for (int r = frame.row; r < frame.Bottom(); ++r)
    screen::Fill(r, frame.col, frame.width, Style::Normal);
  screen::Box(frame, active ? Style::ActiveFrame : Style::Frame);
  const unsigned styles = window.Template().styles;
  bool closeBox = (styles & framework::kDialogSystemMenu) != 0 && frame.width >= 8;
  int captionRoom = frame.width - (closeBox ? 7 : 4);
  if (captionRoom > 0 && !window.Caption().empty()) {
    std::string caption = " " + window.Caption() + " ";
    screen::Text(frame.row, frame.col + 2, captionRoom, caption,
                 active ? Style::ActiveCaption : Style::Frame);
  }
  if (closeBox)
    screen::Text(frame.row, frame.Right() - 4, 3, "[x]",
                 active ? Style::ActiveFrame : Style::Frame);

  if (window.Kind() == WindowKind::FileDialog) {
    DrawChooser(window, view);
    return;
  }
  // Within a pass the rightmost go first: where a row is short of room, the
  // ones to their left move left to make way.
  std::vector<std::size_t> order(window.Controls().size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return view.shape.controls[a].col > view.shape.controls[b].col;
  });
  // Every button looks the same: padded, unless fewer of them fit so.
  const auto& controls = window.Controls();
  int buttons = static_cast<int>(std::count_if(controls.begin(), controls.end(), [](const auto& c) {
    return c->Kind() == ControlKind::PushButton && Drawn(*c);
  }));
  auto drawControls = [&](bool padded) {
    view.paddedButtons = padded;
    view.buttonsShown = 0;
    view.taken.clear();
    for (std::size_t i = 0; i < controls.size(); ++i)
      view.controls[i].hit = {};
    for (int r = frame.row + 1; r < frame.Bottom() - 1; ++r)
      screen::Fill(r, frame.col + 1, frame.width - 2, Style::Normal);
    for (int pass = 0; pass < kDrawingPasses; ++pass) {
      for (std::size_t i : order) {
        if (Drawn(*controls[i]) && DrawingPass(controls[i]->Kind()) == pass)
          DrawControl(window, view, i);
      }
    }
    return view.buttonsShown;
  };
  int paddedShown = drawControls(true);
  if (paddedShown < buttons && drawControls(false) <= paddedShown)
    drawControls(true);
}

void TerminalBackend::DrawControl(Window& window, WindowView& view, std::size_t index) {
  Control& control = *window.Controls()[index];
  ControlView& cv = view.controls[index];
  const CellRect& rect = view.shape.controls[index];
  const int row = view.frame.row + 1 + rect.row;
  const int col = view.frame.col + 1 + rect.col;
  const int innerLeft = view.frame.col + 1;
  const int innerRight = view.frame.Right() - 1;
  const int room = std::min(Room(window, view, index), innerRight - col);
  if (room <= 0 || row >= view.frame.Bottom() - 1)
    return;
  const bool focused = &window == active_ && window.Focus() == &control;
  const bool enabled = control.IsEnabled();

  switch (control.Kind()) {
    case ControlKind::PushButton: {
      // Drawn whole or not at all, with the window's padding.
      Mnemonic caption = ParseMnemonic(control.Text());
      int textWidth = CellsWidth(ToCells(caption.text));
      std::string open = control.IsDefaultButton() ? "<" : "[";
      std::string close = control.IsDefaultButton() ? ">" : "]";
      if (view.paddedButtons) {
        open += " ";
        close = " " + close;
      }
      int face = textWidth + static_cast<int>(open.size() + close.size());
      int wanted = face <= rect.width ? col + (rect.width - face) / 2 : col;
      int start = Place(view, row, wanted, face, innerLeft, innerRight);
      if (start < 0)
        break;
      view.buttonsShown += 1;
      Style style = !enabled ? Style::Disabled : focused ? Style::Focused : Style::Normal;
      screen::Text(row, start, static_cast<int>(open.size()), open, style);
      int textCol = start + static_cast<int>(open.size());
      screen::Caption(row, textCol, textWidth, caption, style);
      screen::Text(row, textCol + textWidth, static_cast<int>(close.size()), close, style);
      cv.hit = {row, start, 1, face};
      break;
    }
    case ControlKind::CheckBox: {
      Style style = !enabled ? Style::Disabled : Style::Normal;
      Mnemonic caption = ParseMnemonic(control.Text());
      int textWidth = CellsWidth(ToCells(caption.text));
      auto [firstCol, endCol] = CaptionBounds(window, view, index);
      int start = Place(view, row, col, 4 + textWidth, firstCol, endCol);
      if (start < 0)
        break;
      screen::Text(row, start, 4, control.GetCheck() ? "[x] " : "[ ] ", style);
      screen::Caption(row, start + 4, textWidth, caption,
                      focused && enabled ? Style::Focused : style);
      cv.hit = {row, start, 1, 4 + textWidth};
      break;
    }
    case ControlKind::Edit:
    case ControlKind::ComboBox: {
      // A field reads "[text   ]", a combo box's adds its button: "[text   ][v]".
      bool combo = control.Kind() == ControlKind::ComboBox;
      int total = combo ? rect.width : std::max(rect.width, room - 1);
      // Clipped to the room left free by the captions on its row.
      total = std::min(total, FreeUpTo(view, row, col, innerRight) - col);
      int fieldWidth = total - 2 - (combo ? kComboButtonWidth : 0);
      if (fieldWidth <= 0)
        return;
      view.taken[row].push_back({col, col + total});
      const std::string& text = control.Text();
      if (cv.seenText != text) {
        // The program changed the text: the cursor goes to its end.
        cv.seenText = text;
        cv.cursor = text.size();
        cv.allSelected = false;
      }
      cv.cursor = OnBoundary(text, cv.cursor);
      int cursorColumn = ColumnOf(text, cv.cursor);
      if (cursorColumn < cv.scroll)
        cv.scroll = cursorColumn;
      if (cursorColumn >= cv.scroll + fieldWidth)
        cv.scroll = cursorColumn - fieldWidth + 1;
      Style style = !enabled ? Style::Disabled : focused ? Style::FocusedField : Style::Field;
      Style edges = !enabled ? Style::Disabled : focused ? Style::ActiveFrame : Style::Normal;
      screen::Text(row, col, 1, "[", edges);
      screen::Fill(row, col + 1, fieldWidth, style);
      screen::Cells(row, col + 1, fieldWidth, ToCells(text),
                    focused && cv.allSelected ? Style::Selection : style, cv.scroll);
      screen::Text(row, col + 1 + fieldWidth, 1, "]", edges);
      if (combo)
        screen::Text(row, col + 2 + fieldWidth, kComboButtonWidth, "[v]", edges);
      cv.hit = {row, col, 1, total};
      cv.textCol = col + 1;
      break;
    }
    case ControlKind::ListBox: {
      auto& list = static_cast<ListBox&>(control);
      CellRect box = {row, col, std::min(rect.height, view.frame.Bottom() - 1 - row),
                      std::min(rect.width, innerRight - col)};
      bool bordered =
          control.HasStyle(framework::kStyleBorder) && box.height >= 3 && box.width >= 3;
      CellRect inner = box;
      if (bordered) {
        screen::Box(box, focused ? Style::ActiveFrame : Style::Frame);
        inner = {box.row + 1, box.col + 1, box.height - 2, box.width - 2};
      }
      int count = list.GetCount();
      int selection = list.GetCurSel();
      cv.rows = std::max(1, inner.height);
      if (selection != cv.seenSelection) {
        if (selection >= 0)
          cv.top = ScrolledTo(cv.top, selection, cv.rows);
        cv.seenSelection = selection;
      }
      cv.top = ClampTop(cv.top, count, cv.rows);
      bool tabStops = control.HasStyle(framework::kStyleUseTabStops);
      cv.moreToTheRight = false;
      for (int r = 0; r < inner.height; ++r) {
        int item = cv.top + r;
        if (item >= count)
          break;
        Style style = Style::Normal;
        if (item == selection)
          style = focused ? Style::Selection : Style::InactiveSelection;
        if (!enabled)
          style = Style::Disabled;
        const std::string& line = list.GetText(item);
        // Tab stops are for text that is indented in the list (lines from
        // files); in a line that starts at the edge (a name) a TAB shows as ^I.
        Tabs tabs = tabStops && !line.empty() && line.front() == ' ' ? Tabs::Expand : Tabs::Escape;
        std::vector<Cell> cells = ToCells(line, tabs, cv.column + inner.width + 1);
        if (CellsWidth(cells) > cv.column + inner.width)
          cv.moreToTheRight = true;
        screen::Fill(inner.row + r, inner.col, inner.width, style);
        screen::Cells(inner.row + r, inner.col, inner.width, cells, style, cv.column);
      }
      if (bordered && count > inner.height && inner.height > 0) {
        int span = std::max(1, count - inner.height);
        int thumb = static_cast<int>(static_cast<long long>(cv.top) * (inner.height - 1) / span);
        for (int r = 0; r < inner.height; ++r)
          screen::ScrollMark(inner.row + r, box.Right() - 1, r == thumb, Style::Frame);
      }
      if (bordered && (cv.column > 0 || cv.moreToTheRight))
        screen::Text(box.Bottom() - 1, box.col + 1, box.width - 2,
                     cv.column > 0 ? (cv.moreToTheRight ? "<>" : "<") : ">", Style::Frame);
      cv.hit = box;
      break;
    }
    case ControlKind::Static: {
      const std::string& text = control.Text();
      auto [firstCol, endCol] = CaptionBounds(window, view, index);
      if (control.HasStyle(framework::kStylePathEllipsis)) {
        // One line that shows its end when it is too long: the file a search
        // is at says more than the folder it started in.
        int width = std::min(room, FreeUpTo(view, row, col, endCol) - col);
        if (width <= 0 || text.empty())
          break;
        std::vector<Cell> cells = ElideStart(ToCells(text), width);
        screen::Cells(row, col, width, cells, enabled ? Style::Normal : Style::Disabled);
        view.taken[row].push_back({col, col + CellsWidth(cells)});
        break;
      }
      std::size_t start = 0;
      for (int line = 0; line < std::max(1, rect.height) && start <= text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
          end = text.size();
        // A label is drawn whole or not at all; one on the same row as another
        // flows after it.
        std::string_view part = std::string_view(text).substr(start, end - start);
        int width = CellsWidth(ToCells(part));
        int from = width > 0 ? Place(view, row + line, col, width, firstCol, endCol) : -1;
        if (from >= 0)
          screen::Text(row + line, from, width, part, enabled ? Style::Normal : Style::Disabled);
        start = end + 1;
      }
      break;
    }
    case ControlKind::GroupBox: {
      CellRect box = {row, col, std::min(rect.height, view.frame.Bottom() - 1 - row),
                      std::min(rect.width, innerRight - col)};
      screen::Box(box, Style::Frame);
      if (!control.Text().empty() && box.width > 4)
        screen::Text(row, col + 2, box.width - 4, " " + control.Text() + " ", Style::Normal);
      break;
    }
  }
}

void TerminalBackend::DrawDropDown(Window& window, WindowView& view) {
  auto index = static_cast<std::size_t>(view.dropDown);
  auto* combo = dynamic_cast<ComboBox*>(window.Controls()[index].get());
  if (!combo || !combo->IsInteractive()) {
    view.dropDown = -1;
    return;
  }
  const CellRect& field = view.controls[index].hit;
  int count = combo->GetCount();
  CellSize size = screen::Size();
  int rows = std::max(1, std::min({count, kDropDownRows, size.rows - field.row - 3}));
  CellRect box = {field.row + 1, field.col, rows + 2, std::max(field.width, 8)};
  if (box.Bottom() > size.rows)
    box.row = std::max(0, field.row - box.height);
  view.dropRect = box;
  view.dropHighlight = std::clamp(view.dropHighlight, 0, std::max(0, count - 1));
  view.dropTop = ClampTop(ScrolledTo(view.dropTop, view.dropHighlight, rows), count, rows);
  for (int r = box.row; r < box.Bottom(); ++r)
    screen::Fill(r, box.col, box.width, Style::Normal);
  screen::Box(box, Style::ActiveFrame);
  for (int r = 0; r < rows; ++r) {
    int item = view.dropTop + r;
    if (item >= count)
      break;
    Style style = item == view.dropHighlight ? Style::Selection : Style::Normal;
    screen::Fill(box.row + 1 + r, box.col + 1, box.width - 2, style);
    screen::Text(box.row + 1 + r, box.col + 1, box.width - 2, combo->GetLBText(item), style);
  }
  if (count == 0)
    screen::Text(box.row + 1, box.col + 1, box.width - 2, "(empty)", Style::Disabled);
}

}  // namespace terminal
