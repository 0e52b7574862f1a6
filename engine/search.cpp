#include "engine/search.h"

#include <utility>

#include "engine/content_scanner.h"

namespace engine {

void Search::Start(SearchCriteria criteria) {
  currentPattern = 0;
  searchDirectory = StartFolder(std::move(criteria.startDirectory));
  patterns = std::move(criteria.patterns);
  searchText = std::move(criteria.searchText);
  searchSubdirectories = criteria.searchSubdirectories;
  ignoreCase = criteria.ignoreCase;
  const std::string firstPattern = patterns.slots.empty() ? "" : patterns.slots.front();
  currentWalker =
      std::make_unique<CDirectoryWalker>(searchDirectory, firstPattern, searchSubdirectories);
  currentWalker->Rewind();
}

std::optional<std::string> Search::NextPath() {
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

bool Search::Qualifies(const std::string& path) const {
  // Test mode inserts nothing: no indent, marker or list.
  return ScanFile(searchDirectory, searchText, path, ScanMode::Test(), ignoreCase, "", "",
                  nullptr) != 0;
}

bool Search::Finish() {
  if (!currentWalker)
    return false;
  currentWalker.reset();
  return true;
}

}  // namespace engine
