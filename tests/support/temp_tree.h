#pragma once

// A scratch directory tree for tests of directory listing, walking and scanning, made one entry
// at a time; making an entry that exists already, or below a folder that does not, throws. Paths
// are relative to its root and may be written with "/" on every system. The tree lives in a
// TempDir, which removes it again however deep it grew.

#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace testing_support {

class TempTree {
 public:
  const std::string& Root() const { return folder_.Path(); }
  std::string Path(std::string_view relative) const { return folder_ / std::string(relative); }

  void Directory(std::string_view relative) const;
  void File(std::string_view relative, std::string_view contents = {}) const;

#ifndef _WIN32
  void Link(std::string_view relative, std::string_view target) const;
  void Fifo(std::string_view relative) const;

  // Creates `depth` nested directories named `component` below `relative` and returns
  // the full path of the innermost; works past the length one system call accepts.
  std::string DeepDirectories(std::string_view relative, const std::string& component,
                              int depth) const;

  // Creates a file `name` holding `contents` in the innermost of `depth` nested
  // `component` directories below `relative`.
  void FileDeepDown(std::string_view relative, const std::string& component, int depth,
                    const std::string& name, std::string_view contents = {}) const;
#endif

 private:
  TempDir folder_;
};

}  // namespace testing_support
