#include "ui/headless/script_backend.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/backend.h"

namespace {

// A refusal names what the script said; bytes from the script must not reach
// the terminal raw, whichever refusal echoes them.
TEST(ScriptBackendTest, RefusalsEscapeTheScriptsBytesAsDumpsDo) {
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"\x1b]0;owned\x07", "morvel: script: unknown command: \\x1b]0;owned\\x07\n"},
      {"advance \x1b[2J", "morvel: script: advance: not a number of milliseconds: \\x1b[2J\n"},
      {"click \x9b"
       "31m",
       "morvel: script: click: no such control \\x9b31m\n"},
      {"select \\x1b 1", "morvel: script: select: no such control \\\\x1b\n"},
  };
  for (const auto& c : cases) {
    std::istringstream input;
    std::ostringstream output;
    std::ostringstream errors;
    headless::ScriptBackend backend(input, output, errors);
    framework::SetCurrentBackend(&backend);
    backend.Execute(c.line);
    framework::SetCurrentBackend(nullptr);
    EXPECT_EQ(errors.str(), c.expected);
  }
}

}  // namespace
