#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/start_folder.h"

namespace engine {

// The files below one start directory whose names match one filename pattern.
//
// The whole walk runs in the constructor; afterwards the walker only hands out the
// paths it found, one at a time. The walk is breadth-first, level by level: the
// matching files of the start directory, then those of each of its subdirectories,
// then the next level down. A directory's files come in the order the file system
// lists them, and its subdirectories are searched in that order too. Only
// subdirectories whose names hold no period are entered; symbolic links to
// directories are never entered. A directory that cannot be read contributes
// nothing, silently. Once a termination signal is caught the walk stops at the
// next directory, with what it found so far.
//
// The paths are kept in one compact store: their bytes and a terminating zero each,
// in blocks, so memory stays close to the size of the paths themselves. A block is
// freed as soon as all of its paths have been handed out.
class CDirectoryWalker {
 public:
  // Walks below `start`, the start directory of a search, held open by the
  // search. A result's path is start.Path() + the system's separator ("/" on
  // POSIX, "\" on Windows) + the names on the way down, with no separator
  // added after a directory that already ends in one (so the root "/" gives
  // "/name"). A folder that could not be opened, an empty pattern or a
  // pattern holding "/" or "\" (on either system) finds nothing. With
  // `searchSubdirectories` false only the start directory's own files are
  // results.
  CDirectoryWalker(const StartFolder& start, std::string_view pattern,
                   bool searchSubdirectories = true);
  // The same below `directory`, used as given and opened for this walk only.
  // An empty directory, an empty pattern or a pattern holding a separator
  // finds nothing without touching the file system.
  CDirectoryWalker(std::string_view directory, std::string_view pattern,
                   bool searchSubdirectories = true);
  CDirectoryWalker(const CDirectoryWalker&) = delete;
  CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;

  // Goes back to the first result not yet handed out: paths are freed as they are
  // handed out and do not come back. Before the first NextPath, that is the first
  // result.
  void Rewind();

  // The full path of the next result; "" once the results are used up, and on every
  // call after that.
  std::string NextPath();

  std::size_t Count() const { return count_; }
  // Bytes of all result paths, without terminators.
  std::size_t PathBytes() const { return pathBytes_; }
  // Bytes held to store the paths not yet handed out.
  std::size_t StoredBytes() const;

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };

  void Walk(const StartFolder& start, std::string_view pattern, bool searchSubdirectories);
  void TrimLastBlock();
  void AppendResult(std::string_view prefix, std::string_view name);

  std::vector<Block> blocks_;
  std::size_t count_ = 0;
  std::size_t pathBytes_ = 0;
  std::size_t cursorBlock_ = 0;
  std::size_t cursorOffset_ = 0;
};

}  // namespace engine
