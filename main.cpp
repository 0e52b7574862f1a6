// Picks the presentation backend and hands over to the framework's start-up.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "framework/app.h"
#include "platform/process/process.h"
#include "platform/session/session.h"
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

#if MORVEL_HAVE_QT
// The desktop backend's entry point from its module next to the executable,
// or null after one line on standard error saying why it cannot be loaded.
QtModuleEntry LoadQtModule() {
  std::string path = platform::ExecutablePath();
  path.erase(path.rfind('/') + 1);
  path += kQtModuleFile;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? dlsym(module, kQtModuleEntry) : nullptr;
  if (!entry) {
    const char* why = dlerror();
    std::string reason = why ? why : path;
    // One line, whatever the loader said.
    for (char& c : reason) {
      if (c == '\n' || c == '\r')
        c = ' ';
    }
    std::fprintf(stderr, "morvel: the desktop interface cannot be loaded: %s\n", reason.c_str());
    return nullptr;
  }
  return reinterpret_cast<QtModuleEntry>(entry);
}
#endif

}  // namespace

int main(int argc, char** argv) {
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

  if (choice == "qt") {
#if MORVEL_HAVE_QT
    if (QtModuleEntry create = LoadQtModule()) {
      std::unique_ptr<framework::Backend> backend(create(&argc, argv));
      if (!backend)
        return 1;
      return framework::RunApplication(*backend);
    }
#else
    std::fputs("morvel: this build has no desktop interface\n", stderr);
#endif
    // Chosen for the display alone: the terminal serves when there is one.
    if ((forced && *forced) || !HasTerminal())
      return 1;
    choice = "terminal";
  }
  if (choice == "script") {
    headless::ScriptBackend backend(std::cin, std::cout, std::cerr);
    return framework::RunApplication(backend);
  }
  if (choice == "terminal") {
#if MORVEL_HAVE_TERMINAL
    auto backend = terminal::TerminalBackend::Create();
    if (!backend)
      return 1;
    return framework::RunApplication(*backend);
#else
    return Fail("this build has no terminal interface");
#endif
  }
  if (choice == "win32") {
#if MORVEL_HAVE_WIN32
    win32ui::Win32Backend backend;
    return framework::RunApplication(backend);
#else
    return Fail("this build has no Windows interface");
#endif
  }
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "morvel: MORVEL_UI must be qt, terminal, script or win32, not \"%s\"\n",
               choice.c_str());
  return 1;
}
