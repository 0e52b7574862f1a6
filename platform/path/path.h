#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one place that says how this system separates the parts of a path.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
// Where a path's last name may begin after: either slash, or a drive's colon.
constexpr std::string_view kNameBoundaries = "\\/:";
#else
constexpr char kPathSeparator = '/';
constexpr std::string_view kNameBoundaries = "/";
#endif

inline bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && path.back() == kPathSeparator;
}

// The last name of a path: all of it when it has no separator.
inline std::string_view LastName(std::string_view path) {
  const std::size_t boundary = path.find_last_of(kNameBoundaries);
  return boundary == std::string_view::npos ? path : path.substr(boundary + 1);
}

// The directory, one separator and the name: a separator already at the end of
// the directory (the root "/") is not doubled.
inline std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!EndsWithSeparator(path))
    path += kPathSeparator;
  path += name;
  return path;
}

// Rewrites a start directory as typed into the form a search uses.
// POSIX: trailing "/" and spaces go, but a text of slashes keeps the root "/".
// Windows: every "/" becomes "\", then trailing "\" and spaces go, so "c:\"
// becomes "c:" and a lone "\" the empty text.
void NormalizeDirectory(std::string& directory);

}  // namespace platform
