#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/directory_walker.h"
#include "engine/pattern_list.h"
#include "engine/start_folder.h"

namespace engine {

// The search is stepped every this many milliseconds, one file per step.
inline constexpr unsigned kSearchTimerPeriodMs = 20;

// What one search looks for, as the user entered it.
struct SearchCriteria {
  std::string startDirectory;
  PatternList patterns;
  // Empty: every file whose name matches qualifies, unopened.
  std::string searchText;
  bool searchSubdirectories = true;
  // Folds the ASCII letters only.
  bool ignoreCase = false;
};

// The search's own state, with no window: what it looks for, where, which
// pattern is searched, the walker of that pattern, and whether STOP has been
// asked for. The results dialog's timer steps it, one path per tick, and
// shows what it hands out.
struct Search {
  // Opens the start directory and builds the walker of the first pattern;
  // its whole walk runs here. The first pattern is walked even when it is
  // empty: it then finds nothing and the next step moves on to the next slot.
  void Start(SearchCriteria criteria);

  // The next path of the current pattern. When that pattern is used up, moves
  // on to the next pattern, passing over empty entries of the pattern text,
  // builds its walker (whose whole walk runs now), and gives its first path,
  // or "" when it found nothing. Nothing once the end marker is reached.
  // Needs a started search (currentWalker set).
  std::optional<std::string> NextPath();

  // Whether the file at path belongs in the results: it holds the search
  // text, or there is none. A file that cannot be read does not.
  bool Qualifies(const std::string& path) const;

  // Lets go of the walker. True when there was one, that is, when the search
  // was still under way.
  bool Finish();

  // The walker of the pattern being searched; null before a search starts and
  // once it has finished or been abandoned.
  std::unique_ptr<CDirectoryWalker> currentWalker;
  // The start directory, held open from Start on: every walker of the search
  // walks it, and every file the search and the browsing of its results read
  // is opened from it. It stays when the search finishes, for the browsing.
  StartFolder searchDirectory;
  PatternList patterns;
  std::string searchText;
  bool searchSubdirectories = true;
  bool ignoreCase = false;
  // The slot of the pattern list being searched.
  std::size_t currentPattern = 0;
  // Set by STOP; the next step ends the search.
  std::int32_t stopRequested = 0;
};

}  // namespace engine
