#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A start directory held open, for opening what lies below it.
//
// The start directory itself is reached as the user named it, symbolic links
// included. Below it no symbolic link is followed on the way to anything:
// every directory between the start directory and what is opened must be a
// real directory at the moment it is passed, so a folder swapped for a link
// while a search runs never leads outside the tree. Only the last component of
// a file may be a link (a link to a file is a file). Paths of any length are
// opened, however far past the system's limit for one call they reach.
class StartDirectory {
 public:
  StartDirectory() = default;
  // Opens path; IsOpen() tells whether that worked. An empty path opens nothing.
  explicit StartDirectory(const std::string& path);
  ~StartDirectory();

  StartDirectory(StartDirectory&& other) noexcept;
  StartDirectory& operator=(StartDirectory&& other) noexcept;
  StartDirectory(const StartDirectory&) = delete;
  StartDirectory& operator=(const StartDirectory&) = delete;

  bool IsOpen() const { return handle_ != kNoHandle; }

 private:
  friend class DirectoryReader;
  friend class RegularFile;

  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
  // The path as named, where the system opens what lies below by path (Windows).
  std::string path_;
};

}  // namespace platform
