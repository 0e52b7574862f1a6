#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class SettingsStore;
}

namespace framework {

class Backend;

// The application object. Exactly one exists; the framework's start-up
// (RunApplication) names it after the executable and calls InitInstance.
class CWinApp {
 public:
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual bool InitInstance();
  virtual bool OnIdle(long count);
  virtual int ExitInstance();

  // Asks the backend for the three-dimensional control look; false where
  // controls have one look only.
  bool Enable3dControls();
  // From here on the profile functions use the settings store under
  // Software\<registryKey>\<application name>.
  void SetRegistryKey(std::string_view registryKey);

  std::string GetProfileString(std::string_view section, std::string_view entry,
                               std::string_view defaultValue = {});
  int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue);
  bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
  bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
  // Closes the settings store, which puts every value into its file; the
  // profile functions give defaults and write nothing after that.
  void CloseProfile();

  // The application name: the executable's file name without directory and extension.
  const std::string& AppName() const { return appName_; }
  void SetAppName(std::string appName) { appName_ = std::move(appName); }

 private:
  std::string SectionPath(std::string_view section) const;

  std::string appName_;
  // The key path that profile sections live under, empty before SetRegistryKey.
  std::string profileKeyPath_;
  std::unique_ptr<platform::SettingsStore> store_;
};

CWinApp* AfxGetApp();

// Ends the application's loops with an exit code; the framework's start-up returns it.
void PostQuitMessage(int exitCode);

// Ends every running modal loop, and every one entered later, as Cancel would:
// a dialog runs its cancel handling, an open-file dialog is cancelled, a message
// box closes. Nothing is saved that Cancel would not save. RunApplication then
// returns `exitStatus`. For failures of the surroundings that leave the program
// nothing to do (its output is lost).
void RequestEnd(int exitStatus);
// Whether the loops are to end: RequestEnd was called, or a termination signal
// (platform/session/termination.h) was caught. Backends test it in their loops.
bool EndRequested();

// The framework's start-up: installs the backend, names the application
// after the executable (/proc/self/exe), runs InitInstance, closes the settings
// store and returns the process's exit status.
int RunApplication(Backend& backend);

}  // namespace framework
