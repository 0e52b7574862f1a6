#pragma once

#include <map>
#include <string>
#include <vector>

// A run's settings home is a scratch folder of its own.
#include "tests/support/temp_dir.h"

namespace testing_support {

struct ScriptRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  // The dumps of `out`, each the lines before its "end".
  std::vector<std::vector<std::string>> Dumps() const;
  // The last dump.
  std::vector<std::string> LastDump() const;
};

struct ScriptOptions {
  // XDG_CONFIG_HOME for the run; required so tests never touch real settings.
  std::string configHome;
  // Extra environment (a value of "\x01unset" removes the variable).
  std::map<std::string, std::string> environment;
  std::string workingDirectory;
  // Runs this executable instead of the built morvel (a renamed copy, say).
  std::string binary;
};

// Runs the program with MORVEL_UI=script, feeding `script` on standard input, with `arguments`
// after the program's name on its command line (plain words on Windows: no quoting).
ScriptRun RunScript(const std::string& script, const ScriptOptions& options,
                    const std::vector<std::string>& arguments = {});

// Lines of one window in a dump: its "window ..." line and the lines below it.
std::vector<std::string> WindowLines(const std::vector<std::string>& dump,
                                     const std::string& windowName);
// The quoted item lines of the list or combo box with that id in a window's lines.
std::vector<std::string> ItemsOf(const std::vector<std::string>& windowLines, int controlId);
// The line of a control (kind and id) in a window's lines, or "" when absent.
std::string ControlLine(const std::vector<std::string>& windowLines, int controlId);
// Quotes a text as a dump does.
std::string Quoted(const std::string& text);

}  // namespace testing_support
