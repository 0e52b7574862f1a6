/*
 * Tests the process layer: naming, environment reads, program search on PATH, detached launches,
 * launches in a terminal emulator, default editor choice, guarding path arguments, and foreground
 * runs with their exit status. Launched "recorder" scripts write what they received into a report
 * file, which the test polls for and parses. ScopedEnvironment saves PATH, TERMINAL, VISUAL and
 * EDITOR and restores them afterwards. HasNoChildren checks that no child process was left behind.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process/default_editor.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ScopedEnvironment;

// waitpid(-1, WNOHANG) fails with ECHILD only when the process has no children at all. A running
// child would make it return 0, and an unreaped one would make it return that child's pid.
bool HasNoChildren() {
  int status;
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// The program run to its end in the foreground, as Edit File runs a terminal
// editor; its exit status.
int RunInForeground(const std::string& program, const std::vector<std::string>& args) {
  // RunInForeground returns -1 for a program that never starts.
  ForegroundProgram running(program, args);
  running.Wait(-1);
  return running.ExitStatus();
}

class PlatformProcessTest : public ::testing::Test {
 protected:
  // Creates parent folders first, so names such as "first/tool" work. Permissions are set after
  // the text is written.
  std::string WriteFile(const std::string& name, const std::string& text, fs::perms perms) {
    std::string path = dir_ / name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, perms);
    return path;
  }
  std::string WriteScript(const std::string& name, const std::string& body) {
    // owner_all gives mode 0700, so the script can be executed.
    return WriteFile(name, "#!/bin/sh\n" + body, fs::perms::owner_all);
  }

  testing_support::TempDir dir_;
};

TEST(ApplicationNameFromPathTest, DropsDirectoryAndExtension) {
  // Only the last extension is dropped: "archive.tar.gz" becomes "archive.tar". A leading dot is
  // not an extension, dots in folder names are ignored, a trailing dot goes, and a path ending in
  // "/" gives the empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/morvel.bin", "morvel"},
      {"morvel", "morvel"},
      {"/opt/my tools/morvel", "morvel"},
      {"/a.d/morvel", "morvel"},
      {"/a/b/archive.tar.gz", "archive.tar"},
      {"/home/u/.hidden", ".hidden"},
      {"/home/u/.hidden.bak", ".hidden"},
      {"..", ".."},
      {"name.", "name"},
      {"/usr/bin/", ""},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(ApplicationNameFromPath(path), expected) << path;
  }
}

TEST(ExecutablePathTest, NamesTheRunningExecutable) {
  std::string path = ExecutablePath();
  struct stat reported;
  struct stat running;
  ASSERT_EQ(::stat(path.c_str(), &reported), 0) << path;
  ASSERT_EQ(::stat("/proc/self/exe", &running), 0);
  // Compares inode and device with /proc/self/exe rather than path text, so any absolute path
  // naming the running file passes.
  EXPECT_EQ(reported.st_ino, running.st_ino);
  EXPECT_EQ(reported.st_dev, running.st_dev);
  EXPECT_EQ(path.front(), '/');
}

TEST(PlatformEnvironmentTest, TellsUnsetFromEmpty) {
  const char* name = "MORVEL_TEST_ENVIRONMENT_VALUE";
  ScopedEnvironment saved(name);
  ::setenv(name, "a b", 1);
  // An unset variable gives nullopt, while a variable set to "" gives an empty string.
  EXPECT_EQ(Environment(name), "a b");
  ::setenv(name, "", 1);
  EXPECT_EQ(Environment(name), "");
  ::unsetenv(name);
  EXPECT_EQ(Environment(name), std::nullopt);
}

TEST_F(PlatformProcessTest, ResolveProgramFindsOnlyExecutableFiles) {
  ScopedEnvironment savedPath("PATH");
  std::string tool = WriteScript("first/tool", "exit 0\n");
  WriteScript("second/tool", "exit 0\n");
  std::string other = WriteScript("second/other", "exit 0\n");
  std::string plain =
      WriteFile("first/plain", "text\n", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(dir_ / "first/folder");
  // A missing folder comes first, and the second entry ends in "/". The expected result for "tool"
  // has no doubled slash, and the copy in "second" is shadowed.
  std::string path = "/nonexistent:" + dir_ / "first/:" + dir_ / "second";
  ::setenv("PATH", path.c_str(), 1);

  // Bare names are searched on PATH, and names containing a slash are checked as they stand. Files
  // that are not executable, folders and the empty name give nothing.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"tool", dir_ / "first/tool"},  // the first directory on PATH wins
      {"other", other},
      {"plain", std::nullopt},
      {"folder", std::nullopt},
      {"missing", std::nullopt},
      {"", std::nullopt},
      {tool, tool},
      {plain, std::nullopt},
      {dir_ / "first/folder", std::nullopt},
      {dir_ / "missing", std::nullopt},
  };
  for (const auto& [program, expected] : cases) {
    EXPECT_EQ(ResolveProgram(program), expected) << program;
  }
}

// What the recording program saw, written by itself; see RecordingScript.
struct Recording {
  std::string standardInput;
  std::string standardOutput;
  std::string standardError;
  // Holds "open" or "closed".
  std::string descriptor57;
  pid_t session = 0;
  // Starts at -1, so a report whose stat line failed to parse cannot pass as 0 (no terminal).
  int controllingTerminal = -1;
  std::vector<std::string> args;
};

// A program that writes what it was given: its standard streams, whether
// descriptor 57 is open, its /proc stat line and then its arguments, one a line.
// It writes to a temporary name and renames, so the report appears whole.
std::string RecordingScriptBody(const std::string& report) {
  // readlink on /proc/$$/fd/N names what each standard stream is connected to. The report is
  // written to a temporary name and renamed, so a poller never reads half a report.
  return "in=$(readlink /proc/$$/fd/0)\n"
         "out=$(readlink /proc/$$/fd/1)\n"
         "err=$(readlink /proc/$$/fd/2)\n"
         "if [ -e /proc/$$/fd/57 ]; then fd57=open; else fd57=closed; fi\n"
         "stat=$(cat /proc/$$/stat)\n"
         "{\n"
         "  printf '%s\\n' \"$in\" \"$out\" \"$err\" \"$fd57\" \"$stat\"\n"
         "  for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done\n"
         "} > '" +
         report +
         ".tmp'\n"
         "mv '" +
         report + ".tmp' '" + report + "'\n";
}

std::optional<Recording> WaitForRecording(const std::string& report) {
  // Polls for up to 2000 × 10 ms, which is 20 seconds.
  for (int attempt = 0; attempt < 2000 && !fs::exists(report); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(report);
  if (!in) {
    return std::nullopt;
  }
  Recording recording;
  std::string stat;
  std::getline(in, recording.standardInput);
  std::getline(in, recording.standardOutput);
  std::getline(in, recording.standardError);
  std::getline(in, recording.descriptor57);
  std::getline(in, stat);
  // After the command name in parentheses: state ppid pgrp session tty_nr.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string state;
  pid_t parent;
  pid_t group;
  fields >> state >> parent >> group >> recording.session >> recording.controllingTerminal;
  for (std::string line; std::getline(in, line);) {
    recording.args.push_back(line);
  }
  return recording;
}

TEST_F(PlatformProcessTest, LaunchDetachedPassesEachArgumentWholeAndDetaches) {
  std::string report = dir_ / "report";
  std::string recorder = WriteScript("record", RecordingScriptBody(report));
  // A descriptor without close-on-exec must still not reach the program.
  int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  // Descriptors made by dup2 lack close-on-exec, so 57 would be inherited unless the launch closes
  // it.
  ASSERT_EQ(::dup2(leaked, 57), 57);
  ::close(leaked);

  const std::vector<std::string> args = {"/tmp/dir with spaces/file name.txt", "", "$(touch x); *",
                                         " padded  "};
  bool launched = static_cast<bool>(LaunchDetached(recorder, args));
  ::close(57);
  ASSERT_TRUE(launched);
  // Right after a successful launch, the test process has no child of its own to reap.
  EXPECT_TRUE(HasNoChildren()) << "the launch left a child to reap";

  std::optional<Recording> recording = WaitForRecording(report);
  ASSERT_TRUE(recording) << "the program never wrote its report";
  EXPECT_EQ(recording->args, args);
  EXPECT_EQ(recording->standardInput, "/dev/null");
  EXPECT_EQ(recording->standardOutput, "/dev/null");
  EXPECT_EQ(recording->standardError, "/dev/null");
  EXPECT_EQ(recording->descriptor57, "closed");
  // The program runs in another session and has no controlling terminal.
  EXPECT_NE(recording->session, ::getsid(0));
  EXPECT_EQ(recording->controllingTerminal, 0);
  EXPECT_FALSE(fs::exists(dir_ / "x")) << "an argument went through a shell";
}

// A program that needs a terminal goes to the user's terminal emulator as
// "-e", the program and its arguments, each one argument and none an option;
// $TERMINAL (its first word) where set, else x-terminal-emulator on PATH.
TEST_F(PlatformProcessTest, LaunchInTerminalHandsTheProgramToTheTerminalEmulator) {
  ScopedEnvironment savedPath("PATH");
  ScopedEnvironment savedTerminal("TERMINAL");
  WriteScript("named/my-term", RecordingScriptBody(dir_ / "named-report"));
  WriteScript("onpath/x-terminal-emulator", RecordingScriptBody(dir_ / "default-report"));
  // "named" holds my-term and "onpath" holds x-terminal-emulator, both recorders. The system
  // folders are kept so the scripts can still run their commands.
  std::string path = dir_ / "named:" + dir_ / "onpath:/usr/bin:/bin";
  ::setenv("PATH", path.c_str(), 1);
  const std::vector<std::string> args = {"+12", "/tmp/a b/it's $HOME; `x`.c"};
  const struct {
    const char* terminal;  // nullptr: unset
    std::string report;
    std::string program;
    std::string shown;
  } cases[] = {
      {nullptr, "/default-report", "/usr/bin/vim", "/usr/bin/vim"},
      {"", "/default-report", "/usr/bin/vim", "/usr/bin/vim"},
      {"  my-term  --hold", "/named-report", "/usr/bin/vim", "/usr/bin/vim"},
      {nullptr, "/default-report", "-x/vim", "./-x/vim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal ? c.terminal : "unset");
    if (c.terminal) {
      ::setenv("TERMINAL", c.terminal, 1);
    } else {
      ::unsetenv("TERMINAL");
    }
    // Removes the previous case's report, so the wait below sees only this case's.
    fs::remove(dir_.Path() + c.report);
    StartResult result = LaunchInTerminal(c.program, args);
    ASSERT_TRUE(result) << result.whyNot;
    std::optional<Recording> recording = WaitForRecording(dir_.Path() + c.report);
    ASSERT_TRUE(recording) << "the terminal emulator never wrote its report";
    std::vector<std::string> expected = {"-e", c.shown};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(recording->args, expected);
    EXPECT_EQ(recording->controllingTerminal, 0) << "started detached";
  }
}

TEST_F(PlatformProcessTest, LaunchInTerminalWithoutATerminalEmulatorSaysSo) {
  ScopedEnvironment savedPath("PATH");
  ScopedEnvironment savedTerminal("TERMINAL");
  ::setenv("PATH", dir_.Path().c_str(), 1);
  // whyNot names the emulator that was looked for, taking only the first word of TERMINAL.
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, "needs a terminal, and x-terminal-emulator: not found"},
      {"no-such-terminal -e", "needs a terminal, and no-such-terminal: not found"},
  };
  for (const auto& [terminal, why] : cases) {
    if (terminal) {
      ::setenv("TERMINAL", terminal, 1);
    } else {
      ::unsetenv("TERMINAL");
    }
    StartResult result = LaunchInTerminal("/usr/bin/vim", {"a.c"});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.whyNot, why);
  }
}

// Without VISUAL and EDITOR the editor proposed is one this machine has.
TEST_F(PlatformProcessTest, DefaultEditorIsOneThisMachineHas) {
  ScopedEnvironment savedPath("PATH");
  ScopedEnvironment savedVisual("VISUAL");
  ScopedEnvironment savedEditor("EDITOR");
  for (const char* folder : {"all", "vi-nano", "nano"}) {
    fs::create_directories(dir_ / folder);
  }
  // "all" has xdg-open, vi and nano; "vi-nano" lacks xdg-open; "nano" has only nano. "none" is
  // never created.
  for (const char* name :
       {"all/xdg-open", "all/vi", "all/nano", "vi-nano/vi", "vi-nano/nano", "nano/nano"}) {
    WriteScript(name, "exit 0\n");
  }
  const struct {
    const char* folder;
    const char* editor;  // nullptr: unset
    std::string desktop;
    std::string terminal;
  } cases[] = {
      {"all", nullptr, dir_ / "all/xdg-open", dir_ / "all/vi"},
      {"vi-nano", nullptr, dir_ / "vi-nano/vi", dir_ / "vi-nano/vi"},
      {"nano", nullptr, dir_ / "nano/nano", dir_ / "nano/nano"},
      {"none", nullptr, "xdg-open", "vi"},
      {"all", " nano -w", dir_ / "all/nano", dir_ / "all/nano"},
      {"all", "missing-editor --wait", "missing-editor", "missing-editor"},
  };
  ::unsetenv("VISUAL");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " / " + (c.editor ? c.editor : "unset"));
    ::setenv("PATH", (dir_ / c.folder).c_str(), 1);
    if (c.editor) {
      ::setenv("EDITOR", c.editor, 1);
    } else {
      ::unsetenv("EDITOR");
    }
    EXPECT_EQ(DefaultEditor(false), c.desktop);
    EXPECT_EQ(DefaultEditor(true), c.terminal);
  }
}

// Start directories such as "-x" or "+!touch RAN;" give relative paths that an
// editor would read as an option or a command; they go as "./" + path, whole.
TEST(SafePathArgumentTest, RelativePathsAreNeverReadAsOptionsOrCommands) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"+!touch RAN;/a.c", "./+!touch RAN;/a.c"},
      {"-x/a.c", "./-x/a.c"},
      {"-", "./-"},
      {"a b/c", "./a b/c"},
      {"./a", "././a"},
      {"/abs/-x", "/abs/-x"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafePathArgument(c.path), c.expected) << "'" << c.path << "'";
  }
}

// The rule belongs to a file's path alone: arguments such as an editor's line
// option reach the program exactly as given, and a made-safe path arrives whole.
TEST_F(PlatformProcessTest, ArgumentsReachTheProgramVerbatim) {
  // Only the path pieces go through SafePathArgument. Editor options such as "+12" and "-n12" must
  // arrive untouched.
  const std::vector<std::string> args = {
      "+12", "-g",   SafePathArgument("-x/a.c") + ":7",   "--line",
      "3",   "-n12", SafePathArgument("+!touch RAN;/a.c")};
  const std::vector<std::string> expected = {"+12", "-g",   "./-x/a.c:7",        "--line",
                                             "3",   "-n12", "./+!touch RAN;/a.c"};
  for (bool detached : {true, false}) {
    SCOPED_TRACE(detached ? "detached" : "in the foreground");
    std::string report = dir_.Path() + (detached ? "/report-detached" : "/report-foreground");
    // The same script name is rewritten on each pass to report to that pass's file.
    std::string recorder = WriteScript("record", RecordingScriptBody(report));
    if (detached) {
      ASSERT_TRUE(LaunchDetached(recorder, args));
    } else {
      ASSERT_EQ(RunInForeground(recorder, args), 0);
    }
    std::optional<Recording> recording = WaitForRecording(report);
    ASSERT_TRUE(recording) << "the program never wrote its report";
    EXPECT_EQ(recording->args, expected);
  }
}

TEST_F(PlatformProcessTest, LaunchDetachedReturnsWhileTheProgramRuns) {
  // The program waits (boundedly) for a file that the test creates only after the
  // launch has returned; a launch that waited for the program would see it give up.
  std::string go = dir_ / "go";
  std::string report = dir_ / "report";
  // Waits up to 1000 × 0.01 s for "go". If LaunchDetached waited for the program, "go" could not
  // yet exist and the report would say "gave-up".
  std::string waiter =
      WriteScript("wait-for-go",
                  "i=0\n"
                  "while [ ! -e '" +
                      go +
                      "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                      "if [ -e '" +
                      go + "' ]; then echo went; else echo gave-up; fi > '" + report +
                      ".tmp'\n"
                      "mv '" +
                      report + ".tmp' '" + report + "'\n");
  ASSERT_TRUE(LaunchDetached(waiter, {}));
  std::ofstream(go) << "go\n";
  for (int attempt = 0; attempt < 2000 && !fs::exists(report); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string outcome;
  std::getline(std::ifstream(report), outcome);
  EXPECT_EQ(outcome, "went");
}

// Each says why in words that can follow the program's name.
TEST_F(PlatformProcessTest, LaunchDetachedReportsProgramsThatCannotRunAndWhy) {
  // The same reasons must come from LaunchDetached and from ForegroundProgram.Start.
  const std::pair<std::string, std::string> programs[] = {
      {dir_ / "missing", "not found"},
      {WriteFile("not-executable", "#!/bin/sh\nexit 0\n",
                 fs::perms::owner_read | fs::perms::owner_write),
       "not executable"},
      {WriteFile("bad-interpreter", "#!/nonexistent/sh\n", fs::perms::owner_all),
       "bad interpreter"},
      {WriteFile("no-interpreter-line", "exit 0\n", fs::perms::owner_all), "not a program"},
      {dir_.Path(), "is a directory"},
  };
  for (const auto& [program, why] : programs) {
    StartResult detached = LaunchDetached(program, {"arg"});
    EXPECT_FALSE(detached) << program;
    EXPECT_EQ(detached.whyNot, why) << program;
    ForegroundProgram foreground(program, {"arg"});
    // Start is called again for its reason and gives the same answer. A program that never started
    // counts as ended, with status -1.
    EXPECT_FALSE(foreground.Start()) << program;
    EXPECT_EQ(foreground.Start().whyNot, why) << program;
    EXPECT_TRUE(foreground.Wait(0)) << "a program that never started has ended";
    EXPECT_EQ(foreground.ExitStatus(), -1);
    EXPECT_EQ(RunInForeground(program, {"arg"}), -1) << program;
  }
  // None of the failed starts left a child behind.
  EXPECT_TRUE(HasNoChildren());
}

TEST_F(PlatformProcessTest, WhyNotRunnableNamesWhatStandsInTheWay) {
  ScopedEnvironment savedPath("PATH");
  ::setenv("PATH", dir_.Path().c_str(), 1);
  // A bare name is searched on PATH, which here is only the test folder. A path under a missing
  // folder is also "not found".
  const std::pair<std::string, std::string> cases[] = {
      {"no-such-program-here", "not found"},
      {dir_ / "missing", "not found"},
      {dir_ / "missing/below", "not found"},
      {WriteFile("plain", "text\n", fs::perms::owner_read), "not executable"},
      {dir_.Path(), "is a directory"},
      {"/dev/null", "not a program"},
  };
  for (const auto& [program, why] : cases) {
    EXPECT_EQ(WhyNotRunnable(program), why) << program;
  }
}

// The caller waits in steps while the program runs, and learns its end.
TEST_F(PlatformProcessTest, ForegroundProgramIsWaitedForInSteps) {
  std::string gate = dir_ / "gate";
  // Opening a FIFO to read blocks until a writer opens it, so the script cannot end before the
  // test writes to the gate.
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  std::string program = WriteScript("waits", "read line < '" + gate + "'\nexit 9\n");
  ForegroundProgram running(program, {});
  ASSERT_TRUE(running.Start()) << running.Start().whyNot;
  EXPECT_FALSE(running.Wait(0)) << "ended before it was let go";
  EXPECT_FALSE(running.Wait(30)) << "ended before it was let go";
  EXPECT_EQ(running.ExitStatus(), -1);
  {
    std::ofstream release(gate);
    release << "go\n";
  }
  // Bounded by the program's end, which the gate has allowed.
  bool ended = false;
  for (int step = 0; step < 1000 && !ended; ++step)
    ended = running.Wait(10);
  ASSERT_TRUE(ended);
  EXPECT_EQ(running.ExitStatus(), 9);
  // Waiting after the end keeps returning true, and the child has been reaped.
  EXPECT_TRUE(running.Wait(0));
  EXPECT_TRUE(HasNoChildren());
}

TEST_F(PlatformProcessTest, RunInForegroundReturnsTheExitStatus) {
  struct Case {
    const char* body;
    std::vector<std::string> args;
    int expected;
  };
  // "exit $#" counts all three arguments, the empty one included. The script killing itself with
  // SIGINT gives 128 + SIGINT = 130, as a shell reports a death by signal. Had SIGINT stayed
  // ignored, the script would have gone on to exit 0.
  const Case cases[] = {
      {"exit 7\n", {}, 7},
      {"exit 0\n", {}, 0},
      {"exit $#\n", {"a b", "", "c"}, 3},
      {"[ \"$1\" = 'x y' ] && exit 5; exit 1\n", {"x y"}, 5},
      // Killed by the signal, so SIGINT was not left ignored for the program.
      {"kill -INT $$; exit 0\n", {}, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    std::string program = WriteScript("run", c.body);
    EXPECT_EQ(RunInForeground(program, c.args), c.expected) << c.body;
  }
  EXPECT_TRUE(HasNoChildren());
}

// Does nothing; its address shows whether this handler is still installed after the run.
void CountSignal(int) {}

TEST_F(PlatformProcessTest, RunInForegroundRestoresSignalHandling) {
  struct sigaction handler = {};
  handler.sa_handler = CountSignal;
  sigemptyset(&handler.sa_mask);
  struct sigaction previousInterrupt;
  struct sigaction previousQuit;
  // The previous actions are kept so they can be put back at the end of the test.
  ASSERT_EQ(::sigaction(SIGINT, &handler, &previousInterrupt), 0);
  ASSERT_EQ(::sigaction(SIGQUIT, &handler, &previousQuit), 0);

  EXPECT_EQ(RunInForeground(WriteScript("run", "exit 0\n"), {}), 0);

  struct sigaction after;
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &CountSignal);
  ::sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &CountSignal);
  sigset_t mask;
  ::sigprocmask(SIG_SETMASK, nullptr, &mask);
  // SIGCHLD must not be left blocked after the run.
  EXPECT_FALSE(sigismember(&mask, SIGCHLD));
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  ::sigaction(SIGQUIT, &previousQuit, nullptr);
}

}  // namespace
}  // namespace platform
