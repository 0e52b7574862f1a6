#include "engine/content_scanner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/line_counter.h"
#include "engine/line_ends.h"
#include "engine/needle.h"
#include "platform/files/file_view.h"
#include "platform/files/regular_file.h"

namespace engine {
namespace {

// Where no position was found.
constexpr std::size_t kNotFound = std::string_view::npos;

// The bytes of the file now in the buffer.
struct Block {
  const platform::RegularFile& file;
  const LineEnds& lineEnds;
  std::int64_t fileSize;
  const unsigned char* data;
  std::int64_t base;  // file offset of data[0]
  std::size_t dataEnd;
};

// Formats into entry, whose memory is reused from line to line: one resize
// and plain copies.
void FormatEntry(std::string& entry, std::string_view contentIndent, std::string_view marker,
                 std::int64_t lineNumber, const unsigned char* text, std::size_t textLength) {
  char digits[24];
  const auto converted = std::to_chars(digits, digits + sizeof digits, lineNumber);
  const std::size_t digitCount = static_cast<std::size_t>(converted.ptr - digits);
  entry.resize(contentIndent.size() + marker.size() + digitCount + textLength + 2);
  char* out = entry.data();
  const auto put = [&out](const void* bytes, std::size_t count) {
    if (count != 0) {
      std::memcpy(out, bytes, count);
      out += count;
    }
  };
  put(contentIndent.data(), contentIndent.size());
  put(marker.data(), marker.size());
  *out++ = ' ';
  put(digits, digitCount);
  *out++ = ' ';
  put(text, textLength);
}

// The byte at a file offset, from the buffer or else from the file.
bool ByteAt(const Block& block, std::int64_t offset, unsigned char& byte) {
  if (offset >= block.fileSize) {
    return false;
  }
  if (offset < block.base + static_cast<std::int64_t>(block.dataEnd)) {
    byte = block.data[offset - block.base];
    return true;
  }
  char read = 0;
  if (block.file.ReadAt(offset, &read, 1) != 1) {
    return false;
  }
  byte = static_cast<unsigned char>(read);
  return true;
}

// The text of the line that starts at a file offset at or after the block's
// first byte, read on from the file where it runs past the block, and at most
// maxLength bytes of it.
std::string LineTextFrom(const Block& block, std::int64_t start, std::size_t maxLength) {
  std::string text;
  std::int64_t offset = start;
  const std::int64_t blockEnd = block.base + static_cast<std::int64_t>(block.dataEnd);
  if (offset < blockEnd) {
    const std::size_t from = static_cast<std::size_t>(offset - block.base);
    const std::size_t stop = block.lineEnds.Find(block.data, from, block.dataEnd);
    text.assign(reinterpret_cast<const char*>(block.data + from), std::min(stop - from, maxLength));
    if (stop < block.dataEnd || text.size() == maxLength) {
      return text;
    }
    offset = blockEnd;
  }
  std::vector<unsigned char> piece(64 * 1024);
  while (text.size() < maxLength && offset < block.fileSize) {
    const std::size_t wanted = std::min(
        {piece.size(), static_cast<std::size_t>(block.fileSize - offset), maxLength - text.size()});
    const std::size_t got =
        block.file.ReadAt(offset, reinterpret_cast<char*>(piece.data()), wanted);
    const std::size_t stop = block.lineEnds.Find(piece.data(), 0, got);
    text.append(reinterpret_cast<const char*>(piece.data()), stop);
    if (stop < got || got < wanted) {
      break;
    }
    offset += static_cast<std::int64_t>(got);
  }
  return text;
}

}  // namespace

int ScanFile(const StartFolder& folder, std::string_view searchText, const std::string& path,
             ScanMode mode, bool ignoreCase, std::string_view contentIndent,
             std::string_view marker, const LineSink& insertLine, std::size_t viewBytes) {
  const bool testMode = mode.IsTest();
  const bool listMode = mode.IsListMatches();
  const bool contextMode = mode.IsContextLine();
  if (!testMode && !listMode && !contextMode) {
    return 0;
  }
  if (!contextMode && searchText.empty()) {
    return 1;
  }
  const std::int64_t contextLine = contextMode ? mode.Line() : 0;
  if (contextMode && contextLine < 1) {
    return 0;  // a line no file has
  }
  // Context mode matches nothing and reads every byte; its blocks overlap by
  // one byte, as those of a one-byte text do.
  std::optional<Needle> needle;
  if (!contextMode) {
    needle.emplace(searchText, ignoreCase);
  }
  const std::size_t textLength = contextMode ? 1 : searchText.size();

  // An allocation failure while opening is the open's failure: the file is
  // then not read. After the open, one leaves the call (see the header).
  platform::RegularFile file;
  try {
    file = folder.OpenFile(path);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!file.IsOpen()) {
    return 0;
  }
  const std::int64_t fileSize = file.Size();
  if (fileSize < static_cast<std::int64_t>(textLength)) {
    return 0;  // no position where the text fits, and an empty file has no lines
  }

  const std::size_t capacity = std::max(kScanBlockBytes, 2 * textLength);
  // Large files that are looked through whole are seen in place rather than
  // copied block by block; the blocks are the same either way. A test mostly
  // stops early or meets many files, where mapping costs more than reading.
  std::optional<platform::FileView> view;
  if (!testMode && static_cast<std::uint64_t>(fileSize) >= viewBytes) {
    view.emplace(file);
  }
  const unsigned char* const viewed = view ? view->Bytes() : nullptr;
  const auto shrank = [&view, viewed] { return viewed != nullptr && view->Shrank(); };
  // Every block fits in the capacity and in the file, so a small file takes a
  // small buffer: one of the usual size for each of many small files would
  // cost more than reading them.
  std::unique_ptr<unsigned char[]> buffer;
  if (viewed == nullptr) {
    buffer = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(capacity), fileSize)));
  }
  unsigned char* const readBuffer = buffer.get();
  std::size_t blockSize =
      testMode ? std::min(capacity, std::max(kFirstTestBlockBytes, 2 * textLength)) : capacity;
  const LineEnds lineEnds;
  const std::size_t firstRead = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(blockSize), fileSize));
  const unsigned char* data = viewed != nullptr ? viewed : readBuffer;
  Block block{file,
              lineEnds,
              fileSize,
              data,
              0,
              viewed != nullptr ? firstRead
                                : file.ReadAt(0, reinterpret_cast<char*>(readBuffer), firstRead)};
  bool readComplete = block.dataEnd == firstRead;
  std::size_t scanFrom = 0;
  LineCounter lines;
  std::int64_t lastListedLine = 0;
  std::string entry;

  for (;;) {
    // Positions where the whole text still fits in the block.
    const std::size_t limit = block.dataEnd >= textLength ? block.dataEnd - textLength + 1 : 0;
    if (testMode) {
      if (scanFrom < limit && needle->Find(data, scanFrom, limit) != kNotFound) {
        return shrank() ? 0 : 1;
      }
    } else if (listMode) {
      std::size_t position = scanFrom;
      while (position < limit) {
        const std::size_t match = needle->Find(data, position, limit);
        if (match == kNotFound) {
          lines.CountAll(data, position, limit);
          break;
        }
        lines.CountAll(data, position, match + 1);
        const LineBounds line = lineEnds.Bounds(data, match, block.dataEnd);
        if (lines.Line() != lastListedLine) {
          if (shrank()) {
            return 0;
          }
          FormatEntry(entry, contentIndent, ".", lines.Line(), data + line.start,
                      line.end - line.start);
          insertLine(entry);
          lastListedLine = lines.Line();
        }
        // Later matches before the next line end are on the same line.
        const std::size_t nextEnd = std::min(line.end, limit);
        if (nextEnd > match + 1) {
          lines.PassPlainBytes();
        }
        position = nextEnd;
      }
    } else if (scanFrom < limit) {
      std::size_t found = kNotFound;
      if (contextLine == 1) {
        found = 0;  // the first line starts at the file's first byte
      } else {
        found = lines.CountUntil(data, scanFrom, limit, contextLine);
      }
      if (found != kNotFound) {
        std::int64_t start = 0;
        if (contextLine > 1) {
          // The line starts after the line end just counted, and after the
          // byte that belongs to it when that is a CR's partner.
          const std::int64_t endOffset = block.base + static_cast<std::int64_t>(found);
          start = endOffset + 1;
          unsigned char next = 0;
          if (data[found] == kCr && ByteAt(block, start, next) && IsLineEnd(next)) {
            ++start;
          }
        }
        const std::string text = LineTextFrom(block, start, capacity);
        if (shrank()) {
          return 0;
        }
        FormatEntry(entry, contentIndent, marker, contextLine,
                    reinterpret_cast<const unsigned char*>(text.data()), text.size());
        insertLine(entry);
        return 0;
      }
    }

    const std::int64_t readEnd = block.base + static_cast<std::int64_t>(block.dataEnd);
    if (!readComplete || readEnd >= fileSize || shrank()) {
      break;
    }
    // The block's last bytes begin the next one; the first of them was the
    // last position scanned, so scanning goes on right after it.
    block.base = readEnd - static_cast<std::int64_t>(textLength);
    blockSize = std::min(capacity, blockSize * 4);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(blockSize - textLength), fileSize - readEnd));
    std::size_t got = wanted;
    if (viewed != nullptr) {
      data = viewed + block.base;
    } else {
      std::memmove(readBuffer, readBuffer + block.dataEnd - textLength, textLength);
      got = file.ReadAt(readEnd, reinterpret_cast<char*>(readBuffer + textLength), wanted);
    }
    block.data = data;
    block.dataEnd = textLength + got;
    readComplete = got == wanted;
    scanFrom = 1;
    if (got == 0) {
      break;
    }
  }
  return 0;
}

}  // namespace engine
