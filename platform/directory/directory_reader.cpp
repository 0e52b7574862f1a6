/*
 * Lists a directory's entries by reading raw records with getdents64 into one 64 KiB buffer and
 * handing them out one at a time, skipping "." and "..". Either Open form closes whatever was open
 * first; the path form follows symbolic links only within its first followLength characters, then
 * opens the rest below that. Next yields each name as a view into the buffer, so a name stays
 * valid only until a later Next refills it. KindOf uses the open descriptor to settle types the
 * listing left unknown, and to see where a symbolic link leads.
 */
#include "platform/directory/directory_reader.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "platform/files/path_open.h"
#include "platform/files/start_directory.h"

namespace platform {
namespace {

// Large enough that most directories are listed in one system call.
constexpr std::size_t kBufferSize = 64 * 1024;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

// Sockets, FIFOs, devices and regular files all count as non-directories here.
ListedType FromDirentType(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return ListedType::kDirectory;
    case DT_LNK:
      return ListedType::kSymbolicLink;
    case DT_UNKNOWN:
      return ListedType::kUnknown;
    default:
      return ListedType::kNonDirectory;
  }
}

}  // namespace

// The buffer is allocated once and reused by every Open on this reader.
DirectoryReader::DirectoryReader() : buffer_(new unsigned char[kBufferSize]) {}

DirectoryReader::~DirectoryReader() {
  Close();
}

bool DirectoryReader::Open(const StartDirectory& start, std::string_view below) {
  Close();
  fd_ = posix::OpenBelow(static_cast<int>(start.handle_), below, kDirectoryFlags, false);
  return fd_ >= 0;
}

bool DirectoryReader::Open(const std::string& path, std::size_t followLength) {
  Close();
  if (path.empty()) {
    return false;
  }
  if (followLength >= path.size()) {
    fd_ = posix::OpenFollowing(path, kDirectoryFlags);
    return fd_ >= 0;
  }
  // A component that runs past followLength is not followed: the part to
  // follow ends at the separator before it.
  std::size_t cut = followLength;
  // With path "/a/b/c" and followLength 3, path[3] is 'b', so cut moves back to 2: "/a" is
  // followed and "/b/c" is opened below it.
  if (path[cut] != '/') {
    cut = cut == 0 ? std::string::npos : path.rfind('/', cut - 1);
  }
  std::string followed;
  // No separator before the cut, so nothing is followed and the path is opened from the current
  // directory.
  if (cut == std::string::npos) {
    followed = ".";
    cut = 0;
  } else {
    followed = cut == 0 ? std::string("/") : path.substr(0, cut);
  }
  const StartDirectory start(followed);
  return Open(start, std::string_view(path).substr(cut));
}

void DirectoryReader::Close() {
  if (fd_ >= 0) {
    close(fd_);
  }
  // Resetting the buffer state keeps a reopened reader from handing out records of the directory
  // read before.
  fd_ = -1;
  filled_ = 0;
  offset_ = 0;
  exhausted_ = false;
}

bool DirectoryReader::Fill() {
  if (exhausted_ || fd_ < 0) {
    return false;
  }
  ssize_t got;
  do {
    got = getdents64(fd_, buffer_.get(), kBufferSize);
  } while (got < 0 && errno == EINTR);
  // Zero means the end and a negative count an error; both end the listing, and exhausted_ keeps
  // later calls from asking again.
  if (got <= 0) {
    exhausted_ = true;
    return false;
  }
  filled_ = static_cast<std::size_t>(got);
  offset_ = 0;
  return true;
}

bool DirectoryReader::Next(DirectoryEntry& entry) {
  for (;;) {
    if (offset_ >= filled_ && !Fill()) {
      return false;
    }
    const unsigned char* record = buffer_.get() + offset_;
    unsigned short recordLength;
    std::memcpy(&recordLength, record + offsetof(struct dirent64, d_reclen), sizeof recordLength);
    if (recordLength == 0) {  // never from a sound kernel; do not spin on it
      exhausted_ = true;
      filled_ = 0;
      return false;
    }
    offset_ += recordLength;
    const char* name = reinterpret_cast<const char*>(record + offsetof(struct dirent64, d_name));
    // strnlen is bounded by the record, so a name without a terminator is not read past its
    // record.
    std::size_t nameLength = strnlen(name, recordLength - offsetof(struct dirent64, d_name));
    if (name[0] == '.' && (nameLength == 1 || (nameLength == 2 && name[1] == '.'))) {
      continue;
    }
    entry.name = std::string_view(name, nameLength);
    entry.type = FromDirentType(record[offsetof(struct dirent64, d_type)]);
    return true;
  }
}

EntryKind DirectoryReader::KindOf(const DirectoryEntry& entry) const {
  ListedType type = entry.type;
  struct stat status;
  if (type == ListedType::kUnknown) {
    if (fstatat(fd_, entry.name.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return EntryKind::kNeither;
    }
    if (S_ISDIR(status.st_mode)) {
      return EntryKind::kDirectory;
    }
    type = S_ISLNK(status.st_mode) ? ListedType::kSymbolicLink : ListedType::kNonDirectory;
  }
  switch (type) {
    case ListedType::kDirectory:
      return EntryKind::kDirectory;
    case ListedType::kSymbolicLink:
      // A link whose target cannot be reached (dangling, looping, no permission) is
      // still a name in this directory that is not a directory.
      if (fstatat(fd_, entry.name.data(), &status, 0) == 0 && S_ISDIR(status.st_mode)) {
        // A link that leads to a directory counts as neither a file nor a directory.
        return EntryKind::kNeither;
      }
      return EntryKind::kFile;
    default:
      return EntryKind::kFile;
  }
}

}  // namespace platform
