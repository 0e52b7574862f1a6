#pragma once

#include <string>
#include <string_view>

#include "platform/files/regular_file.h"
#include "platform/files/start_directory.h"

namespace engine {

// The start directory of one search, held open from the start of the search
// to the end of its results: the walkers list what lies below it, and every
// file the search or the browsing reads is opened from it.
//
// The folder itself is reached as the user named it, links included. Below it
// no symbolic link is followed on the way to anything, at walk, scan, expand
// or widen time, so a folder swapped for a link never leads outside the tree;
// only a file's own name may be a link to a file.
class StartFolder {
 public:
  // No folder: every file is opened as named.
  StartFolder() = default;
  // Opens directory as named; IsOpen() tells whether that worked. An empty
  // directory opens nothing.
  explicit StartFolder(std::string directory);

  StartFolder(StartFolder&&) noexcept = default;
  StartFolder& operator=(StartFolder&&) noexcept = default;
  StartFolder(const StartFolder&) = delete;
  StartFolder& operator=(const StartFolder&) = delete;

  // The directory as the user named it: the walkers' paths begin with it.
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return directory_.IsOpen(); }
  const platform::StartDirectory& Directory() const { return directory_; }

  // Opens the regular file at path for reading. A path below the folder (its
  // path, the separator and the rest, as the walkers build them) is opened
  // from the folder without following a link on the way, and not at all when
  // the folder could not be opened; any other path is opened as named.
  platform::RegularFile OpenFile(const std::string& path) const;

 private:
  // What follows the folder and its separator in path; empty when path does
  // not lie below it.
  std::string_view Below(std::string_view path) const;

  std::string path_;
  platform::StartDirectory directory_;
};

}  // namespace engine
