/*
 * Opens each file of a search from the held-open start directory when its path lies below it, and
 * by name otherwise.
 */
#include "engine/start_folder.h"

#include <utility>

#include "platform/path/path.h"

namespace engine {

StartFolder::StartFolder(std::string directory) : path_(std::move(directory)), directory_(path_) {}

platform::RegularFile StartFolder::OpenFile(const std::string& path) const {
  const std::string_view below = Below(path);
  if (below.empty()) {
    return platform::RegularFile(path);
  }
  return platform::RegularFile(directory_, below);
}

std::string_view StartFolder::Below(std::string_view path) const {
  if (path_.empty() || path.size() <= path_.size() || !path.starts_with(path_)) {
    return {};
  }
  if (platform::EndsWithSeparator(path_)) {
    return path.substr(path_.size());
  }
  // For folder /a, the path /a/b gives b but /ab gives nothing; the length test above keeps this
  // index in range.
  return path[path_.size()] == platform::kPathSeparator ? path.substr(path_.size() + 1)
                                                        : std::string_view();
}

}  // namespace engine
