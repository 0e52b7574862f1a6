#include "app/find_app.h"

#include "criteria/find_dialog.h"
#include "res/identity.h"

bool CFindApp::InitInstance() {
  Enable3dControls();
  SetRegistryKey(res::kRegistryKey);
  std::string title = res::WindowTitle();
  {
    CFindDialog dialog(title, nullptr);
    dialog.DoModal();
  }
  framework::PostQuitMessage(0);
  // A dialog-based program: false tells the framework there is no message loop to enter.
  return false;
}

bool CFindApp::OnIdle(long count) {
  return CWinApp::OnIdle(count);
}
