#pragma once

#include <memory>

#include "framework/backend.h"

namespace win32ui {

class BackendCore;

// The Windows backend: every framework dialog is a real dialog created from
// its template, with the system's own controls; modal runs are nested
// message loops on the one thread using IsDialogMessage; window timers run
// on a SetTimer callback; message boxes and the open-file dialog are the
// system's own.
class Win32Backend : public framework::Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;

  void WindowCreated(framework::Window& window) override;
  void WindowDestroyed(framework::Window& window) override;
  void WindowChanged(framework::Window& window) override;
  void ControlChanged(framework::Control& control) override;
  void ListRowsInserted(framework::ListBox& list, int index, int count) override;
  void ListRowsRemoved(framework::ListBox& list, int index, int count) override;

  void RunModalLoop(framework::Window& window, const std::function<bool()>& finished) override;
  std::optional<std::string> RunOpenFileDialog(framework::Window& window,
                                               const framework::OpenFileRequest& request) override;

  std::int64_t NowMs() override;
  void TimersChanged() override;
  // Loads CTL3D32.DLL and registers the program with it when the library is
  // present; does nothing otherwise.
  bool Enable3dControls() override;

  // The dialog window made for a framework window; null when there is none.
  static void* WindowHandle(const framework::Window& window);

 private:
  std::unique_ptr<BackendCore> core_;
};

}  // namespace win32ui
