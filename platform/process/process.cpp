#include "platform/process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/folder/folder.h"
#include "platform/path/path.h"

namespace platform {
namespace {

// Everything the child needs is prepared before fork(): between fork() and exec
// only async-signal-safe calls are allowed, so no allocation happens there.
struct ChildPlan {
  const char* path = nullptr;
  std::vector<std::string> args;  // what argv points into
  std::vector<char*> argv;
  int errorPipe = -1;  // write end, close-on-exec; receives errno when exec fails
  int highestDescriptor = 0;
  bool detached = false;
  // The terminal the program is put in the foreground of, or -1.
  int terminal = -1;
};

ChildPlan MakePlan(const std::string& program, const std::vector<std::string>& args,
                   bool detached) {
  ChildPlan plan;
  plan.path = program.c_str();
  plan.args.reserve(args.size());
  for (const std::string& arg : args) {
    plan.args.push_back(arg);
  }
  plan.argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& arg : plan.args) {
    plan.argv.push_back(arg.data());
  }
  plan.argv.push_back(nullptr);
  long openMax = ::sysconf(_SC_OPEN_MAX);
  plan.highestDescriptor = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) - 1 : 65535;
  plan.detached = detached;
  return plan;
}

void ReportErrno(int pipe, int error) {
  ssize_t written;
  do {
    written = ::write(pipe, &error, sizeof error);
  } while (written < 0 && errno == EINTR);
}

void CloseDescriptorsAbove2Except(int keep, int highest) {
  bool closed = true;
  if (keep > 3) {
    closed = ::close_range(3, static_cast<unsigned>(keep) - 1, 0) == 0;
  }
  closed = closed && ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0;
  if (!closed) {  // kernels before 5.9
    for (int fd = 3; fd <= highest; ++fd) {
      if (fd != keep) {
        ::close(fd);
      }
    }
  }
}

// Runs in the child after fork(); never returns.
[[noreturn]] void ExecChild(const ChildPlan& plan) {
  if (plan.terminal >= 0) {
    // A process group of its own in the foreground, so that Ctrl-Z stops the
    // program and not us. Every signal is still blocked, so tcsetpgrp from
    // what is now a background group raises no SIGTTOU.
    ::setpgid(0, 0);
    ::tcsetpgrp(plan.terminal, ::getpid());
  }
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    ::sigaction(signal, &defaultAction, nullptr);  // fails harmlessly for SIGKILL and SIGSTOP
  }
  sigset_t noSignals;
  sigemptyset(&noSignals);
  ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);

  if (plan.detached) {
    // A new session drops the controlling terminal; the second fork makes the
    // program a non-leader that can never acquire one, and leaves it to init.
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild < 0) {
      ReportErrno(plan.errorPipe, errno);
      ::_exit(127);
    }
    if (grandchild > 0) {
      ::_exit(0);
    }
    int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) {
      ReportErrno(plan.errorPipe, errno);
      ::_exit(127);
    }
    for (int stream = 0; stream <= 2; ++stream) {
      if (devNull != stream) {
        ::dup2(devNull, stream);
      }
    }
  }
  CloseDescriptorsAbove2Except(plan.errorPipe, plan.highestDescriptor);
  ::execv(plan.path, plan.argv.data());
  ReportErrno(plan.errorPipe, errno);
  ::_exit(127);
}

// A pipe whose descriptors are above the standard streams, so that redirecting
// those in the child cannot clobber it.
bool OpenErrorPipe(int (&ends)[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return false;
  }
  for (int& end : ends) {
    if (end <= 2) {
      int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
      ::close(end);
      end = moved;
    }
  }
  if (ends[0] < 0 || ends[1] < 0) {
    for (int end : ends) {
      if (end >= 0) {
        ::close(end);
      }
    }
    return false;
  }
  return true;
}

// The errno the child reported when exec failed, or 0 once the pipe closes
// without a word (the program was executed); reads until then.
int ExecError(int readEnd) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(readEnd, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == 0)
    return 0;
  return got == sizeof error && error != 0 ? error : EIO;
}

StartResult Failed(std::string whyNot) {
  return StartResult{false, std::move(whyNot)};
}

// Waits for pid; returns false when it cannot be waited for.
bool WaitFor(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// A standard stream on a terminal whose foreground process group is ours, or -1.
int ForegroundTerminal() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (::isatty(stream) && ::tcgetpgrp(stream) == ::getpgrp()) {
      return stream;
    }
  }
  return -1;
}

// Puts a process group in the foreground of the terminal, with its modes; from
// the background, so SIGTTOU is blocked meanwhile.
void GiveTerminal(int terminal, pid_t group, const termios* modes) {
  sigset_t stopOnOutput;
  sigset_t previous;
  sigemptyset(&stopOnOutput);
  sigaddset(&stopOnOutput, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &stopOnOutput, &previous);
  ::tcsetpgrp(terminal, group);
  if (modes != nullptr) {
    ::tcsetattr(terminal, TCSADRAIN, modes);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The program on the terminal was stopped (Ctrl-Z): the job the shell knows is
// our process group, so the stop goes on to it. Returns once continued (fg),
// or at once where nobody could continue us (an orphaned group).
void StopOurGroup() {
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction previous;
  ::sigaction(SIGTSTP, &byDefault, &previous);
  sigset_t stop;
  sigset_t previousMask;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &stop, &previousMask);
  ::kill(0, SIGTSTP);
  ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  ::sigaction(SIGTSTP, &previous, nullptr);
}

// Forks with every signal blocked, so that no handler of ours runs in the child
// before it has reset them. Returns the child's pid, or -1.
pid_t ForkChild(ChildPlan& plan, int (&ends)[2]) {
  plan.errorPipe = ends[1];
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  pid_t pid = ::fork();
  if (pid == 0) {
    ExecChild(plan);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(ends[1]);
  return pid;
}

}  // namespace

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      return std::string();
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string SafePathArgument(const std::string& path) {
  if (path.empty() || path.front() == '/') {
    return path;
  }
  return "./" + path;
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

std::optional<std::string> ResolveProgram(std::string_view program) {
  std::string name(program);
  if (name.empty() || name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  if (name.find('/') != std::string::npos) {
    return IsExecutableFile(name) ? std::optional<std::string>(name) : std::nullopt;
  }
  std::optional<std::string> searchPath = Environment("PATH");
  if (!searchPath) {
    std::size_t length = ::confstr(_CS_PATH, nullptr, 0);
    std::string defaultPath(length, '\0');
    if (length > 0 && ::confstr(_CS_PATH, defaultPath.data(), length) == length) {
      defaultPath.resize(length - 1);
    } else {
      defaultPath = "/bin:/usr/bin";
    }
    searchPath = defaultPath;
  }
  std::string_view rest = *searchPath;
  for (;;) {
    std::size_t colon = rest.find(':');
    // An empty entry stands for the current directory.
    std::string_view directory = rest.substr(0, colon);
    if (directory.empty()) {
      directory = ".";
    }
    std::string candidate = JoinPath(directory, name);
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(colon + 1);
  }
}

std::string WhyNotRunnable(std::string_view program) {
  std::string name(program);
  if (name.empty() || name.find('\0') != std::string::npos || name.find('/') == std::string::npos) {
    return "not found";
  }
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? "not found" : std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) {
    return "is a directory";
  }
  return S_ISREG(info.st_mode) ? "not executable" : "not a program";
}

namespace {

// Why exec failed, in a few words. A program that is there and may be run
// failed for what it holds: a missing file then is its interpreter
// ("#!/no/such/sh").
std::string WhyExecFailed(const std::string& program, int error) {
  if (program.find('/') != std::string::npos && !IsExecutableFile(program)) {
    return WhyNotRunnable(program);
  }
  switch (error) {
    case EACCES:
      return "permission denied";
    case ENOENT:
      return "bad interpreter";
    case ENOEXEC:
      return "not a program";
    default:
      return std::strerror(error);
  }
}

}  // namespace

StartResult LaunchDetached(const std::string& program, const std::vector<std::string>& args) {
  ChildPlan plan = MakePlan(program, args, true);
  int ends[2];
  if (!OpenErrorPipe(ends)) {
    return Failed(std::strerror(errno));
  }
  pid_t child = ForkChild(plan, ends);
  if (child < 0) {
    int forkError = errno;
    ::close(ends[0]);
    return Failed(std::strerror(forkError));
  }
  // The intermediate child exits at once; its child belongs to init from then on.
  int status = 0;
  bool reaped = WaitFor(child, status);
  int waitError = reaped ? 0 : errno;
  int error = ExecError(ends[0]);
  ::close(ends[0]);
  if (error != 0) {
    return Failed(WhyExecFailed(program, error));
  }
  // ECHILD: SIGCHLD is ignored, so the system has reaped it already.
  if (reaped ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : waitError == ECHILD) {
    return StartResult{true, {}};
  }
  return Failed("could not be started");
}

StartResult LaunchInTerminal(const std::string& program, const std::vector<std::string>& args) {
  // The user's choice first, its further words dropped as an editor's are.
  std::string emulator = ProgramNamedBy("TERMINAL").value_or("x-terminal-emulator");
  std::optional<std::string> resolved = ResolveProgram(emulator);
  if (!resolved) {
    return Failed("needs a terminal, and " + emulator + ": " + WhyNotRunnable(emulator));
  }
  // "-e" takes the rest as the program and its arguments, each one argument;
  // the program goes as a path that no emulator reads as an option.
  std::vector<std::string> emulatorArgs = {"-e", SafePathArgument(program)};
  emulatorArgs.insert(emulatorArgs.end(), args.begin(), args.end());
  StartResult result = LaunchDetached(*resolved, emulatorArgs);
  if (!result) {
    result.whyNot = "needs a terminal, and " + emulator + ": " + result.whyNot;
  }
  return result;
}

// What a program in the foreground needs besides its process: the terminal
// it has, the modes to give the shell when it stops, and our signal handling
// to put back.
struct ForegroundProgram::Running {
  pid_t child = -1;
  int terminal = -1;
  termios shellModes{};
  bool haveShellModes = false;
  struct sigaction previousInterrupt {};
  struct sigaction previousQuit {};
  sigset_t previousMask{};
};

ForegroundProgram::ForegroundProgram(const std::string& program,
                                     const std::vector<std::string>& args)
    : running_(std::make_unique<Running>()) {
  Running& run = *running_;
  ChildPlan plan = MakePlan(program, args, false);
  plan.terminal = ForegroundTerminal();
  run.terminal = plan.terminal;
  run.haveShellModes = run.terminal >= 0 && ::tcgetattr(run.terminal, &run.shellModes) == 0;

  // As system() does: Ctrl-C and Ctrl-\ belong to the program on the terminal, and
  // SIGCHLD stays blocked so no handler of ours reaps the child first; Wait
  // takes it with sigtimedwait.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &run.previousInterrupt);
  ::sigaction(SIGQUIT, &ignore, &run.previousQuit);
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  ::pthread_sigmask(SIG_BLOCK, &childSignal, &run.previousMask);

  int ends[2];
  if (!OpenErrorPipe(ends)) {
    start_ = Failed(std::strerror(errno));
    return;
  }
  run.child = ForkChild(plan, ends);
  if (run.child < 0) {
    start_ = Failed(std::strerror(errno));
    ::close(ends[0]);
    return;
  }
  int error = ExecError(ends[0]);
  ::close(ends[0]);
  start_ = error == 0 ? StartResult{true, {}} : Failed(WhyExecFailed(program, error));
  if (error != 0) {
    // It exits at once; waiting for it leaves no zombie and gives the terminal back.
    Wait(-1);
    exitStatus_ = -1;
  }
}

ForegroundProgram::~ForegroundProgram() {
  Wait(-1);
  ::pthread_sigmask(SIG_SETMASK, &running_->previousMask, nullptr);
  ::sigaction(SIGINT, &running_->previousInterrupt, nullptr);
  ::sigaction(SIGQUIT, &running_->previousQuit, nullptr);
}

bool ForegroundProgram::Wait(int timeoutMs) {
  Running& run = *running_;
  if (run.child < 0) {
    return true;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int options = (run.terminal >= 0 ? WUNTRACED : 0) | (timeoutMs >= 0 ? WNOHANG : 0);
    int status = 0;
    pid_t got = ::waitpid(run.child, &status, options);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got == 0) {
      auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return false;
      }
      // SIGCHLD comes when the program ends or stops; it is blocked, so it
      // waits here to be taken.
      sigset_t childSignal;
      sigemptyset(&childSignal);
      sigaddset(&childSignal, SIGCHLD);
      timespec bound{};
      bound.tv_sec = static_cast<time_t>(left.count() / 1000000000);
      bound.tv_nsec = static_cast<long>(left.count() % 1000000000);
      ::sigtimedwait(&childSignal, nullptr, &bound);
      continue;
    }
    if (got > 0 && WIFSTOPPED(status)) {
      termios programModes{};
      bool haveProgramModes = ::tcgetattr(run.terminal, &programModes) == 0;
      GiveTerminal(run.terminal, ::getpgrp(), run.haveShellModes ? &run.shellModes : nullptr);
      StopOurGroup();
      GiveTerminal(run.terminal, run.child, haveProgramModes ? &programModes : nullptr);
      ::kill(-run.child, SIGCONT);
      continue;
    }
    // Ended; or it cannot be waited for (ECHILD where SIGCHLD is ignored and
    // the system reaped it), which leaves its status unknown.
    if (got > 0 && WIFEXITED(status)) {
      exitStatus_ = WEXITSTATUS(status);
    } else if (got > 0 && WIFSIGNALED(status)) {
      exitStatus_ = 128 + WTERMSIG(status);
    }
    run.child = -1;
    if (run.terminal >= 0) {
      GiveTerminal(run.terminal, ::getpgrp(), nullptr);
    }
    return true;
  }
}

}  // namespace platform
