#pragma once

#include <string>
#include <vector>

#include "platform/process/process.h"

namespace framework {

// Starts program (a path, or a name looked up on PATH) with args, each one
// argument whatever it holds. The backend decides how: detached, or in the
// foreground on its terminal with the screen restored after. A program that
// `needsTerminal` and would run detached gets a terminal of its own. Says
// whether the program started, and why not when it did not.
//
// While a program runs in the foreground, the window timers keep firing (a
// search goes on), but nothing reads the terminal or draws on it until the
// program ends.
platform::StartResult StartProgram(const std::string& program, const std::vector<std::string>& args,
                                   bool needsTerminal = false);

// Whether programs started by StartProgram run in the foreground (a terminal
// backend) rather than detached.
bool ProgramsRunInForeground();

}  // namespace framework
