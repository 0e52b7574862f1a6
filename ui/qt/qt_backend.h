#pragma once

#include <memory>

#include "framework/backend.h"

namespace qtui {

// Makes the desktop backend: every framework window becomes a Qt Widgets
// dialog, window timers run on one Qt timer, and modal runs are nested Qt
// event loops on the one thread, so windows without an owner stay usable.
// It makes the Qt application object unless one exists already. When there is
// no display to show windows on, it prints one line saying so to standard
// error and returns null.
std::unique_ptr<framework::Backend> CreateQtBackend(int& argc, char** argv);

}  // namespace qtui
