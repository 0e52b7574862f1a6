#pragma once

#include <string>

namespace platform {

// The editor proposed when none has been saved.
// POSIX: $VISUAL, else $EDITOR (its first word), else "vi" for a program run
// from a terminal and "xdg-open" otherwise, resolved to a full path on PATH
// when it is found there.
// Windows: the value of WINDIR, then "\", then "NOTEPAD.EXE"; an unset WINDIR
// counts as empty.
std::string DefaultEditor(bool inTerminal);

}  // namespace platform
