#pragma once

// Opening paths on POSIX systems, for the platform's own implementations only.

#include <string_view>

namespace platform::posix {

// Opens path as the system resolves it, symbolic links followed, also when it
// is longer than one system call takes. Returns the descriptor, or -1 with
// errno set.
int OpenFollowing(std::string_view path, int flags);

// Opens below, a path relative to the open directory `directory`, without
// following a symbolic link in any component; the last component alone is
// followed when followLast is set. An empty path opens directory itself.
// Empty and "." components are passed over; ".." is refused. Returns the
// descriptor, or -1 with errno set.
int OpenBelow(int directory, std::string_view below, int flags, bool followLast);

}  // namespace platform::posix
