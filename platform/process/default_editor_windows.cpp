/*
 * Proposes NOTEPAD.EXE under WINDIR whatever inTerminal is; an unset WINDIR gives "\NOTEPAD.EXE".
 */
#include "platform/process/default_editor.h"
#include "platform/process/process.h"

namespace platform {

std::string DefaultEditor(bool /*inTerminal*/) {
  return Environment("WINDIR").value_or(std::string()) + "\\" + "NOTEPAD.EXE";
}

}  // namespace platform
