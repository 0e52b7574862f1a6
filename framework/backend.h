#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace framework {

class Control;
class ListBox;
class Window;

// One entry of an open-file dialog's filter.
struct FileFilter {
  std::string description;
  std::string pattern;
};

// What the program asks of an open-file dialog.
struct OpenFileRequest {
  std::string title;
  std::string defaultExtension;
  std::string initialFileName;
  std::vector<FileFilter> filters;
  // List only directories and files the user may execute.
  bool executablesOnly = false;
};

// A presentation backend: it makes the framework's windows real and runs the
// event loops. The framework tells it about every change to its models after
// the change (and, for list rows, before too, for toolkits that need it).
class Backend {
 public:
  virtual ~Backend() = default;

  // Observer hooks, each empty by default: a backend overrides the ones it draws from.
  virtual void WindowCreated(Window& /*window*/) {}
  // The window is off the list of windows; its object may be deleted soon after.
  virtual void WindowDestroyed(Window& /*window*/) {}
  // Caption, visibility or focus of the window changed.
  virtual void WindowChanged(Window& /*window*/) {}
  // Text, state or selection of a control changed.
  virtual void ControlChanged(Control& /*control*/) {}
  virtual void ListRowsAboutToInsert(ListBox& /*list*/, int /*index*/, int /*count*/) {}
  virtual void ListRowsInserted(ListBox& /*list*/, int /*index*/, int /*count*/) {}
  virtual void ListRowsAboutToRemove(ListBox& /*list*/, int /*index*/, int /*count*/) {}
  virtual void ListRowsRemoved(ListBox& /*list*/, int /*index*/, int /*count*/) {}

  // Dispatches user input and due timers until finished() holds or the
  // program is to end (EndRequested() in framework/app.h), waking for a caught
  // termination signal. Loops nest.
  virtual void RunModalLoop(Window& window, const std::function<bool()>& finished) = 0;
  // Shows the open-file dialog for `window` (a WindowKind::FileDialog window)
  // and returns the chosen path, or nothing when it was cancelled or the program
  // is to end. Timers keep firing meanwhile.
  virtual std::optional<std::string> RunOpenFileDialog(Window& window,
                                                       const OpenFileRequest& request) = 0;

  // Milliseconds on the backend's monotonic clock; timers are due by it.
  virtual std::int64_t NowMs() = 0;
  // The earliest due time of the window timers may have changed.
  virtual void TimersChanged() {}

  // The three-dimensional control look, where the system offers it as a
  // library; true when it was turned on.
  virtual bool Enable3dControls() { return false; }

  // The program is working while none of its windows may be shown yet (a dialog's
  // initialisation, such as the first walk of a search); a backend may show it is busy.
  virtual void SetBusy(bool /*busy*/) {}

  // A terminal backend runs programs in the foreground and restores its screen after.
  // Between the two calls the program has the terminal: window timers still fire
  // and the models change, but nothing may read input or draw until the resume.
  virtual bool RunsProgramsInForeground() const { return false; }
  virtual void SuspendForProgram() {}
  virtual void ResumeAfterProgram() {}
};

// The backend in use; null when none is installed (models still work, unseen).
Backend* CurrentBackend();
void SetCurrentBackend(Backend* backend);

}  // namespace framework
