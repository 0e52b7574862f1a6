#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/dialog_template.h"

namespace win32ui {

// The system's styles for a dialog and for one control of a template.
DWORD DialogStyle(const framework::DialogTemplate& dialog);
DWORD ControlStyle(const framework::ControlTemplate& control);
// The predefined window class of a control: "BUTTON", "EDIT", "COMBOBOX", ...
const char* ControlClassName(framework::ControlKind kind);

// A DLGTEMPLATE with its items, built in memory from the program's control
// table, so the templates have one source. Aligned for the dialog functions.
std::vector<DWORD> BuildDialogResource(const framework::DialogTemplate& dialog);

}  // namespace win32ui
