// The program's command line: the two answers every installed tool gives, and
// a refusal of anything else before any window is made.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/visible_text.h"
#include "res/identity.h"
#include "tests/support/script_runner.h"

namespace {

using testing_support::RunScript;
using testing_support::ScriptOptions;
using testing_support::ScriptRun;
using testing_support::TempDir;

const char kUsage[] = "Usage: morvel [--help | --version]\n";

// Runs the program with these arguments and a script that would dump every window, so that a
// run that starts the program instead of answering shows in its output.
ScriptRun RunWithArguments(const std::vector<std::string>& arguments) {
  TempDir config;
  ScriptOptions options;
  options.configHome = config.Path();
  return RunScript("dump\nkey escape\n", options, arguments);
}

TEST(CommandLineTest, VersionPrintsTheProductNameAndTheIdentityVersion) {
  ScriptRun run = RunWithArguments({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string(res::kProductName) + " " + res::VersionText() + "\n");
  EXPECT_EQ(run.out, "Morvel 1.0b1\n");
  EXPECT_EQ(run.err, "");
}

TEST(CommandLineTest, HelpPrintsTheUsageFirstAndPointsAtTheManual) {
  ScriptRun run = RunWithArguments({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind(kUsage, 0), 0u) << run.out;
  EXPECT_NE(run.out.find("morvel(1)"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("window 130"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

// The program takes no arguments: anything else gets one usage line and status 2, and no window.
TEST(CommandLineTest, EveryOtherArgumentIsRefusedWithOneUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"-x"},
      {"-h"},
      {"-V"},
      {"--versio"},
      {"--HELP"},
      {""},
      {"/tmp"},
      {"--"},
      {"--version", "--help"},
      {"--help", "x"},
      {"\x1b]0;title\x07"},
  };
  for (const auto& arguments : cases) {
    ScriptRun run = RunWithArguments(arguments);
    std::string shown = ::testing::PrintToString(arguments);
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, kUsage) << shown;
  }
}

// MORVEL_UI comes from outside: a value the program does not know is named in
// its refusal escaped, so no control sequence reaches the terminal.
TEST(CommandLineTest, AnUnknownFrontEndIsRefusedWithItsNameEscaped) {
  TempDir config;
  ScriptOptions options;
  options.configHome = config.Path();
  options.environment["MORVEL_UI"] = "\x1b]0;title\x07x";
  ScriptRun run = RunScript("dump\nkey escape\n", options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "morvel: MORVEL_UI must be qt, terminal, script or win32, not \"" +
                         platform::ToVisibleText("\x1b]0;title\x07x", false) + "\"\n");
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
}

// An answer that cannot be written is a failure, not a success.
TEST(CommandLineTest, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
  TempDir scratch;
  const std::string errors = scratch / "errors";
  for (const char* argument : {"--version", "--help"}) {
    const std::string command =
        std::string("'") + MORVEL_BINARY + "' " + argument + " >/dev/full 2>'" + errors + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << argument;
    EXPECT_EQ(WEXITSTATUS(status), 1) << argument;
    std::ifstream file(errors);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "morvel: cannot write to standard output\n") << argument;
  }
}

}  // namespace
