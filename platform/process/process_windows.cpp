#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/process/process.h"
#include "platform/text/ascii_case.h"

namespace platform {
namespace {

// One argument as the C run-time's command-line parser reads it back: quoted
// when it is empty or holds a blank or a quote; inside quotes a run of
// backslashes is doubled before a quote and before the closing quote, and
// stands as it is elsewhere.
void AppendQuoted(std::string& line, std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line;
  AppendQuoted(line, program);
  for (const std::string& arg : args) {
    line += ' ';
    AppendQuoted(line, arg);
  }
  return line;
}

bool HasZeroByte(const std::string& program, const std::vector<std::string>& args) {
  if (program.find('\0') != std::string::npos)
    return true;
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos)
      return true;
  }
  return false;
}

// A batch file runs through cmd.exe, whatever the application name says.
bool IsBatchFile(std::string_view program) {
  if (program.size() < 4)
    return false;
  std::string_view extension = program.substr(program.size() - 4);
  return EqualIgnoringAsciiCase(extension, ".bat") || EqualIgnoringAsciiCase(extension, ".cmd");
}

// What cmd.exe cannot carry inside quotes: "%" is expanded there, a quote ends
// the quoting, a line break ends the command.
bool CmdCannotCarry(std::string_view text) {
  return text.find_first_of("%\"\r\n") != std::string_view::npos;
}

// The command line that has cmd.exe run a batch file with these arguments and
// nothing else: no AutoRun commands (/d), no delayed expansion, so "!" is a
// character (/v:OFF); the program and every argument quoted, so "&", "|", "<",
// ">", "^" and blanks are characters too. A backslash run before a closing
// quote is doubled, as programs the batch file hands "%*" to expect. Nothing
// when an argument holds what cmd.exe cannot carry.
std::optional<std::string> BatchCommandLine(const std::string& program,
                                            const std::vector<std::string>& args) {
  if (CmdCannotCarry(program) || program.back() == '\\')
    return std::nullopt;
  std::string line = "cmd.exe /d /e:ON /v:OFF /c \"\"" + program + "\"";
  for (const std::string& arg : args) {
    if (CmdCannotCarry(arg))
      return std::nullopt;
    std::size_t trailing = arg.size() - std::min(arg.size(), arg.find_last_not_of('\\') + 1);
    line += " \"" + arg;
    line.append(trailing, '\\');
    line += '"';
  }
  line += '"';
  return line;
}

std::string CommandInterpreter() {
  std::string directory(MAX_PATH, '\0');
  UINT length = ::GetSystemDirectoryA(directory.data(), static_cast<UINT>(directory.size()));
  if (length == 0 || length >= directory.size())
    return std::string();
  directory.resize(length);
  return directory + "\\cmd.exe";
}

// Why CreateProcessA failed, in a few words.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "not found";
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_BAD_EXE_FORMAT:
      return "not a program";
    default:
      break;
  }
  char* message = nullptr;
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = length > 0 && message ? std::string(message, length) : std::string();
  ::LocalFree(message);
  // One line: the system's text ends with ".\r\n".
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : text;
}

// CreateProcessA with the program as application name, so exactly that file
// runs (no search along PATH), default start-up information and the given
// flags. A batch file runs through the system's cmd.exe, named the same way.
StartResult CreateProgram(const std::string& program, const std::vector<std::string>& args,
                          DWORD flags, PROCESS_INFORMATION& process) {
  if (program.empty() || HasZeroByte(program, args))
    return StartResult{false, "not found"};
  std::string application = program;
  std::string line;
  if (IsBatchFile(program)) {
    std::optional<std::string> batchLine = BatchCommandLine(program, args);
    if (!batchLine)
      return StartResult{false, "a batch file cannot take %, \" or a line break"};
    application = CommandInterpreter();
    line = *batchLine;
  } else {
    line = CommandLine(program, args);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  process = {};
  if (::CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                       nullptr, &startup, &process) == 0)
    return StartResult{false, ErrorText(::GetLastError())};
  return StartResult{true, {}};
}

StartResult StartAndLetGo(const std::string& program, const std::vector<std::string>& args,
                          DWORD flags) {
  PROCESS_INFORMATION process;
  StartResult result = CreateProgram(program, args, flags, process);
  if (result) {
    // Nothing waits for the program; its handles are of no further use.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  return result;
}

}  // namespace

std::string ExecutablePath() {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return std::string();
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Absolute here: a drive ("c:..."), or a path from the root or a share; a
// leading "/" (the same separator to the system) goes as "\", which no program
// reads as an option.
std::string SafePathArgument(const std::string& path) {
  if (path.empty() || (path.size() >= 2 && path[1] == ':') || path.front() == '\\') {
    return path;
  }
  if (path.front() == '/') {
    return '\\' + path.substr(1);
  }
  return ".\\" + path;
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

// The system resolves the program itself: a name without a directory is looked
// for in the current directory only.
std::optional<std::string> ResolveProgram(std::string_view program) {
  if (program.empty() || program.find('\0') != std::string_view::npos)
    return std::nullopt;
  return std::string(program);
}

std::string WhyNotRunnable(std::string_view /*program*/) {
  return "not found";
}

StartResult LaunchDetached(const std::string& program, const std::vector<std::string>& args) {
  return StartAndLetGo(program, args, DETACHED_PROCESS);
}

StartResult LaunchInTerminal(const std::string& program, const std::vector<std::string>& args) {
  return StartAndLetGo(program, args, CREATE_NEW_CONSOLE);
}

struct ForegroundProgram::Running {
  HANDLE process = nullptr;
};

ForegroundProgram::ForegroundProgram(const std::string& program,
                                     const std::vector<std::string>& args)
    : running_(std::make_unique<Running>()) {
  PROCESS_INFORMATION process;
  start_ = CreateProgram(program, args, 0, process);
  if (start_) {
    ::CloseHandle(process.hThread);
    running_->process = process.hProcess;
  }
}

ForegroundProgram::~ForegroundProgram() {
  Wait(-1);
}

bool ForegroundProgram::Wait(int timeoutMs) {
  HANDLE process = running_->process;
  if (!process)
    return true;
  DWORD bound = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (::WaitForSingleObject(process, bound) == WAIT_TIMEOUT)
    return false;
  DWORD status = 0;
  if (::GetExitCodeProcess(process, &status) != 0)
    exitStatus_ = static_cast<int>(status);
  ::CloseHandle(process);
  running_->process = nullptr;
  return true;
}

}  // namespace platform
