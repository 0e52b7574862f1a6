#include "ui/win32/system_dialogs.h"

#include <algorithm>
#include <vector>

#include "framework/window.h"

// The framework names its constants as the system does; the system's headers
// make them macros. Taken here, before those headers come in.
namespace win32ui {
namespace {
constexpr framework::ControlKind kStaticKind = framework::ControlKind::Static;
}  // namespace
}  // namespace win32ui

#include <windows.h>
// The common dialogs need the window types above them.
#include <commdlg.h>

namespace win32ui {

void ShowMessageBox(const framework::Window& window) {
  std::string text;
  for (const auto& control : window.Controls()) {
    if (control->Kind() == kStaticKind)
      text = control->Text();
  }
  ::MessageBoxA(nullptr, text.c_str(), window.Caption().c_str(), MB_OK | MB_SETFOREGROUND);
}

std::optional<std::string> AskOpenFileName(const framework::OpenFileRequest& request) {
  // "description\0pattern\0...\0\0"
  std::string filter;
  std::string defaultExtension = request.defaultExtension;
  if (request.executablesOnly) {
    filter.append("Executable Files (*.exe)").push_back('\0');
    filter.append("*.exe").push_back('\0');
    if (defaultExtension.empty())
      defaultExtension = ".EXE";
  }
  for (const framework::FileFilter& entry : request.filters) {
    if (request.executablesOnly)
      break;
    std::string pattern = entry.pattern;
    pattern.erase(0, pattern.find_first_not_of(' '));
    filter.append(entry.description).push_back('\0');
    filter.append(pattern).push_back('\0');
  }
  filter.push_back('\0');
  // The system wants the extension without its period.
  if (!defaultExtension.empty() && defaultExtension.front() == '.')
    defaultExtension.erase(0, 1);

  std::vector<char> file(32768, '\0');
  request.initialFileName.copy(file.data(),
                               std::min(request.initialFileName.size(), file.size() - 1));
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
  dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  dialog.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameA(&dialog))
    return std::nullopt;
  return std::string(file.data());
}

}  // namespace win32ui
