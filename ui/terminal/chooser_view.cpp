// The open-file chooser's view: it draws the framework's chooser model in a
// window of its own and turns keys and clicks into moves of that model.

#include <algorithm>
#include <memory>

#include "framework/file_chooser.h"
#include "platform/process/process.h"
#include "ui/terminal/screen.h"
#include "ui/terminal/terminal_backend.h"
#include "ui/terminal/window_view.h"

namespace terminal {

using framework::FileChooser;
using framework::Window;
using keys::InputEvent;
using keys::Key;
using keys::MouseAction;
using screen::Style;

namespace {

// The path in the first edit field that holds one: a program found on PATH,
// or a path to anything.
std::string PathInFields(const Window& window) {
  // Controls are scanned in order, and the first edit field with text that either resolves as a
  // program or contains a '/' wins.
  for (const auto& control : window.Controls()) {
    if (control->Kind() != framework::ControlKind::Edit || control->Text().empty())
      continue;
    // The program lookup comes first, so a bare name found on PATH gives its full path; a bare
    // word that is not on PATH and has no '/' is passed over.
    if (std::optional<std::string> path = platform::ResolveProgram(control->Text()))
      return *path;
    if (control->Text().find('/') != std::string::npos)
      return control->Text();
  }
  // An empty result leaves the chooser's starting file unnamed.
  return {};
}

}  // namespace

std::optional<std::string> TerminalBackend::RunOpenFileDialog(
    Window& window, const framework::OpenFileRequest& request) {
  // Without a view there is nothing to draw the chooser in, so no file is chosen.
  auto view = ViewOf(window);
  if (!view)
    return {};
  // Without a file named by the program, the chooser starts where the path
  // in the window it was opened from lies (the editor's folder).
  framework::OpenFileRequest starting = request;
  // The opener is the other dialog shown most recently, by ShownSerial; the chooser's own window
  // is excluded.
  Window* opener = nullptr;
  for (Window* shown : ShownWindows()) {
    if (shown != &window && shown->Kind() == framework::WindowKind::Dialog &&
        (!opener || shown->ShownSerial() > opener->ShownSerial()))
      opener = shown;
  }
  // Only fills in a start when the request did not name a file itself.
  if (starting.initialFileName.empty() && opener)
    starting.initialFileName = PathInFields(*opener);
  // Owned by the view; the drawing and input handlers below do nothing while it is null.
  view->chooser = std::make_unique<FileChooser>(starting);
  if (!request.title.empty())
    window.SetCaption(request.title);
  // The window is listed only while its loop runs and is removed however the loop ends.
  choosers_.push_back(&window);
  Activate(&window);
  // The loop ends when EndChooser sets chooserDone (a chosen file or a cancel) or when the window
  // is destroyed.
  RunModalLoop(window, [&] { return view->chooserDone || window.IsDestroyed(); });
  choosers_.erase(std::remove(choosers_.begin(), choosers_.end(), &window), choosers_.end());
  needsRedraw_ = true;
  // A destroyed window returns nothing, and a cancel returns the nullopt stored by EndChooser.
  return view->chooserDone ? view->chosen : std::nullopt;
}

void TerminalBackend::DrawChooser(Window& window, WindowView& view) {
  FileChooser* chooser = view.chooser.get();
  const CellRect& frame = view.frame;
  // The inner area is the frame less its border; below 4 rows or 10 columns nothing is drawn
  // inside.
  CellRect inner = {frame.row + 1, frame.col + 1, frame.height - 2, frame.width - 2};
  if (!chooser || inner.height < 4 || inner.width < 10)
    return;
  bool active = &window == active_;
  screen::Text(inner.row, inner.col, 9, "Look in: ", Style::Normal);
  screen::Text(inner.row, inner.col + 9, inner.width - 9, chooser->Directory(), Style::Normal);
  CellRect box = {inner.row + 1, inner.col, inner.height - 2, inner.width};
  screen::Box(box, active ? Style::ActiveFrame : Style::Frame);
  // Kept on the view for mouse hit tests and as the page size for keys.
  view.chooserList = {box.row + 1, box.col + 1, box.height - 2, box.width - 2};
  int rows = std::max(1, view.chooserList.height);
  const auto& entries = chooser->Entries();
  int count = static_cast<int>(entries.size());
  // Entering a new folder starts its list scrolled to the top.
  if (view.chooserFolder != chooser->Directory()) {
    view.chooserFolder = chooser->Directory();
    view.chooserTop = 0;
  }
  // Scrolls just enough to keep the selected entry in view, then limits the scroll to the entry
  // count.
  view.chooserTop = ClampTop(ScrolledTo(view.chooserTop, chooser->Selected(), rows), count, rows);
  for (int r = 0; r < view.chooserList.height; ++r) {
    int item = view.chooserTop + r;
    if (item >= count)
      break;
    const FileChooser::Entry& entry = entries[static_cast<std::size_t>(item)];
    Style style = item == chooser->Selected() ? Style::Selection : Style::Normal;
    screen::Fill(view.chooserList.row + r, view.chooserList.col, view.chooserList.width, style);
    // Folders get a trailing '/' so they stand apart from files.
    std::string shown = entry.isDirectory ? entry.name + "/" : entry.name;
    screen::Text(view.chooserList.row + r, view.chooserList.col, view.chooserList.width, shown,
                 style);
  }
  if (count == 0)
    screen::Text(view.chooserList.row, view.chooserList.col, view.chooserList.width,
                 "(nothing to choose here)", Style::Disabled);
  int bottom = inner.Bottom() - 1;
  // The hint stops at Right-22, one column before the Open button at Right-21, which ends at
  // Right-13; Cancel fills Right-11 to the inner edge.
  screen::Text(bottom, inner.col, inner.width - 22, "Enter: open  Backspace: up", Style::Disabled);
  // Stored so that HandleChooserMouse can test clicks against them.
  view.openButton = {bottom, inner.Right() - 21, 1, 8};
  view.cancelButton = {bottom, inner.Right() - 11, 1, 10};
  screen::Text(bottom, view.openButton.col, view.openButton.width, "< Open >", Style::Normal);
  screen::Text(bottom, view.cancelButton.col, view.cancelButton.width, "[ Cancel ]", Style::Normal);
}

unsigned TerminalBackend::HandleChooserKey(WindowView& view, const InputEvent& event) {
  FileChooser* chooser = view.chooser.get();
  if (!chooser)
    return kIgnored;
  // The page size is at least 1, even before the first draw has set the list.
  int rows = std::max(1, view.chooserList.height);
  // For an empty folder this is -1.
  int last = static_cast<int>(chooser->Entries().size()) - 1;
  switch (event.key) {
    case Key::Up:
      // The moves pass indices to Select without clamping them here.
      chooser->Select(chooser->Selected() - 1);
      break;
    case Key::Down:
      chooser->Select(chooser->Selected() + 1);
      break;
    case Key::PageUp:
      chooser->Select(chooser->Selected() - rows);
      break;
    case Key::PageDown:
      chooser->Select(chooser->Selected() + rows);
      break;
    case Key::Home:
      chooser->Select(0);
      break;
    case Key::End:
      chooser->Select(last);
      break;
    case Key::Backspace:
    case Key::Left:
      chooser->GoUp();
      break;
    case Key::Enter:
    case Key::Right:
      // Enter and Right go through ActivateChooserEntry, which ends the chooser only when it
      // yields a path.
      return ActivateChooserEntry(view);
    case Key::Escape:
      return EndChooser(view, std::nullopt);
    case Key::Char:
      chooser->SelectByLetter(AsciiKey(event.ch));
      break;
    default:
      return kIgnored;
  }
  // Every key handled here asks for a redraw.
  return kHandled | kRedraw;
}

unsigned TerminalBackend::HandleChooserMouse(WindowView& view, const InputEvent& event) {
  FileChooser* chooser = view.chooser.get();
  if (!chooser)
    return kIgnored;
  if (event.mouse == MouseAction::WheelUp || event.mouse == MouseAction::WheelDown) {
    // Scrolls by kWheelRows and drags the selection into the visible rows: with top 0, 10 rows and
    // step 3, top becomes 3 and a selection of 1 becomes 3.
    int step = event.mouse == MouseAction::WheelUp ? -kWheelRows : kWheelRows;
    view.chooserTop = std::max(0, view.chooserTop + step);
    chooser->Select(std::clamp(chooser->Selected(), view.chooserTop,
                               view.chooserTop + std::max(0, view.chooserList.height - 1)));
    return kHandled | kRedraw;
  }
  if (view.openButton.Contains(event.row, event.col))
    return ActivateChooserEntry(view);
  if (view.cancelButton.Contains(event.row, event.col))
    return EndChooser(view, std::nullopt);
  if (view.chooserList.Contains(event.row, event.col)) {
    // Turns the screen row into an entry index; a click below the last entry is consumed without a
    // change.
    int item = view.chooserTop + event.row - view.chooserList.row;
    if (item >= static_cast<int>(chooser->Entries().size()))
      return kHandled;
    chooser->Select(item);
    // A double press selects the entry and activates it at once.
    if (event.mouse == MouseAction::DoublePress)
      return ActivateChooserEntry(view);
    return kHandled | kRedraw;
  }
  // Clicks elsewhere in the chooser's window are consumed so that nothing behind it reacts.
  return kHandled;
}

unsigned TerminalBackend::ActivateChooserEntry(WindowView& view) {
  if (!view.chooser)
    return kIgnored;
  // When Activate yields no path, the chooser stays open and redraws.
  if (std::optional<std::string> path = view.chooser->Activate())
    return EndChooser(view, std::move(path));
  return kHandled | kRedraw;
}

unsigned TerminalBackend::EndChooser(WindowView& view, std::optional<std::string> chosen) {
  // The result is stored before the flag is set; RunOpenFileDialog's loop sees chooserDone and
  // returns `chosen`, where nullopt means cancelled.
  view.chosen = std::move(chosen);
  view.chooserDone = true;
  return kHandled | kRedraw;
}

}  // namespace terminal
