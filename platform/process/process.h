#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The executable's own path as the system reports it (/proc/self/exe); empty if
// unknown.
std::string ExecutablePath();

// The file name without directory and without its extension:
// "/usr/bin/morvel.bin" -> "morvel", "morvel" -> "morvel". Leading dots belong to
// the name, so ".hidden" stays ".hidden".
std::string ApplicationNameFromPath(std::string_view path);

// A file's path as it is to be handed to a program: the same file, never read
// as an option ("-x/a.c") or a command ("+!touch RAN;/a.c" to vi). A path that
// is not absolute goes as "./" + path (".\\" + path on Windows); an absolute one,
// and "", unchanged.
std::string SafePathArgument(const std::string& path);

// getenv as an optional: nullopt when the variable is unset.
std::optional<std::string> Environment(const char* name);

// The program a variable such as EDITOR names: the first word of its value
// (further words are dropped); nullopt when it is unset or blank.
inline std::optional<std::string> ProgramNamedBy(const char* name) {
  std::optional<std::string> value = Environment(name);
  if (!value)
    return std::nullopt;
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  std::string_view text = *value;
  std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos)
    return std::nullopt;
  text.remove_prefix(start);
  return std::string(text.substr(0, text.find_first_of(kBlanks)));
}

// A name without '/' is looked up on PATH (the system's default path when PATH is
// unset; an empty entry is the current directory), taking the first executable
// regular file. A name with '/' is returned unchanged when it names an executable
// regular file. nullopt otherwise.
std::optional<std::string> ResolveProgram(std::string_view program);

// Why ResolveProgram finds nothing for `program`, in a few words that can follow
// its name: "not found", "is a directory", "not executable".
std::string WhyNotRunnable(std::string_view program);

// How an attempt to start a program went: started, or why not in a few words
// that can follow the program's name ("not found", "permission denied").
struct StartResult {
  bool started = false;
  std::string whyNot;
  explicit operator bool() const { return started; }
};

// Starts the program at path `program` (no PATH search, no shell) with argv[0] =
// program and each of `args` as one argument, exactly as given (a file's path is
// made safe by the caller, see SafePathArgument). The new process runs in its
// own session without a controlling terminal, its standard streams on /dev/null,
// no other descriptor inherited, default signal dispositions; it is reaped by
// init, so no zombie remains. Started only when the program was executed.
StartResult LaunchDetached(const std::string& program, const std::vector<std::string>& args);

// Starts a program that needs a terminal in a terminal of its own, detached as
// LaunchDetached starts one. POSIX: inside the user's terminal emulator, $TERMINAL
// (its first word) where set, else x-terminal-emulator, found on PATH and given
// "-e", the program and its arguments, each one argument. Windows: in a new
// console window.
StartResult LaunchInTerminal(const std::string& program, const std::vector<std::string>& args);

// A program run in the foreground of the terminal we run on, with its
// arguments handed over as LaunchDetached's are. Waiting for it is up to the
// caller, in steps, so that other work can go on between them; the program
// has the terminal meanwhile. Stops (Ctrl-Z) are passed on to our own job and
// the program is continued when we are (fg). While the object lives, SIGINT
// and SIGQUIT are ignored here (the terminal sends them to the program) and
// SIGCHLD is blocked; the destructor waits for the program if it still runs,
// then restores them.
class ForegroundProgram {
 public:
  ForegroundProgram(const std::string& program, const std::vector<std::string>& args);
  ~ForegroundProgram();
  ForegroundProgram(const ForegroundProgram&) = delete;
  ForegroundProgram& operator=(const ForegroundProgram&) = delete;

  const StartResult& Start() const { return start_; }
  // Waits at most `timeoutMs` (negative: as long as it takes) for the program
  // to end; true once it has ended, or when it never started.
  bool Wait(int timeoutMs);
  // The exit status, 128 + the signal number when the program was killed by a
  // signal, or -1 when it did not start or its end could not be told.
  int ExitStatus() const { return exitStatus_; }

 private:
  struct Running;
  StartResult start_;
  int exitStatus_ = -1;
  std::unique_ptr<Running> running_;
};

}  // namespace platform
