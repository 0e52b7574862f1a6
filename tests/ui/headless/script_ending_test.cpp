// How the script front end ends when its surroundings end it: a termination
// signal, a reader of its dumps that went away, output that cannot be
// written. The real program runs behind pipes, as a harness drives it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr const char* kCriteria = "Software\\Quenlith\\morvel\\Find Files Dialog";
constexpr const char* kResults = "Software\\Quenlith\\morvel\\List Files Dialog";
constexpr int kBoundMs = 15000;

// Where the program's standard output goes.
enum class Output { kPipe, kDevFull, kClosed };

struct LiveOptions {
  Output output = Output::kPipe;
  // Signals the program starts with ignored, as nohup or `trap '' PIPE` leave them.
  std::vector<int> ignored;
};

// The program with MORVEL_UI=script, its standard input a pipe that stays open
// until CloseInput, its standard error in a file.
class LiveScript {
 public:
  LiveScript(const std::string& configHome, const LiveOptions& options = {}) {
    errorsPath_ = configHome + "/errors.txt";
    // A program that ended before reading all of its input must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    EXPECT_EQ(::pipe(input), 0);
    EXPECT_EQ(::pipe(output), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(input[0], 0);
      ::dup2(::open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (options.output == Output::kPipe) {
        ::dup2(output[1], 1);
      } else if (options.output == Output::kDevFull) {
        ::dup2(::open("/dev/full", O_WRONLY), 1);
      } else {
        ::close(1);
      }
      for (int fd = 3; fd < 64; ++fd)
        ::close(fd);
      ::signal(SIGPIPE, SIG_DFL);
      for (int ignoredSignal : options.ignored)
        ::signal(ignoredSignal, SIG_IGN);
      ::setenv("MORVEL_UI", "script", 1);
      ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
      ::setenv("VISUAL", "/bin/true", 1);
      ::execl(MORVEL_BINARY, MORVEL_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    // Writes never block past the bound of Send.
    ::fcntl(input[1], F_SETFL, O_NONBLOCK);
    input_ = input[1];
    output_ = output[0];
  }

  ~LiveScript() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    CloseInput();
    CloseOutput();
  }
  LiveScript(const LiveScript&) = delete;
  LiveScript& operator=(const LiveScript&) = delete;

  // Writes to the program's input; false when it did not take it all within the bound.
  bool Send(const std::string& lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    for (std::size_t sent = 0; sent < lines.size();) {
      pollfd ready = {input_, POLLOUT, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
        return false;
      const ssize_t wrote = ::write(input_, lines.data() + sent, lines.size() - sent);
      if (wrote <= 0)
        return false;
      sent += static_cast<std::size_t>(wrote);
    }
    return true;
  }

  // Reads the dumps until `text` has come, or the bound has passed.
  bool WaitForOutput(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (out_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready = {output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
        return false;
      char buffer[4096];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0)
        return false;
      out_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  void Signal(int signalNumber) { ASSERT_EQ(::kill(pid_, signalNumber), 0); }
  void CloseInput() {
    if (input_ >= 0)
      ::close(input_);
    input_ = -1;
  }
  // The reader of the dumps goes away.
  void CloseOutput() {
    if (output_ >= 0)
      ::close(output_);
    output_ = -1;
  }

  // The wait status once the program has ended; nullopt when it has not within the bound.
  std::optional<int> WaitForEnd() {
    for (int waited = 0; !status_ && waited < kBoundMs; waited += 10) {
      int status = 0;
      rusage usage{};
      if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        status_ = status;
        peakKiB_ = usage.ru_maxrss;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }
  // The most memory the ended program held at once, in KiB.
  long PeakKiB() const { return peakKiB_; }

  std::string Errors() const {
    std::ifstream file(errorsPath_);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string out_;
  std::string errorsPath_;
  std::optional<int> status_;
  long peakKiB_ = 0;
};

std::string DatabasePath(const TempDir& config) {
  return config / "Quenlith/registry.sqlite";
}

// The settings as a copy of the database file alone holds them: what a backup is.
struct Backup {
  explicit Backup(const TempDir& config) {
    fs::copy_file(DatabasePath(config), copy.Path() + "/copy.sqlite");
  }
  std::optional<std::string> Read(const char* section, const char* name) {
    return platform::SettingsStore(copy.Path() + "/copy.sqlite").ReadString(section, name);
  }
  TempDir copy;
};

const char* const kSearch =
    "type 1007 /typed/start\n"
    "type 1001 *.txt\n"
    "type 1003 needle\n"
    "click 1004\n";

struct Place {
  const char* name;
  // Commands that bring the program there, after the criteria were saved by a search.
  std::string script;
  // The window that must be waiting in the dump before the signal comes.
  std::string shown;
};

const Place kPlaces[] = {
    {"results dialog, its editor field changed", "window 131\ntype 1008 /not/saved/editor\ndump\n",
     "window 131 \"Files Matching Pattern\" shown"},
    {"open-file dialog inside the results dialog", "window 131\nclick 1009\ndump\n",
     "window file \"Open\" shown"},
    {"criteria dialog after Another Search", "window 131\nclick 1010\ndump\n",
     "window 130 \"Morvel - version 1.0b1\" shown"},
};

// A signal ends every open window as Cancel would: nothing is saved that Cancel
// would not save, the settings are closed into their file, and the program
// ends by the signal, saying nothing.
TEST(ScriptEnding, SignalsEndEveryWindowAsCancelWithTheSettingsInTheirFile) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    for (const Place& place : kPlaces) {
      SCOPED_TRACE(std::string(strsignal(signalNumber)) + " in the " + place.name);
      TempDir config;
      TempDir tree;
      tree.Write("a.txt", "needle\n");
      LiveScript script(config.Path());
      std::string search = kSearch;
      search.replace(search.find("/typed/start"), 12, tree.Path());
      ASSERT_TRUE(script.Send(search + "run\n" + place.script));
      ASSERT_TRUE(script.WaitForOutput(place.shown));
      ASSERT_TRUE(script.WaitForOutput("end\n"));
      script.Signal(signalNumber);

      std::optional<int> status = script.WaitForEnd();
      ASSERT_TRUE(status) << "still running after the signal";
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signalNumber) << *status;
      EXPECT_EQ(script.Errors(), "");
      EXPECT_FALSE(fs::exists(DatabasePath(config) + "-wal"));
      Backup backup(config);
      EXPECT_EQ(backup.Read(kCriteria, "Search Directory"), tree.Path());
      EXPECT_EQ(backup.Read(kCriteria, "Search Pattern"), "needle");
      EXPECT_EQ(backup.Read(kResults, "Editor"), std::nullopt);
    }
  }
}

// nohup leaves SIGHUP ignored: the script goes on, and ends as it says.
TEST(ScriptEnding, ASignalIgnoredAtStartStaysIgnored) {
  TempDir config;
  LiveScript script(config.Path(), {Output::kPipe, {SIGHUP}});
  ASSERT_TRUE(script.Send("dump\n"));
  ASSERT_TRUE(script.WaitForOutput("end\n"));
  script.Signal(SIGHUP);
  ASSERT_TRUE(script.Send("type 1007 /after/the/hangup\ndump\n"));
  EXPECT_TRUE(script.WaitForOutput("\"/after/the/hangup\""));
  ASSERT_TRUE(script.Send("key escape\n"));
  std::optional<int> status = script.WaitForEnd();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// Before, the script ran on to its end, lost every dump and exited 0. Now the
// first dump that cannot be written ends it, as Cancel would: the search after
// it never runs, so nothing is saved.
TEST(ScriptEnding, LostOutputEndsTheScriptWithOneLineAndAFailureStatus) {
  const struct {
    const char* name;
    LiveOptions options;
    bool closeReader;
    const char* reason;
  } cases[] = {
      {"/dev/full", {Output::kDevFull, {}}, false, "No space left on device"},
      {"closed descriptor", {Output::kClosed, {}}, false, "Bad file descriptor"},
      {"gone reader, SIGPIPE ignored", {Output::kPipe, {SIGPIPE}}, true, "Broken pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir config;
    LiveScript script(config.Path(), c.options);
    if (c.closeReader)
      script.CloseOutput();
    ASSERT_TRUE(script.Send(std::string("dump\n") + kSearch + "key escape\n"));
    std::optional<int> status = script.WaitForEnd();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    const std::string errors = script.Errors();
    EXPECT_EQ(errors, std::string("morvel: standard output cannot be written: ") + c.reason +
                          "; the script ends\n");
    EXPECT_EQ(
        platform::SettingsStore(DatabasePath(config)).ReadString(kCriteria, "Search Directory"),
        std::nullopt);
  }
}

// With SIGPIPE at its default, a reader that went away ends the program by
// that signal, silently, as before; but the settings are closed into their
// file first.
TEST(ScriptEnding, AReaderThatWentAwayEndsTheProgramByItsSignalWithTheSettingsClosed) {
  TempDir config;
  LiveScript script(config.Path());
  ASSERT_TRUE(script.Send(std::string(kSearch) + "dump\n"));
  ASSERT_TRUE(script.WaitForOutput("end\n"));
  script.CloseOutput();
  ASSERT_TRUE(script.Send("dump\n"));
  std::optional<int> status = script.WaitForEnd();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) << *status;
  EXPECT_EQ(script.Errors(), "");
  EXPECT_FALSE(fs::exists(DatabasePath(config) + "-wal"));
  EXPECT_EQ(Backup(config).Read(kCriteria, "Search Directory"), "/typed/start");
}

// A 256 MiB line (a hole in a sparse file, read as zero bytes) took memory in
// proportion and was echoed whole. Now it is refused, unheld, with a short
// escaped prefix, and the lines after it run.
TEST(ScriptEnding, AHugeLineIsRefusedWithoutBeingHeld) {
  TempDir config;
  const std::string input = config / "input";
  constexpr off_t kHole = off_t{256} << 20;
  {
    int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string after = "\ntype 1007 /after/the/long/line\ndump\nkey escape\n";
    ASSERT_EQ(::pwrite(fd, after.data(), after.size(), kHole), static_cast<ssize_t>(after.size()));
    ::close(fd);
  }
  LiveScript script(config.Path());
  std::ifstream file(input, std::ios::binary);
  std::string chunk(1 << 20, '\0');
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0)
    ASSERT_TRUE(script.Send(chunk.substr(0, static_cast<std::size_t>(file.gcount()))));
  EXPECT_TRUE(script.WaitForOutput("\"/after/the/long/line\""));
  std::optional<int> status = script.WaitForEnd();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  std::string expected = "morvel: script: line longer than 1048576 bytes: ";
  for (int i = 0; i < 40; ++i)
    expected += "\\x00";
  EXPECT_EQ(script.Errors(), expected + "...\n");
  EXPECT_LT(script.PeakKiB(), 128 * 1024) << "the line was held";
}

}  // namespace
