// The tree fixture's entries on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/temp_tree.h"

namespace testing_support {

namespace {

// Turns any negative system-call result into an exception, so each step of building the tree
// either succeeds or throws.
void Check(int result) {
  if (result < 0)
    throw std::runtime_error("creating the test tree failed");
}

// Writes all of `contents` to a new file and closes it.
void Fill(int file, std::string_view contents) {
  // The caller passes open's result directly, so a failed open (-1) is caught here.
  Check(file);
  // A single write is made, and a short write counts as failure. The file is closed before the
  // check, so a failure never leaks the descriptor.
  const bool written =
      ::write(file, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  ::close(file);
  Check(written ? 0 : -1);
}

int OpenFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd);
  return fd;
}

// Opens the innermost of `depth` nested `component` directories below `path`.
int OpenDeepDown(const std::string& path, const std::string& component, int depth) {
  // Each level is opened relative to the previous descriptor, and each parent is closed once its
  // child is open. No call ever receives more than one component, so depth is not bounded by
  // PATH_MAX.
  int fd = OpenFolder(path);
  for (int i = 0; i < depth; ++i) {
    int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    Check(next);
    fd = next;
  }
  return fd;
}

// O_EXCL makes opening an existing name fail, which is how File throws on a duplicate.
constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

}  // namespace

void TempTree::Directory(std::string_view relative) const {
  // mkdir fails both on an existing entry and below a missing folder, so both cases throw.
  Check(::mkdir(Path(relative).c_str(), 0755));
}

void TempTree::File(std::string_view relative, std::string_view contents) const {
  Fill(::open(Path(relative).c_str(), kNewFile, 0644), contents);
}

void TempTree::Link(std::string_view relative, std::string_view target) const {
  // The target is stored as given and need not exist or lie inside the tree.
  Check(::symlink(std::string(target).c_str(), Path(relative).c_str()));
}

void TempTree::Fifo(std::string_view relative) const {
  Check(::mkfifo(Path(relative).c_str(), 0644));
}

// Each level is made and entered relative to its parent's descriptor. Only the returned path is
// built as text: relative "top", component "d" and depth 2 give Root()/top/d/d.
std::string TempTree::DeepDirectories(std::string_view relative, const std::string& component,
                                      int depth) const {
  std::string path = Path(relative);
  int fd = OpenFolder(path);
  for (int i = 0; i < depth; ++i) {
    Check(::mkdirat(fd, component.c_str(), 0755));
    int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    Check(next);
    fd = next;
    path += "/" + component;
  }
  ::close(fd);
  return path;
}

void TempTree::FileDeepDown(std::string_view relative, const std::string& component, int depth,
                            const std::string& name, std::string_view contents) const {
  const int fd = OpenDeepDown(Path(relative), component, depth);
  // The file is opened before the folder descriptor is closed; Fill checks whether the open
  // succeeded.
  const int file = ::openat(fd, name.c_str(), kNewFile, 0644);
  ::close(fd);
  Fill(file, contents);
}

}  // namespace testing_support
