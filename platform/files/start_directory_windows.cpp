#include <windows.h>

#include <utility>

#include "platform/files/start_directory.h"

namespace platform {

// The directory is held open without denying anything to others, so it cannot
// be removed while a search runs from it; what lies below is opened by path.
// Walks never enter a junction or other reparse point.
StartDirectory::StartDirectory(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return;
  }
  // "c:" names the drive's root here, as a search over "c:\" does.
  std::string named = path.size() == 2 && path[1] == ':' ? path + '\\' : path;
  HANDLE handle =
      ::CreateFileA(named.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  path_ = path;
}

StartDirectory::~StartDirectory() {
  if (handle_ != kNoHandle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  }
}

StartDirectory::StartDirectory(StartDirectory&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

StartDirectory& StartDirectory::operator=(StartDirectory&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) {
      ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

}  // namespace platform
