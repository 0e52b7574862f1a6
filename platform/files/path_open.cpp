#include "platform/files/path_open.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#if defined(SYS_openat2) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define MORVEL_HAVE_OPENAT2 1
#endif

namespace platform::posix {
namespace {

// Directories on the way are opened only to be passed through.
#ifdef O_PATH
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kPassFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A path short enough for one system call, with its terminating zero, copied
// without allocating.
class CPath {
 public:
  explicit CPath(std::string_view path) {
    std::memcpy(bytes_, path.data(), path.size());
    bytes_[path.size()] = '\0';
  }
  const char* Get() const { return bytes_; }

 private:
  char bytes_[PATH_MAX];
};

class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(-1); }
  void Reset(int descriptor) {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    descriptor_ = descriptor;
  }

 private:
  int descriptor_ = -1;
};

int OpenAt(int directory, std::string_view path, int flags) {
  const CPath name(path);
  int descriptor;
  do {
    descriptor = openat(directory, name.Get(), flags);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

std::string_view SkipSeparators(std::string_view path) {
  while (!path.empty() && path.front() == '/') {
    path.remove_prefix(1);
  }
  return path;
}

// The next component of path from pos on that names something: empty and "."
// components are passed over. Empty when there is none.
std::string_view NextComponent(std::string_view path, std::size_t& pos) {
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view component = path.substr(pos, end - pos);
    pos = end;
    if (!component.empty() && component != ".") {
      return component;
    }
    ++pos;
  }
  return {};
}

bool HasParentComponent(std::string_view path) {
  for (std::size_t at = path.find(".."); at != std::string_view::npos;
       at = path.find("..", at + 1)) {
    if ((at == 0 || path[at - 1] == '/') && (at + 2 == path.size() || path[at + 2] == '/')) {
      return true;
    }
  }
  return false;
}

// One openat per component, none of them followed unless followLast allows it
// for the last.
int OpenByComponents(int directory, std::string_view path, int flags, bool followLast) {
  std::size_t pos = 0;
  std::string_view component = NextComponent(path, pos);
  if (component.empty()) {
    return OpenAt(directory, ".", flags);
  }
  Descriptor passed;
  int current = directory;
  for (;;) {
    const std::string_view following = NextComponent(path, pos);
    if (following.empty()) {
      return OpenAt(current, component, flags | (followLast ? 0 : O_NOFOLLOW));
    }
    const int next = OpenAt(current, component, kPassFlags | O_NOFOLLOW);
    passed.Reset(next);
    if (next < 0) {
      return -1;
    }
    current = next;
    component = following;
  }
}

#ifdef MORVEL_HAVE_OPENAT2
// Cleared once the kernel turns out not to know openat2.
std::atomic<bool> openat2Known{true};

int OpenNoLinks(int directory, std::string_view path, int flags) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  const CPath name(path);
  long descriptor;
  do {
    descriptor = syscall(SYS_openat2, directory, name.Get(), &how, sizeof how);
  } while (descriptor < 0 && errno == EINTR);
  return static_cast<int>(descriptor);
}
#endif

// Opens a path short enough for one system call.
int OpenShort(int directory, std::string_view path, int flags, bool followLast) {
#ifdef MORVEL_HAVE_OPENAT2
  if (openat2Known.load(std::memory_order_relaxed) && !path.empty()) {
    const int descriptor = OpenNoLinks(directory, path, flags);
    if (descriptor >= 0) {
      return descriptor;
    }
    if (errno == ENOSYS) {
      openat2Known.store(false, std::memory_order_relaxed);
    } else if (errno == ELOOP && followLast) {
      // Some component is a link: open the directory that holds the last one
      // without links, then follow the last alone.
      const std::size_t slash = path.rfind('/');
      const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
      if (last.empty() || last == ".") {
        return -1;
      }
      if (slash == std::string_view::npos) {
        return OpenAt(directory, last, flags);
      }
      const int parent = OpenNoLinks(directory, path.substr(0, slash), kPassFlags);
      if (parent < 0) {
        return -1;
      }
      const int descriptor2 = OpenAt(parent, last, flags);
      const int saved = errno;
      close(parent);
      errno = saved;
      return descriptor2;
    } else if (errno != EPERM) {
      return -1;  // EPERM may be a filter refusing the call: try it the old way
    }
  }
#endif
  return OpenByComponents(directory, path, flags, followLast);
}

}  // namespace

int OpenFollowing(std::string_view path, int flags) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  Descriptor passed;
  int directory = AT_FDCWD;
  while (path.size() >= PATH_MAX) {
    const std::size_t cut = path.rfind('/', PATH_MAX - 1);
    if (cut == std::string_view::npos || cut == 0) {
      errno = ENAMETOOLONG;  // no name is that long
      return -1;
    }
    const int next = OpenAt(directory, path.substr(0, cut), kPassFlags);
    passed.Reset(next);
    if (next < 0) {
      return -1;
    }
    directory = next;
    path = SkipSeparators(path.substr(cut));
  }
  return OpenAt(directory, path.empty() ? std::string_view(".") : path, flags);
}

int OpenBelow(int directory, std::string_view below, int flags, bool followLast) {
  if (HasParentComponent(below)) {
    errno = EACCES;
    return -1;
  }
  Descriptor passed;
  below = SkipSeparators(below);
  while (below.size() >= PATH_MAX) {
    const std::size_t cut = below.rfind('/', PATH_MAX - 1);
    if (cut == std::string_view::npos) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int next = OpenShort(directory, below.substr(0, cut), kPassFlags, false);
    passed.Reset(next);
    if (next < 0) {
      return -1;
    }
    directory = next;
    below = SkipSeparators(below.substr(cut));
  }
  return OpenShort(directory, below, flags, followLast);
}

}  // namespace platform::posix
