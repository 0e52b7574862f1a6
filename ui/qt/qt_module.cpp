/*
 * Gives the desktop backend factory a C-linkage entry point that the loading program can look up
 * by name.
 */
#include "ui/qt/qt_module.h"

#include "ui/qt/qt_backend.h"

extern "C" framework::Backend* morvel_create_qt_backend(int* argc, char** argv) {
  // release() hands ownership to the caller, and a null backend comes back as null.
  return qtui::CreateQtBackend(*argc, argv).release();
}
