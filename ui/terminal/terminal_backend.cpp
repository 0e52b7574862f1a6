/*
 * Creates the terminal backend and keeps the framework's windows in step with the screen. Each
 * window gets a WindowView kept in views_ by address. The framework's hooks set needsRedraw_,
 * track which window is active, and shift a list's saved scroll row so the shown rows stay put.
 * RunModalLoop redraws when needed, waits for one input event no longer than the next timer,
 * dispatches it and fires due timers. Once input reports the terminal gone, each pass instead
 * closes the innermost window.
 */
#include "ui/terminal/terminal_backend.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "framework/app.h"
#include "framework/timers.h"
#include "framework/user_input.h"
#include "ui/terminal/display_text.h"
#include "ui/terminal/screen.h"
#include "ui/terminal/window_view.h"

namespace terminal {

using framework::Control;
using framework::ListBox;
using framework::Window;
using keys::InputEvent;
using keys::Key;

namespace {

// Longest single wait for input in milliseconds; WaitMs clamps every wait to it.
constexpr int kLongestWaitMs = 1000;
// Close attempts allowed after the terminal went away before the process exits outright.
constexpr int kMostClosesWhileGone = 1000;

}  // namespace

// ---- creation and the framework's hooks

std::unique_ptr<framework::Backend> CreateTerminalBackend(screen::Device device) {
  // The character set comes from the environment before curses starts.
  std::setlocale(LC_ALL, "");
  std::string whyNot;
  if (!screen::Open(whyNot, device)) {
    // The reason may quote TERM, which is not ours to trust either.
    std::string shown = JoinCells(ToCells(whyNot));
    std::fprintf(stderr, "morvel: cannot start the terminal interface: %s\n", shown.c_str());
    return nullptr;
  }
  // The constructor is private and only this function is a friend, so std::make_unique cannot
  // build it.
  return std::unique_ptr<TerminalBackend>(new TerminalBackend());
}

TerminalBackend::~TerminalBackend() {
  // Close does nothing when no screen is open.
  screen::Close();
}

std::shared_ptr<WindowView> TerminalBackend::ViewOf(const Window& window) const {
  auto found = views_.find(&window);
  return found == views_.end() ? nullptr : found->second;
}

void TerminalBackend::WindowCreated(Window& window) {
  auto view = std::make_shared<WindowView>();
  view->controls.resize(window.Controls().size());
  // The pointer stays valid while views_ holds the view; WindowDestroyed clears both.
  window.backendData = view.get();
  views_[&window] = std::move(view);
  if (window.IsVisible())
    WindowChanged(window);
}

void TerminalBackend::WindowDestroyed(Window& window) {
  views_.erase(&window);
  window.backendData = nullptr;
  choosers_.erase(std::remove(choosers_.begin(), choosers_.end(), &window), choosers_.end());
  // views_ has already dropped this window, so LatestShown cannot pick it again; it yields null
  // when none is left.
  if (active_ == &window)
    Activate(LatestShown());
  needsRedraw_ = true;
}

void TerminalBackend::WindowChanged(Window& window) {
  needsRedraw_ = true;
  auto view = ViewOf(window);
  if (!view)
    return;
  // `shown` records the visibility last acted on, so only changes activate or deactivate.
  if (window.IsVisible() && !view->shown) {
    view->shown = true;
    Activate(&window);
  } else if (!window.IsVisible() && view->shown) {
    view->shown = false;
    view->dropDown = -1;
    if (active_ == &window)
      Activate(LatestShown());
  }
}

void TerminalBackend::ControlChanged(Control& /*control*/) {
  needsRedraw_ = true;
}

void TerminalBackend::ListRowsInserted(ListBox& list, int index, int count) {
  needsRedraw_ = true;
  auto view = ViewOf(list.Owner());
  if (!view)
    return;
  int at = list.Owner().IndexOf(list);
  if (at < 0)
    return;
  ControlView& cv = view->controls[static_cast<std::size_t>(at)];
  // Rows put in above the first one shown push it down: the view stays put.
  if (index < cv.top || (index == cv.top && cv.top > 0))
    cv.top += count;
  if (cv.seenSelection >= index)
    cv.seenSelection += count;
}

void TerminalBackend::ListRowsRemoved(ListBox& list, int index, int count) {
  needsRedraw_ = true;
  auto view = ViewOf(list.Owner());
  if (!view)
    return;
  int at = list.Owner().IndexOf(list);
  if (at < 0)
    return;
  ControlView& cv = view->controls[static_cast<std::size_t>(at)];
  // E.g. top 10 and 2 rows removed at 3 gives top 8. Removing rows 8 to 12 moves top to 8, the
  // first row after them.
  if (index + count <= cv.top) {
    cv.top -= count;
  } else if (index < cv.top) {
    cv.top = index;
  }
  if (cv.seenSelection >= index + count) {
    cv.seenSelection -= count;
  } else if (cv.seenSelection >= index) {
    // The remembered selection was among the removed rows; -2 matches no row index.
    cv.seenSelection = -2;
  }
}

std::int64_t TerminalBackend::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalBackend::SetBusy(bool busy) {
  busy_ = busy;
  needsRedraw_ = true;
  // No loop runs while the program is busy, so the note is drawn now.
  if (busy && !terminalGone_ && ShownWindows().empty())
    Redraw();
}

void TerminalBackend::SuspendForProgram() {
  screen::Suspend();
}

void TerminalBackend::ResumeAfterProgram() {
  screen::Resume();
  needsRedraw_ = true;
}

// ---- windows

std::vector<Window*> TerminalBackend::ShownWindows() const {
  std::vector<Window*> shown;
  for (Window* window : framework::AllWindows()) {
    if (window->IsVisible() && views_.count(window))
      shown.push_back(window);
  }
  return shown;
}

Window* TerminalBackend::LatestShown() const {
  Window* latest = nullptr;
  for (Window* window : ShownWindows()) {
    if (!latest || window->ShownSerial() > latest->ShownSerial())
      latest = window;
  }
  return latest;
}

void TerminalBackend::Activate(Window* window) {
  if (active_ && active_ != window) {
    if (auto view = ViewOf(*active_))
      view->dropDown = -1;
  }
  active_ = window;
  needsRedraw_ = true;
}

unsigned TerminalBackend::ActivateNextWindow() {
  std::vector<Window*> shown = ShownWindows();
  // Switching needs two windows and is refused while a chooser is open.
  if (shown.size() < 2 || !choosers_.empty())
    return kIgnored;
  auto at = std::find(shown.begin(), shown.end(), active_);
  // Wraps to the first window after the last one, or when the active one is not shown.
  Activate(at == shown.end() || at + 1 == shown.end() ? shown.front() : *(at + 1));
  return kHandled | kRedraw;
}

// ---- the loop

int TerminalBackend::WaitMs() {
  std::optional<std::int64_t> due = framework::NextTimerDue();
  // Never longer than that: a termination signal that came just before the
  // wait began, and so did not interrupt it, is seen within a second.
  if (!due)
    return kLongestWaitMs;
  // E.g. a timer due in 250 ms waits 250, an overdue one 0, and one due in 5 s only 1000.
  return static_cast<int>(std::clamp<std::int64_t>(*due - NowMs(), 0, kLongestWaitMs));
}

void TerminalBackend::CloseForGoneTerminal() {
  // A window that will not close must not keep a process with no terminal alive.
  if (++closesWhileGone_ > kMostClosesWhileGone) {
    screen::Close();
    // _Exit runs no atexit handlers, so the terminal is restored first.
    std::_Exit(1);
  }
  // The innermost chooser ends as if cancelled.
  if (!choosers_.empty()) {
    if (auto view = ViewOf(*choosers_.back()))
      EndChooser(*view, std::nullopt);
    return;
  }
  if (Window* window = LatestShown())
    framework::user::RequestClose(*window);
}

void TerminalBackend::RunModalLoop(Window& /*window*/, const std::function<bool()>& finished) {
  // A termination signal interrupts the wait for a key; the framework then
  // ends each window as Cancel would.
  while (!finished() && !framework::EndRequested()) {
    if (terminalGone_) {
      CloseForGoneTerminal();
      // Each attempt loops back to check `finished` and EndRequested again.
      continue;
    }
    if (needsRedraw_)
      Redraw();
    InputEvent event = keys::Read(WaitMs());
    if (event.key == Key::Gone) {
      terminalGone_ = true;
      continue;
    }
    if (event.key != Key::None && (Dispatch(event) & kRedraw))
      needsRedraw_ = true;
    // Timers do not fire once the event has ended the loop.
    if (finished())
      break;
    framework::FireDueTimers(NowMs());
  }
  // The caller's screen must be repainted once this loop returns.
  needsRedraw_ = true;
}

}  // namespace terminal
