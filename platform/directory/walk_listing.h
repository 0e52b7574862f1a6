#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class StartDirectory;

// Receives what one directory gives a breadth-first walk. The names are valid
// only during the call.
class WalkSink {
 public:
  virtual ~WalkSink() = default;
  // A file whose name matches the walk's pattern, in the order the system lists them.
  virtual void File(std::string_view name) = 0;
  // A subdirectory to search at the next level: its name holds no period, and
  // it is not a link to a directory. In the order the system lists them.
  virtual void Subdirectory(std::string_view name) = 0;
};

// Lists directories for a walk over one filename pattern, with this system's own
// means: on POSIX one reading of each directory matched by the program's wildcard
// rules; on Windows the system's find-first and find-next over D\pattern for the
// files, then over D\*. for the subdirectories.
class WalkListing {
 public:
  explicit WalkListing(std::string_view pattern);
  ~WalkListing();
  WalkListing(const WalkListing&) = delete;
  WalkListing& operator=(const WalkListing&) = delete;

  // Hands every matching file of `below`, a directory relative to `start` (""
  // for start itself), to the sink and, when `subdirectories` holds, every
  // subdirectory to enter. `path` is that directory's full path ending in the
  // separator. No link below the start directory is followed, where the system
  // has links. A directory that cannot be listed gives nothing; returns false
  // then.
  bool List(const StartDirectory& start, std::string_view below, const std::string& path,
            bool subdirectories, WalkSink& sink);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
