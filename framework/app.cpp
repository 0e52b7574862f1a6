/*
 * Keeps the application object and the process-wide exit state in file-level variables, and runs
 * the start-up sequence around them. Each constructor registers its object as the one AfxGetApp
 * returns. PostQuitMessage sets the code that ExitInstance returns by default, and RequestEnd
 * records only the first status it is given. The profile functions read and write the settings
 * store opened by SetRegistryKey, and give defaults or false before that call or after
 * CloseProfile.
 */
#include "framework/app.h"

#include <cstdio>

#include "framework/backend.h"
#include "platform/process/process.h"
#include "platform/session/termination.h"
#include "platform/settings/settings_store.h"

namespace framework {

namespace {
CWinApp* theApplication = nullptr;
int quitCode = 0;
bool endRequested = false;
int endStatus = 0;
}  // namespace

CWinApp::CWinApp(const char* appName) {
  if (appName)
    appName_ = appName;
  theApplication = this;
}

CWinApp::~CWinApp() {
  if (theApplication == this)
    theApplication = nullptr;
}

bool CWinApp::InitInstance() {
  return false;
}

bool CWinApp::OnIdle(long /*count*/) {
  return false;
}

int CWinApp::ExitInstance() {
  // Returns the code last given to PostQuitMessage, or 0 if it was never called.
  return quitCode;
}

bool CWinApp::Enable3dControls() {
  Backend* backend = CurrentBackend();
  return backend && backend->Enable3dControls();
}

void CWinApp::SetRegistryKey(std::string_view registryKey) {
  // The name held at this call is built in, so a later SetAppName leaves the path as it is; for
  // example, key Vendor with name tool gives Software\Vendor\tool, and SectionPath then appends a
  // backslash and the section.
  profileKeyPath_ = "Software\\" + std::string(registryKey) + "\\" + appName_;
  store_ = std::make_unique<platform::SettingsStore>(
      platform::SettingsStore::DefaultDatabasePath(registryKey));
}

std::string CWinApp::SectionPath(std::string_view section) const {
  return profileKeyPath_ + "\\" + std::string(section);
}

std::string CWinApp::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view defaultValue) {
  if (store_) {
    if (auto value = store_->ReadString(SectionPath(section), entry))
      return *value;
  }
  return std::string(defaultValue);
}

int CWinApp::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) {
  if (store_) {
    if (auto value = store_->ReadInt(SectionPath(section), entry))
      return *value;
  }
  return defaultValue;
}

bool CWinApp::WriteProfileString(std::string_view section, std::string_view entry,
                                 std::string_view value) {
  return store_ && store_->WriteString(SectionPath(section), entry, value);
}

bool CWinApp::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
  return store_ && store_->WriteInt(SectionPath(section), entry, value);
}

void CWinApp::CloseProfile() {
  store_.reset();
}

CWinApp* AfxGetApp() {
  return theApplication;
}

void PostQuitMessage(int exitCode) {
  quitCode = exitCode;
}

void RequestEnd(int exitStatus) {
  if (!endRequested) {
    endRequested = true;
    endStatus = exitStatus;
  }
}

bool EndRequested() {
  // A caught termination signal ends the loops while endRequested stays false, so RunApplication
  // then keeps the status from ExitInstance.
  return endRequested || platform::CaughtTerminationSignal() != 0;
}

int RunApplication(Backend& backend) {
  SetCurrentBackend(&backend);
  int status = 0;
  if (CWinApp* app = AfxGetApp()) {
    std::string name = platform::ApplicationNameFromPath(platform::ExecutablePath());
    // The name given to the constructor is replaced only when a name could be derived from the
    // executable's path.
    if (!name.empty())
      app->SetAppName(name);
    if (app->InitInstance()) {
      // A dialog-based program does all its work in InitInstance; a true
      // result would enter a message loop that this framework does not have.
    }
    status = app->ExitInstance();
    // Before the process ends, and before a caught signal ends it: closing
    // puts every value into the settings file itself.
    app->CloseProfile();
    // A RequestEnd status takes the place of whatever ExitInstance returned.
    if (endRequested)
      status = endStatus;
  } else {
    std::fputs("morvel: no application object\n", stderr);
    status = 1;
  }
  // Cleared so that models used after this returns run with no backend.
  SetCurrentBackend(nullptr);
  return status;
}

}  // namespace framework
