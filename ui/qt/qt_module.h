#pragma once

// The entry point of the desktop backend's module (morvel-qt.so). The
// program loads the module only when the desktop is chosen, so that no other
// run loads Qt; the module uses the framework of the program that loads it.

namespace framework {
class Backend;
}

// The file name of the module, next to the program's executable.
inline constexpr const char* kQtModuleFile = "morvel-qt.so";
// The name of the entry point below, for dlsym.
inline constexpr const char* kQtModuleEntry = "morvel_create_qt_backend";

// Makes the desktop backend (see qtui::CreateQtBackend); null, after one line on
// standard error, when there is no display. The caller owns the result.
extern "C" framework::Backend* morvel_create_qt_backend(int* argc, char** argv);
using QtModuleEntry = framework::Backend* (*)(int*, char**);
