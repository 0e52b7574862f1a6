#pragma once

#include <memory>

#include "framework/backend.h"

namespace framework {
class Window;
}

namespace win32ui {

// Makes the Windows backend: every framework dialog is a real dialog created
// from its template, with the system's own controls; modal runs are nested
// message loops on the one thread using IsDialogMessage; window timers run on
// a SetTimer callback; message boxes and the open-file dialog are the
// system's own (system_dialogs.h).
std::unique_ptr<framework::Backend> CreateWin32Backend();

// The dialog window (an HWND) made for a framework window; null when there is none.
void* DialogHandle(const framework::Window& window);

}  // namespace win32ui
