/*
 * Holds the POSIX start directory as a descriptor in handle_, closed on destruction and before a
 * move assignment overwrites it; a moved-from object holds kNoHandle and closes nothing.
 */
#include "platform/files/start_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/files/path_open.h"

namespace platform {

StartDirectory::StartDirectory(const std::string& path) {
  if (path.empty()) {
    return;
  }
#ifdef O_PATH
  // O_PATH yields a descriptor that only names the directory, enough to open below it; O_DIRECTORY
  // makes any non-directory fail.
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  const int descriptor = posix::OpenFollowing(path, kFlags);
  if (descriptor >= 0) {
    handle_ = descriptor;
  }
}

StartDirectory::~StartDirectory() {
  if (handle_ != kNoHandle) {
    close(static_cast<int>(handle_));
  }
}

StartDirectory::StartDirectory(StartDirectory&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

StartDirectory& StartDirectory::operator=(StartDirectory&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) {
      close(static_cast<int>(handle_));
    }
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

}  // namespace platform
