#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one place that says how this system separates the parts of a path.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

inline bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && path.back() == kPathSeparator;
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
