// Picks the presentation backend and hands over to the framework's start-up.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/backend.h"
#include "platform/process/process.h"
#include "platform/session/session.h"
#include "platform/session/termination.h"
#include "platform/text/visible_text.h"
#include "res/identity.h"
#include "ui/headless/script_backend.h"
#if MORVEL_HAVE_TERMINAL
#include "ui/terminal/terminal_backend.h"
#endif
#if MORVEL_HAVE_QT
#include <dlfcn.h>

#include "ui/qt/qt_module.h"
#endif
#if MORVEL_HAVE_WIN32
#include "ui/win32/win32_backend.h"
#endif

namespace {

int Fail(const char* message) {
  std::fprintf(stderr, "morvel: %s\n", message);
  return 1;
}

[[maybe_unused]] bool HasTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

#if !MORVEL_HAVE_WIN32
constexpr const char* kUsage = "Usage: morvel [--help | --version]\n";

// Writes a whole answer to standard output; a write that fails is said on standard error.
int Answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) == EOF) {
    std::fputs("morvel: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// Morvel takes no arguments beyond the two every installed tool answers. Returns the exit
// status once the command line has been answered, or -1 when the program should start.
int AnswerCommandLine(int argc, char** argv) {
  if (argc <= 1)
    return -1;
  std::string_view argument = argv[1];
  if (argc == 2 && argument == "--version")
    return Answer(std::string(res::kProductName) + " " + res::VersionText() + "\n");
  if (argc == 2 && argument == "--help") {
    return Answer(std::string(kUsage) +
                  "Finds files by name and content, and browses the lines that match.\n"
                  "Opens a desktop window when a display is present, else works in the terminal;\n"
                  "MORVEL_UI=qt, terminal or script chooses. See morvel(1).\n"
                  "\n"
                  "  --help     show this help and exit\n"
                  "  --version  show the version and exit\n");
  }
  std::fputs(kUsage, stderr);
  return 2;
}
#endif

#if MORVEL_HAVE_QT
// Where the desktop module may be: beside the executable in a build tree, and once installed in
// the private library folder at the same place relative to the executable, so that the program
// works from any prefix and from an unpacked copy.
// Empty when the program's own path is unknown: a module is never looked for in the current
// folder or on the library path.
std::string QtModulePath(const std::string& folder) {
  std::string directory = platform::ExecutablePath();
  std::size_t slash = directory.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  directory.erase(slash + 1);
  return directory + folder + kQtModuleFile;
}

// The desktop backend's entry point, or null after one line on standard error saying why it
// cannot be loaded.
QtModuleEntry LoadQtModule() {
  std::string path = QtModulePath("");
  if (path.empty()) {
    std::fputs(
        "morvel: the desktop interface cannot be loaded: the program's own path is unknown\n",
        stderr);
    return nullptr;
  }
  if (::access(path.c_str(), F_OK) != 0)
    path = QtModulePath(MORVEL_QT_MODULE_DIR "/");
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? dlsym(module, kQtModuleEntry) : nullptr;
  if (!entry) {
    const char* why = dlerror();
    // One line, whatever the loader said or the path holds.
    std::fprintf(stderr, "morvel: the desktop interface cannot be loaded: %s\n",
                 platform::ToVisibleText(why ? why : path, false).c_str());
    return nullptr;
  }
  return reinterpret_cast<QtModuleEntry>(entry);
}
#endif

// Makes the backend chosen (qt, terminal, script or win32); null after one line on standard error
// saying why it cannot be had. `forced` when the user chose it with MORVEL_UI.
std::unique_ptr<framework::Backend> CreateBackend(const std::string& choice, bool forced) {
  if (choice == "qt") {
#if MORVEL_HAVE_QT
    if (QtModuleEntry create = LoadQtModule()) {
      // Qt sees no argument of the user's, since the program takes none; it keeps these for
      // as long as it runs.
      static char name[] = "morvel";
      static char* qtArgv[] = {name, nullptr};
      static int qtArgc = 1;
      return std::unique_ptr<framework::Backend>(create(&qtArgc, qtArgv));
    }
#else
    std::fputs("morvel: this build has no desktop interface\n", stderr);
#endif
    // Chosen for the display alone: the terminal serves when there is one.
    if (forced || !HasTerminal())
      return nullptr;
    return CreateBackend("terminal", forced);
  }
  if (choice == "script")
    return std::make_unique<headless::ScriptBackend>(platform::InterruptibleStandardInput(),
                                                     std::cout, std::cerr);
  if (choice == "terminal") {
#if MORVEL_HAVE_TERMINAL
    return terminal::CreateTerminalBackend();
#else
    Fail("this build has no terminal interface");
    return nullptr;
#endif
  }
  if (choice == "win32") {
#if MORVEL_HAVE_WIN32
    return win32ui::CreateWin32Backend();
#else
    Fail("this build has no Windows interface");
    return nullptr;
#endif
  }
  std::fprintf(stderr, "morvel: MORVEL_UI must be qt, terminal, script or win32, not \"%s\"\n",
               platform::ToVisibleText(choice, false).c_str());
  return nullptr;
}

}  // namespace

// Runs the chosen front end and returns the exit status.
int RunFrontEnd(int argc, char** argv) {
#if MORVEL_HAVE_WIN32
  // The Windows program takes no arguments and reads none.
  (void)argc;
  (void)argv;
#else
  if (int status = AnswerCommandLine(argc, argv); status >= 0)
    return status;
#endif
  const char* forced = std::getenv("MORVEL_UI");
  std::string choice = forced ? forced : "";
  if (choice.empty()) {
#if MORVEL_HAVE_WIN32
    choice = "win32";
#else
    if (platform::DisplayPresent()) {
      choice = "qt";
    } else if (HasTerminal()) {
      choice = "terminal";
    } else {
      return Fail(
          "no display and no terminal to show windows on (set MORVEL_UI=script to drive it from "
          "standard input)");
    }
#endif
  }
  std::unique_ptr<framework::Backend> backend = CreateBackend(choice, forced && *forced);
  if (!backend)
    return 1;
  return framework::RunApplication(*backend);
}

int main(int argc, char** argv) {
  // Before any front end, so the terminal's own handlers leave these signals
  // to us. A caught signal ends the windows as Cancel would; once the front
  // end has closed the settings and given the terminal back, the process
  // ends by that signal.
  platform::CatchTerminationSignals();
  const int status = RunFrontEnd(argc, argv);
  platform::EndByCaughtSignal();
  return status;
}
