#pragma once

#include <optional>
#include <string>

#include "framework/backend.h"

namespace framework {
class Window;
}

// The system's own message box and open-file dialog. Each runs the system's
// modal loop, in which the backend's timer keeps firing; the backend sees to
// the dispatch rules around the call.
namespace win32ui {

// Shows a framework message-box window (its static text, its caption) in the
// system's message box; returns once the user has closed it.
void ShowMessageBox(const framework::Window& window);

// Asks for a file to open in the system's open-file dialog; the chosen path,
// or nothing when the user cancelled. Programs on this system are .exe files:
// a request for executables lists those and adds that extension.
std::optional<std::string> AskOpenFileName(const framework::OpenFileRequest& request);

}  // namespace win32ui
