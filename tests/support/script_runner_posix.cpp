// Script runs on POSIX systems.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/script_runner.h"

namespace testing_support {

namespace {

// Reads from the descriptor's current offset until end of file; a read cut short by a signal is
// retried, and any other error ends the loop, keeping what was already read.
std::string ReadAll(int fd) {
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return data;
}

}  // namespace

// The script goes into a temporary file that becomes the child's standard input. Output and errors
// go into two more temporary files, which are read back after the child exits and are then removed
// along with the script.
ScriptRun RunScript(const std::string& script, const ScriptOptions& options,
                    const std::vector<std::string>& arguments) {
  // Without configHome the child's XDG_CONFIG_HOME would not point at a scratch folder.
  if (options.configHome.empty())
    throw std::invalid_argument("RunScript needs a configHome");
  std::string script_file;
  {
    // mkstemp overwrites the trailing X's in place, so pattern then holds the created file's name.
    char pattern[] = "/tmp/morvel-script-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0)
      throw std::runtime_error("mkstemp failed");
    script_file = pattern;
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes from where the last call stopped.
    while (written < script.size()) {
      ssize_t n = write(fd, script.data() + written, script.size() - written);
      if (n <= 0)
        break;
      written += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  // Because output lands in files rather than pipes, the parent can wait for the child first and
  // read afterwards, with nothing to drain while the child runs.
  char outPattern[] = "/tmp/morvel-out-XXXXXX";
  char errPattern[] = "/tmp/morvel-err-XXXXXX";
  int outFd = mkstemp(outPattern);
  int errFd = mkstemp(errPattern);
  std::string binary = options.binary.empty() ? MORVEL_BINARY : options.binary;

  pid_t child = fork();
  if (child == 0) {
    int inFd = open(script_file.c_str(), O_RDONLY);
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // The child's own settings are applied first and options.environment last, so a test can set
    // VISUAL, EDITOR or TERMINAL again, or override MORVEL_UI.
    setenv("MORVEL_UI", "script", 1);
    setenv("XDG_CONFIG_HOME", options.configHome.c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    unsetenv("TERMINAL");
    for (const auto& [name, value] : options.environment) {
      if (value == "\x01unset") {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // Status 126 reports a failed chdir and 127 a failed execv, so RunScript sees these as exit
    // codes.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
      _exit(126);
    std::vector<char*> argv{binary.data()};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  ScriptRun run;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A normal exit gives its own status, and a death by signal gives 128 plus the signal number:
  // signal 9 gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The child wrote through descriptors that share these offsets, so both sit at the end;
  // rewinding lets ReadAll start from the first byte.
  lseek(outFd, 0, SEEK_SET);
  lseek(errFd, 0, SEEK_SET);
  run.out = ReadAll(outFd);
  run.err = ReadAll(errFd);
  close(outFd);
  close(errFd);
  unlink(outPattern);
  unlink(errPattern);
  unlink(script_file.c_str());
  return run;
}

}  // namespace testing_support
