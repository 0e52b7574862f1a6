#pragma once

// The scanning rules written out plainly, byte by byte over the file's
// contents, to hold the fast scanner against: the scanner's tests and its
// fuzz target share this one reading, so a rule changed in one cannot go
// stale in the other. ScanFileOutcome gives the scanner's own answer in the
// same form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content_scanner.h"

namespace scan_reference {

// What a scan gives: its result and the entries it inserted, in order.
struct ScanOutcome {
  int result = 0;
  std::vector<std::string> entries;

  bool operator==(const ScanOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ScanOutcome& outcome) {
  out << "result " << outcome.result << ", " << outcome.entries.size() << " entries";
  for (std::size_t k = 0; k < outcome.entries.size() && k < 5; ++k)
    out << "\n  [" << outcome.entries[k].substr(0, 60) << "]";
  return out;
}

// Blocks of kScanBlockBytes (twice the text's length when that is more), each
// after the first starting with the last text-length bytes of the one before;
// a position is looked at in the first block where the whole text fits after
// it. A line end counts unless it follows a CR that counted. A match line
// shows its line as far as it lies in the block of the match; a context line
// is read whole from the file, up to a block's bytes. Context mode looks at
// every byte, as a one-byte text would.
inline ScanOutcome ReferenceScan(std::string_view file, std::string_view searchText,
                                 std::int64_t mode, bool ignoreCase, std::string_view contentIndent,
                                 std::string_view marker) {
  ScanOutcome outcome;
  const bool context = mode < 0;
  if ((mode != 0 && mode != 1 && !context) || mode == std::numeric_limits<std::int64_t>::min())
    return outcome;
  if (!context && searchText.empty()) {
    outcome.result = 1;
    return outcome;
  }
  const std::size_t length = context ? 1 : searchText.size();
  if (file.size() < length)
    return outcome;
  const std::size_t capacity = std::max(engine::kScanBlockBytes, 2 * length);
  const std::int64_t wantedLine = context ? -mode : 0;
  const auto at = [&](std::size_t offset) { return static_cast<unsigned char>(file[offset]); };
  const auto isEnd = [](unsigned char b) { return b == '\r' || b == '\n'; };
  const auto fold = [ignoreCase](unsigned char b) {
    return ignoreCase && b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
  };
  const auto entry = [&](std::string_view entryMarker, std::int64_t line, std::string_view text) {
    outcome.entries.push_back(std::string(contentIndent) + std::string(entryMarker) + " " +
                              std::to_string(line) + " " + std::string(text));
  };
  const auto lineFrom = [&](std::size_t start) {
    std::size_t stop = start;
    while (stop < file.size() && !isEnd(at(stop)) && stop - start < capacity)
      ++stop;
    return file.substr(start, stop - start);
  };
  if (context && wantedLine == 1) {
    entry(marker, 1, lineFrom(0));
    return outcome;
  }

  std::int64_t line = 1;
  bool afterCountedCr = false;
  std::int64_t lastListed = 0;
  std::size_t blockStart = 0;
  std::size_t blockEnd = std::min(capacity, file.size());
  std::size_t from = 0;
  for (;;) {
    for (std::size_t offset = from; offset + length <= blockEnd; ++offset) {
      const bool counted = isEnd(at(offset)) && !afterCountedCr;
      line += counted ? 1 : 0;
      afterCountedCr = counted && at(offset) == '\r';
      if (context) {
        if (counted && line == wantedLine) {
          std::size_t start = offset + 1;
          if (at(offset) == '\r' && start < file.size() && isEnd(at(start)))
            ++start;
          entry(marker, wantedLine, lineFrom(start));
          return outcome;
        }
        continue;
      }
      bool matches = true;
      for (std::size_t k = 0; k < length && matches; ++k)
        matches = fold(at(offset + k)) == fold(static_cast<unsigned char>(searchText[k]));
      if (!matches)
        continue;
      if (mode == 0) {
        outcome.result = 1;
        return outcome;
      }
      if (line == lastListed)
        continue;
      // A match that begins with a line end belongs to the line after it.
      std::size_t start = offset;
      if (isEnd(at(offset))) {
        ++start;
      } else {
        while (start > blockStart && !isEnd(at(start - 1)))
          --start;
      }
      std::size_t stop = start;
      while (stop < blockEnd && !isEnd(at(stop)))
        ++stop;
      entry(".", line, file.substr(start, stop - start));
      lastListed = line;
    }
    if (blockEnd >= file.size())
      return outcome;
    blockStart = blockEnd - length;
    blockEnd = std::min(blockStart + capacity, file.size());
    from = blockStart + 1;
  }
}

// What ScanFile itself gives for the same question, its entries collected
// in order.
inline ScanOutcome ScanFileOutcome(const engine::StartFolder& folder, std::string_view searchText,
                                   const std::string& path, std::int64_t mode, bool ignoreCase,
                                   std::string_view contentIndent, std::string_view marker,
                                   std::size_t viewBytes = engine::kDefaultViewBytes) {
  ScanOutcome outcome;
  outcome.result = engine::ScanFile(
      folder, searchText, path, engine::ScanMode(mode), ignoreCase, contentIndent, marker,
      [&outcome](std::string_view entry) { outcome.entries.emplace_back(entry); }, viewBytes);
  return outcome;
}

}  // namespace scan_reference
