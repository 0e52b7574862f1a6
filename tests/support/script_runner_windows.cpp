// Script runs on Windows, the twins of script_runner_posix.cpp.
#include <windows.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/script_runner.h"

namespace testing_support {

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields empty text.
std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Removes every '\r' in the text, including one that does not come before a '\n'.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The handle is inheritable so that CreateProcessA, called with inheritance on, can give it to the
// child as a standard handle.
HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Sets variables for the child to inherit and puts the old values back.
class EnvironmentForChild {
 public:
  // Only the first Set of a name records a value, so setting the same name twice still restores
  // the value from before the run. A value that is empty, missing or longer than the buffer is
  // recorded as absent.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      char buffer[32768];
      const DWORD length = ::GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
      saved_[name] = length > 0 && length < sizeof buffer
                         ? std::optional<std::string>(std::string(buffer, length))
                         : std::nullopt;
    }
    ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  }
  // Restores every recorded variable, removing any that was recorded as absent.
  ~EnvironmentForChild() {
    for (const auto& [name, value] : saved_)
      ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  // Maps each name to its value before its first Set; nullopt means the variable is removed on
  // restore.
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

// Settings live in the registry here; configHome only names the scratch folder
// that holds the run's input and output.
ScriptRun RunScript(const std::string& script, const ScriptOptions& options,
                    const std::vector<std::string>& arguments) {
  if (options.configHome.empty())
    throw std::invalid_argument("RunScript needs a configHome");
  // The tick count in milliseconds makes the names: configHome "C:\t" at tick 5000 gives
  // "C:\t\script-5000.in", ".out" and ".err".
  const std::string base = options.configHome + "\\script-" + std::to_string(::GetTickCount());
  const std::string in = base + ".in", out = base + ".out", err = base + ".err";
  {
    // The inner scope closes the stream, so the script is complete on disk before the child's
    // input handle opens it.
    std::ofstream file(in, std::ios::binary);
    file << script;
  }
  HANDLE input = Inheritable(in, GENERIC_READ, OPEN_EXISTING);
  HANDLE output = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE error = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  ScriptRun run;
  {
    // CreateProcessA is given no environment block, so the child inherits this process's
    // variables. The scope ends after the child has exited, and only then are the old values put
    // back.
    EnvironmentForChild environment;
    // Unlike the POSIX run, only MORVEL_UI is set here; VISUAL, EDITOR and TERMINAL keep the
    // values this process has.
    environment.Set("MORVEL_UI", "script");
    for (const auto& [name, value] : options.environment) {
      environment.Set(name,
                      value == "\x01unset" ? std::nullopt : std::optional<std::string>(value));
    }
    std::string binary = options.binary.empty() ? MORVEL_BINARY : options.binary;
    // Only the binary is quoted, so a space in its path stays inside one word. Arguments are
    // joined with single spaces, so an argument containing a space reaches the child as several.
    std::string command = "\"" + binary + "\"";
    for (const std::string& argument : arguments)
      command += " " + argument;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // With this flag the child uses the three handles below, not this process's own standard
    // handles.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process = {};
    // If the process cannot start, exitCode keeps its default of -1 and out and err come from
    // whatever the files hold.
    if (::CreateProcessA(
            binary.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
            options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str(), &startup,
            &process)) {
      ::WaitForSingleObject(process.hProcess, INFINITE);
      DWORD code = 0;
      ::GetExitCodeProcess(process.hProcess, &code);
      run.exitCode = static_cast<int>(code);
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
    }
  }
  // The handles are closed before the files are read and deleted; a handle that failed to open is
  // skipped.
  for (HANDLE handle : {input, output, error}) {
    if (handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(handle);
  }
  // The C runtime writes text lines ending in "\r\n" here; dumps are read as lines.
  run.out = WithoutCarriageReturns(ReadFileText(out));
  run.err = WithoutCarriageReturns(ReadFileText(err));
  for (const std::string& path : {in, out, err})
    ::DeleteFileA(path.c_str());
  return run;
}

}  // namespace testing_support
