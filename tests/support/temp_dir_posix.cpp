// Scratch folders on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace testing_support {

namespace {

// Removes through directory descriptors, so neither depth nor path length matters, and makes
// each folder writable first, since a test may have locked one.
void RemoveAt(int parent, const char* name) {
  struct stat status;
  if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
    return;
  if (!S_ISDIR(status.st_mode)) {
    ::unlinkat(parent, name, 0);
    return;
  }
  ::fchmodat(parent, name, 0700, 0);
  int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return;
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view child = entry->d_name;
    if (child != "." && child != "..")
      RemoveAt(::dirfd(folder), entry->d_name);
  }
  ::closedir(folder);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

TempDir::TempDir(const std::string& name) {
  std::string pattern = "/tmp/" + name + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  RemoveAt(AT_FDCWD, path_.c_str());
}

std::string TempDir::operator/(const std::string& relative) const {
  return path_ + "/" + relative;
}

}  // namespace testing_support
