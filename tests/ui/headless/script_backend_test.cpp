/*
 * Checks what the script backend writes to its error stream when it refuses input. Each case
 * builds a fresh backend over string streams and makes it the current backend only while it runs.
 * The whole error text is then compared with the expected one. The first test feeds single lines
 * through Execute; the second feeds a whole input through the modal loop, which reads lines until
 * the input is used up.
 */
#include "ui/headless/script_backend.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/backend.h"
#include "framework/window.h"

namespace {

// A refusal names what the script said; bytes from the script must not reach
// the terminal raw, whichever refusal echoes them.
TEST(ScriptBackendTest, RefusalsEscapeTheScriptsBytesAsDumpsDo) {
  // In the expected text each control or high byte appears as a backslash, x and two hex digits,
  // and a backslash typed in the script appears doubled, so the last case's four-character
  // argument is echoed as five characters.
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
    // A fresh set of streams and a fresh backend for each case keep one case's refusals out of the
    // next case's comparison.
    headless::ScriptBackend backend(input, output, errors);
    framework::SetCurrentBackend(&backend);
    backend.Execute(c.line);
    framework::SetCurrentBackend(nullptr);
    EXPECT_EQ(errors.str(), c.expected);
  }
}

// Lines read up to the longest a command may be, line end aside; a longer
// line is refused as a whole, quoted by a short prefix, and reading goes on
// after it. Every refusal quotes the script's text by a short prefix only.
TEST(ScriptBackendTest, LinesLongerThanAnyCommandAreRefusedByAShortPrefix) {
  constexpr std::size_t kLongest = headless::ScriptBackend::kLongestLine;
  const std::string refused = "morvel: script: line longer than 1048576 bytes: ";
  const std::string after = "morvel: script: unknown command: after\n";
  // Each input ends with the line after, whose refusal shows that reading went on. A comment of
  // '#' plus kLongest - 1 bytes is exactly kLongest bytes and passes, with or without a CR before
  // its line end, while one byte more is refused. The quoted prefix is 40 bytes of the line, so 40
  // escape bytes print as 160 characters, then three dots.
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"longest comment", "#" + std::string(kLongest - 1, 'a') + "\nafter\n", after},
      {"longest comment and CR", "#" + std::string(kLongest - 1, 'a') + "\r\nafter\n", after},
      {"one byte too long", "#" + std::string(kLongest, 'a') + "\nafter\n",
       refused + "#" + std::string(39, 'a') + "...\n" + after},
      {"one byte too long and CR", "#" + std::string(kLongest, 'a') + "\r\nafter\n",
       refused + "#" + std::string(39, 'a') + "...\n" + after},
      {"far too long", std::string(3 * kLongest, '\x1b') + "\nafter\n",
       refused +
           [] {
             std::string escaped;
             for (int i = 0; i < 40; ++i)
               escaped += "\\x1b";
             return escaped;
           }() +
           "...\n" + after},
      {"too long at the end of input", "after\n" + std::string(kLongest + 1, 'b'),
       after + refused + std::string(40, 'b') + "...\n"},
      {"long unknown command", std::string(1000, 'c') + "\n",
       "morvel: script: unknown command: " + std::string(40, 'c') + "...\n"},
      {"long control id", "click " + std::string(1000, 'd') + "\n",
       "morvel: script: click: no such control " + std::string(40, 'd') + "...\n"},
      {"long number", "advance " + std::string(1000, '9') + "x\n",
       "morvel: script: advance: not a number of milliseconds: " + std::string(40, '9') + "...\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream input(c.input);
    std::ostringstream output;
    std::ostringstream errors;
    headless::ScriptBackend backend(input, output, errors);
    framework::SetCurrentBackend(&backend);
    {
      framework::Window window(framework::WindowKind::Dialog, framework::DialogTemplate{}, nullptr);
      // The loop stops once the stream has no characters left to hand out; the window sits in its
      // own block so it is gone before the backend stops being current.
      backend.RunModalLoop(window, [&] { return input.rdbuf()->in_avail() <= 0; });
    }
    framework::SetCurrentBackend(nullptr);
    EXPECT_EQ(errors.str(), c.expected);
  }
}

}  // namespace
