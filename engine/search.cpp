#include "engine/search.h"

#include <utility>

namespace engine {

void Search::Start(std::string directory, const PatternList& patterns, bool subdirectories) {
  currentPattern = 0;
  searchDirectory = StartFolder(std::move(directory));
  searchSubdirectories = subdirectories;
  const std::string firstPattern = patterns.slots.empty() ? "" : patterns.slots.front();
  currentWalker =
      std::make_unique<CDirectoryWalker>(searchDirectory, firstPattern, searchSubdirectories);
  currentWalker->Rewind();
}

std::optional<std::string> Search::NextPath(const PatternList& patterns) {
  std::string entry = currentWalker->NextPath();
  if (!entry.empty())
    return entry;
  const std::vector<std::string>& slots = patterns.slots;
  // An empty entry between two patterns (two spaces typed) is passed over;
  // only the end marker, the last slot, ends the search.
  do {
    ++currentPattern;
  } while (currentPattern + 1 < slots.size() && slots[currentPattern].empty());
  if (currentPattern >= slots.size() || slots[currentPattern].empty())
    return std::nullopt;
  // The old walker goes before the new one walks, so two never hold their
  // paths at once.
  currentWalker.reset();
  currentWalker = std::make_unique<CDirectoryWalker>(searchDirectory, slots[currentPattern],
                                                     searchSubdirectories);
  currentWalker->Rewind();
  return currentWalker->NextPath();
}

bool Search::Finish() {
  if (!currentWalker)
    return false;
  currentWalker.reset();
  return true;
}

}  // namespace engine
