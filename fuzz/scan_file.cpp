// ScanFile in its three modes against a plain byte-by-byte reading of its
// rules, on arbitrary bytes, both case settings. The fuzz build reads in small
// blocks (MORVEL_SCAN_BLOCK_BYTES), so block edges are met all the time.
//
// Input: a flags byte (bit 0 Ignore Case; bits 1-2 the mode: test, list
// matches, context line), a number byte (the text's length, or the context
// line), the search text, then the file's bytes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content_scanner.h"

namespace {

constexpr std::string_view kIndent = "    ";

struct Outcome {
  int result = 0;
  std::vector<std::string> entries;
  bool operator==(const Outcome&) const = default;
};

bool IsEnd(unsigned char b) {
  return b == '\r' || b == '\n';
}

unsigned char Fold(unsigned char b, bool ignoreCase) {
  return ignoreCase && b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

std::string Entry(std::string_view marker, std::int64_t line, std::string_view text) {
  return std::string(kIndent) + std::string(marker) + " " + std::to_string(line) + " " +
         std::string(text);
}

// Blocks of capacity bytes, each after the first starting with the last
// text-length bytes of the one before; a position is looked at in the first
// block where the whole text fits after it. A line end counts unless it follows
// a CR that counted. A match line shows its line as far as it lies in the block
// of the match; a context line is read whole from the file, up to capacity bytes.
Outcome ReferenceScan(std::string_view file, std::string_view searchText, int mode, bool ignoreCase,
                      std::string_view marker) {
  Outcome outcome;
  const bool context = mode < 0;
  if (mode != 0 && mode != 1 && !context) {
    return outcome;
  }
  if (!context && searchText.empty()) {
    outcome.result = 1;
    return outcome;
  }
  const std::string_view text = context ? std::string_view(" ") : searchText;
  const std::size_t length = text.size();
  if (file.size() < length) {
    return outcome;
  }
  const std::size_t capacity = std::max(engine::kScanBlockBytes, 2 * length);
  const std::int64_t wantedLine = context ? -static_cast<std::int64_t>(mode) : 0;
  auto at = [&](std::size_t offset) { return static_cast<unsigned char>(file[offset]); };
  auto lineFrom = [&](std::size_t start) {
    std::size_t stop = start;
    while (stop < file.size() && !IsEnd(at(stop)) && stop - start < capacity) {
      ++stop;
    }
    return file.substr(start, stop - start);
  };
  if (context && wantedLine == 1) {
    outcome.entries.push_back(Entry(marker, 1, lineFrom(0)));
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
      const bool counted = IsEnd(at(offset)) && !afterCountedCr;
      line += counted ? 1 : 0;
      afterCountedCr = counted && at(offset) == '\r';
      if (context) {
        if (counted && line == wantedLine) {
          std::size_t start = offset + 1;
          if (at(offset) == '\r' && start < file.size() && IsEnd(at(start))) {
            ++start;
          }
          outcome.entries.push_back(Entry(marker, wantedLine, lineFrom(start)));
          return outcome;
        }
        continue;
      }
      bool matches = true;
      for (std::size_t k = 0; k < length && matches; ++k) {
        matches = Fold(at(offset + k), ignoreCase) ==
                  Fold(static_cast<unsigned char>(text[k]), ignoreCase);
      }
      if (!matches) {
        continue;
      }
      if (mode == 0) {
        outcome.result = 1;
        return outcome;
      }
      if (line == lastListed) {
        continue;
      }
      std::size_t start = offset;
      if (IsEnd(at(offset))) {
        ++start;
      } else {
        while (start > blockStart && !IsEnd(at(start - 1))) {
          --start;
        }
      }
      std::size_t stop = start;
      while (stop < blockEnd && !IsEnd(at(stop))) {
        ++stop;
      }
      outcome.entries.push_back(Entry(".", line, file.substr(start, stop - start)));
      lastListed = line;
    }
    if (blockEnd >= file.size()) {
      return outcome;
    }
    blockStart = blockEnd - length;
    blockEnd = std::min(blockStart + capacity, file.size());
    from = blockStart + 1;
  }
}

const std::string& ScratchPath() {
  static const std::string path = "/dev/shm/morvel-fuzz-scan-" + std::to_string(::getpid());
  static const bool removedAtExit = std::atexit([] { ::unlink(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const bool ignoreCase = (data[0] & 1) != 0;
  const int modeChoice = (data[0] >> 1) & 3;
  const std::size_t number = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string_view searchText;
  std::string_view file = rest;
  int mode = 0;
  if (modeChoice <= 1) {
    mode = modeChoice;
    const std::size_t textLength = std::min(number % 48, rest.size());
    searchText = rest.substr(0, textLength);
    file = rest.substr(textLength);
  } else {
    mode = -static_cast<int>(number + 1);
  }

  const std::string& path = ScratchPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
      std::fclose(out) != 0) {
    std::abort();
  }
  Outcome scanned;
  scanned.result = engine::ScanFile(
      engine::StartFolder(), searchText, path, engine::ScanMode(mode), ignoreCase, kIndent, ";",
      [&](std::string_view entry) { scanned.entries.emplace_back(entry); });
  if (!(scanned == ReferenceScan(file, searchText, mode, ignoreCase, ";"))) {
    std::abort();
  }
  return 0;
}
