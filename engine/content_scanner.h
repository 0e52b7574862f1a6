#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scan_mode.h"
#include "engine/start_folder.h"

namespace engine {

// Receives each entry the scanner inserts into the results list, in file
// order, already formatted as a content line; the text is valid only during
// the call.
using LineSink = std::function<void(std::string_view entry)>;

// Files are read in blocks of this many bytes; the last bytes of a block are
// carried to the front of the next so that a match spanning two blocks is
// found. A search text longer than half a block gets blocks of twice its
// length, so every block reads new bytes and the reading always ends.
#ifndef MORVEL_SCAN_BLOCK_BYTES
#define MORVEL_SCAN_BLOCK_BYTES 1'000'000  // the fuzz build makes it small to reach block edges
#endif
inline constexpr std::size_t kScanBlockBytes = MORVEL_SCAN_BLOCK_BYTES;

// A test stops at the first match, which most files that have one hold near
// their start: it reads a first block of this many bytes (or twice the text's
// length when that is more), and each later block four times the one before,
// up to kScanBlockBytes.
inline constexpr std::size_t kFirstTestBlockBytes = 16 * 1024;

// Files of at least this many bytes are looked at in place, mapped into memory
// where the system can, instead of read into a buffer, when their match lines
// or a context line are wanted; the blocks and all that is found stay the
// same. Below it, and for tests, reading costs less than a mapping.
#ifndef MORVEL_SCAN_VIEW_BYTES
#define MORVEL_SCAN_VIEW_BYTES 256 * 1024  // the fuzz build makes it small to view short inputs
#endif
inline constexpr std::size_t kDefaultViewBytes = MORVEL_SCAN_VIEW_BYTES;

// Looks into the file at path, one of three jobs chosen by mode (ScanMode
// names them):
//   0   test: 1 when the file contains searchText, else 0; stops at the first
//       match. An empty searchText gives 1 without opening the file.
//   1   list matches: inserts one match line (contentIndent + "." + " " +
//       line number + " " + text) per line holding searchText, in file order;
//       returns 0 (1 without opening the file when searchText is empty).
//   -T  context line: inserts line T of the file as contentIndent + marker +
//       " " + T + " " + text, nothing when the file has fewer lines; returns
//       0. No search text is read.
// Any other mode does nothing and returns 0. ignoreCase folds the ASCII
// letters only. A path below `folder`, the start folder of the search that
// found it, is opened from there (StartFolder says how). Files that are missing, unreadable or not
// regular files (pipes, devices) give 0 and nothing is inserted, and so does a file that cannot be
// opened for want of memory.
//
// Once the file is open, running out of memory (for the read buffer, an
// entry's text, or in insertLine itself) leaves the call by std::bad_alloc,
// with the file closed and the entries inserted before it in place: the
// caller knows then that the entries are incomplete, and can say so.
//
// Lines end at CR or LF; CR LF and CR CR each end one line, LF LF and LF CR
// two. A match line shows the bytes of its line that are in the current
// block: in files over one block, a line that began before the block is shown
// from the block's first byte and one running past it up to the block's end.
// Line numbers are 64-bit throughout: a file of a few gigabytes has more lines
// than an int counts.
//
// Files of viewBytes and more are looked at in place when their match lines
// or a context line are wanted; SIZE_MAX reads every file. What is found is
// the same either way: tests and benchmarks take both ways with it.
int ScanFile(const StartFolder& folder, std::string_view searchText, const std::string& path,
             ScanMode mode, bool ignoreCase, std::string_view contentIndent,
             std::string_view marker, const LineSink& insertLine,
             std::size_t viewBytes = kDefaultViewBytes);

}  // namespace engine
