#pragma once

#include <string>

namespace platform {

// The editor proposed when none has been saved.
// POSIX: $VISUAL, else $EDITOR (its first word), resolved to a full path on
// PATH when it is found there. Without them the first of "vi", "nano" found on
// PATH for a program run from a terminal, and of "xdg-open", "vi", "nano"
// otherwise; when none is found, the first of them as a bare name.
// Windows: the value of WINDIR, then "\", then "NOTEPAD.EXE"; an unset WINDIR
// counts as empty.
std::string DefaultEditor(bool inTerminal);

}  // namespace platform
