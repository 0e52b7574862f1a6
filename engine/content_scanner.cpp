#include "engine/content_scanner.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/files/file_view.h"
#include "platform/files/regular_file.h"
#include "platform/files/start_directory.h"
#include "platform/path/path.h"
#include "platform/text/ascii_case.h"
#include "platform/text/bytes16.h"

namespace engine {
namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

inline bool IsEnd(unsigned char c) {
  return c == kCr || c == kLf;
}

using platform::Any;
using platform::AsBytes16;
using platform::Broadcast16;
using platform::Bytes16;
using platform::ClearByte;
using platform::FirstSetByte;
using platform::Load16;
using platform::MaskWords;
using platform::Words;
constexpr std::size_t kVector = platform::kBytes16;

// Where the text of the line holding a position begins and ends.
struct LineBounds {
  std::size_t start;
  std::size_t end;
};

// Finds line ends sixteen bytes at a time.
class LineEnds {
 public:
  // First position in [from, limit) that holds CR or LF, or limit.
  std::size_t Find(const unsigned char* data, std::size_t from, std::size_t limit) const {
    std::size_t at = from;
    for (; at + kVector <= limit; at += kVector) {
      const Bytes16 bytes = Load16(data + at);
      const Bytes16 ends = AsBytes16((bytes == cr_) | (bytes == lf_));
      if (Any(ends)) {
        return at + FirstSetByte(ends);
      }
    }
    while (at < limit && !IsEnd(data[at])) {
      ++at;
    }
    return at;
  }

  // The position after the last CR or LF in data[0, end), or 0.
  std::size_t FindBackward(const unsigned char* data, std::size_t end) const {
    for (; end >= kVector; end -= kVector) {
      const Bytes16 bytes = Load16(data + end - kVector);
      const Bytes16 ends = AsBytes16((bytes == cr_) | (bytes == lf_));
      if (Any(ends)) {
        return end - kVector + platform::LastSetByte(ends) + 1;
      }
    }
    while (end > 0 && !IsEnd(data[end - 1])) {
      --end;
    }
    return end;
  }

  // The end is always past position: the line holding a line end is the one
  // after it.
  LineBounds Bounds(const unsigned char* data, std::size_t position, std::size_t dataEnd) const {
    const std::size_t start = FindBackward(data, position + 1);
    return {start, Find(data, start, dataEnd)};
  }

 private:
  Bytes16 cr_ = Broadcast16(kCr);
  Bytes16 lf_ = Broadcast16(kLf);
};

// The search text prepared for matching. Folding case only ever adds 32 to
// 'A'..'Z', so a folded letter of the text matches a byte exactly when the
// byte with bit 0x20 set equals it; every other byte must be equal as it is.
// The text itself is not copied: it must outlive the needle.
class Needle {
 public:
  Needle(std::string_view text, bool ignoreCase)
      : text_(reinterpret_cast<const unsigned char*>(text.data())),
        length_(text.size()),
        ignoreCase_(ignoreCase),
        first_(Broadcast16(Folded(text_[0]))),
        firstBits_(Broadcast16(IgnoredBits(text_[0]))),
        last_(Broadcast16(Folded(text_[length_ - 1]))),
        lastBits_(Broadcast16(IgnoredBits(text_[length_ - 1]))) {}

  std::size_t Length() const { return length_; }

  // First position p in [from, limit) where the text matches data[p, p +
  // Length()), or kNotFound. Bytes up to limit + Length() - 1 are read. Whole
  // vectors of candidates are filtered on the text's first and last bytes.
  std::size_t Find(const unsigned char* data, std::size_t from, std::size_t limit) const {
    const std::size_t lastOffset = length_ - 1;
    std::size_t at = from;
    at = ignoreCase_ ? SkipToCandidates<true>(data, at, limit, lastOffset)
                     : SkipToCandidates<false>(data, at, limit, lastOffset);
    for (; at + kVector <= limit; at += kVector) {
      const Bytes16 candidates = Candidates(data + at, lastOffset);
      if (!Any(candidates)) {
        continue;
      }
      const MaskWords words = Words(candidates);
      for (unsigned half = 0; half < 2; ++half) {
        for (std::uint64_t word = words.word[half]; word != 0;) {
          const unsigned offset = FirstSetByte(word);
          const std::size_t position = at + half * 8 + offset;
          if (MatchesAt(data + position)) {
            return position;
          }
          word = ClearByte(word, offset);
        }
      }
    }
    const unsigned char first = Folded(text_[0]);
    for (; at < limit; ++at) {
      if (Folded(data[at]) == first && MatchesAt(data + at)) {
        return at;
      }
    }
    return kNotFound;
  }

 private:
  // The positions of the sixteen at `at` whose first and last bytes match the
  // text's; without case folding no bits are ignored.
  template <bool kFolding = true>
  Bytes16 Candidates(const unsigned char* at, std::size_t lastOffset) const {
    Bytes16 heads = Load16(at);
    Bytes16 tails = Load16(at + lastOffset);
    if constexpr (kFolding) {
      heads |= firstBits_;
      tails |= lastBits_;
    }
    return AsBytes16((heads == first_) & (tails == last_));
  }

  // Passes over four vectors at a time while none holds a candidate: more
  // loads under way at once, where a file's bytes come from memory rather
  // than cache. Returns where a candidate may be.
  template <bool kFolding>
  std::size_t SkipToCandidates(const unsigned char* data, std::size_t at, std::size_t limit,
                               std::size_t lastOffset) const {
    for (; at + 4 * kVector <= limit; at += 4 * kVector) {
      __builtin_prefetch(data + at + 4096);
      if (Any(Candidates<kFolding>(data + at, lastOffset) |
              Candidates<kFolding>(data + at + kVector, lastOffset) |
              Candidates<kFolding>(data + at + 2 * kVector, lastOffset) |
              Candidates<kFolding>(data + at + 3 * kVector, lastOffset))) {
        break;
      }
    }
    return at;
  }

  unsigned char Folded(unsigned char byte) const {
    return ignoreCase_ ? platform::FoldAscii(byte) : byte;
  }

  unsigned char IgnoredBits(unsigned char byte) const {
    const unsigned char folded = Folded(byte);
    return ignoreCase_ && folded >= 'a' && folded <= 'z' ? 0x20 : 0;
  }

  bool MatchesAt(const unsigned char* at) const {
    if (!ignoreCase_) {
      return std::memcmp(at, text_, length_) == 0;
    }
    for (std::size_t k = 0; k < length_; ++k) {
      if (Folded(at[k]) != Folded(text_[k])) {
        return false;
      }
    }
    return true;
  }

  const unsigned char* text_;
  std::size_t length_;
  bool ignoreCase_;
  Bytes16 first_;
  Bytes16 firstBits_;
  Bytes16 last_;
  Bytes16 lastBits_;
};

// The sum of the sixteen bytes: pairs of bytes added into 16-bit lanes, and
// the lanes summed by one multiplication.
inline std::uint64_t SumOfBytes(Bytes16 bytes) {
  constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  constexpr std::uint64_t kLanes = 0x0001000100010001ull;
  const MaskWords words = Words(bytes);
  const std::uint64_t pairs = (words.word[0] & kLowBytes) + ((words.word[0] >> 8) & kLowBytes) +
                              (words.word[1] & kLowBytes) + ((words.word[1] >> 8) & kLowBytes);
  return (pairs * kLanes) >> 48;
}

// Counts lines the way the results show them: every CR or LF ends a line,
// except a CR or LF right after a CR that ended one, which belongs to it.
class LineCounter {
 public:
  std::int64_t Line() const { return line_; }

  // Counts the line ends of data[begin, end). When the line number reaches
  // target at some byte, stops there and returns that byte's position;
  // otherwise returns kNotFound with everything counted.
  std::size_t CountUntil(const unsigned char* data, std::size_t begin, std::size_t end,
                         std::int64_t target) {
    while (begin < end) {
      // One byte with the carried state, then at most 255 vectors so that a
      // byte-wide count cannot overflow.
      const std::size_t chunkEnd = std::min(end, begin + 1 + 255 * kVector);
      std::int64_t counted = IsEnd(data[begin]) && !afterCountedCr_ ? 1 : 0;
      bool crRun = data[begin] == kCr && afterCountedCr_;
      if (std::size_t lineFeeds = 0;
          data[begin] != kCr && CountLineFeeds(data, begin + 1, chunkEnd, lineFeeds)) {
        counted += static_cast<std::int64_t>(lineFeeds);
      } else {
        counted += CountExactly(data, begin + 1, chunkEnd, crRun);
      }
      if (crRun || line_ + counted >= target) {
        // Byte by byte: in a run of CRs each one depends on the one before,
        // and the target's exact byte is wanted.
        for (std::size_t at = begin; at < chunkEnd; ++at) {
          if (Step(data[at]) && line_ >= target) {
            return at;
          }
        }
      } else {
        line_ += counted;
        afterCountedCr_ = data[chunkEnd - 1] == kCr;
      }
      begin = chunkEnd;
    }
    return kNotFound;
  }

  std::size_t CountAll(const unsigned char* data, std::size_t begin, std::size_t end) {
    return CountUntil(data, begin, end, std::numeric_limits<std::int64_t>::max());
  }

  // Bytes without a line end were passed over.
  void PassPlainBytes() { afterCountedCr_ = false; }

 private:
  // Most files hold no CR, and then every LF ends a line. Counts the LFs of
  // data[from, to), at most 255 vectors of bytes, into lineFeeds; false when
  // a CR is among them. A comparison's true is 0xFF, so subtracting it adds one.
  bool CountLineFeeds(const unsigned char* data, std::size_t from, std::size_t to,
                      std::size_t& lineFeeds) const {
    Bytes16 sums{};
    Bytes16 crs{};
    std::size_t at = from;
    for (; at + 4 * kVector <= to; at += 4 * kVector) {
      const Bytes16 a = Load16(data + at);
      const Bytes16 b = Load16(data + at + kVector);
      const Bytes16 c = Load16(data + at + 2 * kVector);
      const Bytes16 d = Load16(data + at + 3 * kVector);
      sums -= AsBytes16(a == lf_);
      sums -= AsBytes16(b == lf_);
      sums -= AsBytes16(c == lf_);
      sums -= AsBytes16(d == lf_);
      crs |= AsBytes16((a == cr_) | (b == cr_) | (c == cr_) | (d == cr_));
    }
    for (; at + kVector <= to; at += kVector) {
      const Bytes16 bytes = Load16(data + at);
      sums -= AsBytes16(bytes == lf_);
      crs |= AsBytes16(bytes == cr_);
    }
    std::size_t tailFeeds = 0;
    if (at < to && to - from >= kVector) {
      // The last bytes as one vector that ends at `to`, with the lanes
      // already counted masked off.
      const Bytes16 bytes = Load16(data + to - kVector);
      const Bytes16 fresh = platform::LastLanes(to - at);
      sums -= AsBytes16(bytes == lf_) & fresh;
      crs |= AsBytes16(bytes == cr_) & fresh;
    } else {
      for (; at < to; ++at) {
        if (data[at] == kCr) {
          return false;
        }
        tailFeeds += data[at] == kLf ? 1 : 0;
      }
    }
    if (Any(crs)) {
      return false;
    }
    lineFeeds = SumOfBytes(sums) + tailFeeds;
    return true;
  }

  // Counts the line ends of data[from, to), at most 255 vectors of bytes,
  // when CRs are among them: outside runs of CRs, a line end counts exactly
  // when no CR precedes it. Sets crRun when two CRs meet.
  std::int64_t CountExactly(const unsigned char* data, std::size_t from, std::size_t to,
                            bool& crRun) const {
    Bytes16 sums{};
    Bytes16 crPairs{};
    std::size_t at = from;
    for (; at + kVector <= to; at += kVector) {
      const Bytes16 bytes = Load16(data + at);
      const Bytes16 previousIsCr = AsBytes16(Load16(data + at - 1) == cr_);
      const Bytes16 ends = AsBytes16((bytes == cr_) | (bytes == lf_));
      sums += ends & ~previousIsCr & one_;
      crPairs |= AsBytes16(bytes == cr_) & previousIsCr;
    }
    crRun = crRun || Any(crPairs);
    auto counted = static_cast<std::int64_t>(SumOfBytes(sums));
    for (; at < to; ++at) {
      counted += IsEnd(data[at]) && data[at - 1] != kCr ? 1 : 0;
      crRun = crRun || (data[at] == kCr && data[at - 1] == kCr);
    }
    return counted;
  }

  bool Step(unsigned char byte) {
    const bool counted = IsEnd(byte) && !afterCountedCr_;
    line_ += counted ? 1 : 0;
    afterCountedCr_ = counted && byte == kCr;
    return counted;
  }

  std::int64_t line_ = 1;
  bool afterCountedCr_ = false;
  Bytes16 cr_ = Broadcast16(kCr);
  Bytes16 lf_ = Broadcast16(kLf);
  Bytes16 one_ = Broadcast16(1);
};

// The block buffer. Files are scanned one after another, so one buffer of the
// usual size serves every call on a thread; a call that finds it taken (a sink
// that scans) or needs a larger one gets its own.
class ScanBuffer {
 public:
  ScanBuffer() = default;
  ScanBuffer(const ScanBuffer&) = delete;
  ScanBuffer& operator=(const ScanBuffer&) = delete;
  ~ScanBuffer() {
    if (usingShared_) {
      shared_.inUse = false;
    }
  }

  // capacity bytes; std::bad_alloc when they cannot be had.
  unsigned char* Get(std::size_t capacity) {
    if (capacity <= kScanBlockBytes && !shared_.inUse) {
      if (!shared_.bytes) {
        shared_.bytes = std::make_unique_for_overwrite<unsigned char[]>(kScanBlockBytes);
      }
      shared_.inUse = true;
      usingShared_ = true;
      return shared_.bytes.get();
    }
    own_ = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    return own_.get();
  }

 private:
  struct Shared {
    std::unique_ptr<unsigned char[]> bytes;
    bool inUse = false;
  };
  static thread_local Shared shared_;

  std::unique_ptr<unsigned char[]> own_;
  bool usingShared_ = false;
};

thread_local ScanBuffer::Shared ScanBuffer::shared_;

// The start directory files are opened from, opened when first needed.
class ScanStart {
 public:
  void Set(std::string_view directory) {
    path_.assign(directory);
    start_ = platform::StartDirectory();
    opened_ = false;
  }

  platform::RegularFile Open(const std::string& path) {
    const std::string_view below = Below(path);
    if (below.empty()) {
      return platform::RegularFile(path);
    }
    if (!opened_) {
      start_ = platform::StartDirectory(path_);
      opened_ = true;
    }
    return platform::RegularFile(start_, below);
  }

 private:
  // What follows the start directory and its separator in path; empty when
  // path does not lie below it.
  std::string_view Below(std::string_view path) const {
    if (path_.empty() || path.size() <= path_.size() || !path.starts_with(path_)) {
      return {};
    }
    if (platform::EndsWithSeparator(path_)) {
      return path.substr(path_.size());
    }
    return path[path_.size()] == platform::kPathSeparator ? path.substr(path_.size() + 1)
                                                          : std::string_view();
  }

  std::string path_;
  platform::StartDirectory start_;
  bool opened_ = false;
};

thread_local ScanStart scanStart;
thread_local std::size_t viewBytes = kDefaultViewBytes;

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

void SetScanStartDirectory(std::string_view directory) {
  scanStart.Set(directory);
}

void SetScanViewBytes(std::size_t bytes) {
  viewBytes = bytes;
}

bool IsLineEnd(char c) {
  return IsEnd(static_cast<unsigned char>(c));
}

std::string GetLineText(const char* buffer, std::size_t position, std::size_t dataEnd) {
  if (position >= dataEnd) {
    return {};
  }
  const auto* data = reinterpret_cast<const unsigned char*>(buffer);
  const LineBounds line = LineEnds().Bounds(data, position, dataEnd);
  return std::string(buffer + line.start, line.end - line.start);
}

int ScanFile(std::string_view searchText, const std::string& path, std::int64_t mode,
             bool ignoreCase, std::string_view contentIndent, std::string_view marker,
             const LineSink& insertLine) {
  const bool testMode = mode == 0;
  const bool listMode = mode == 1;
  const bool contextMode = mode < 0;
  if (!testMode && !listMode && !contextMode) {
    return 0;
  }
  if (!contextMode && searchText.empty()) {
    return 1;
  }
  // Context mode scans every byte, as a one-byte text would. The lowest mode
  // names a line that no file has, and has no positive counterpart.
  if (mode == std::numeric_limits<std::int64_t>::min()) {
    return 0;
  }
  const std::int64_t contextLine = contextMode ? -mode : 0;
  const Needle needle(contextMode ? std::string_view(" ") : searchText, ignoreCase);
  const std::size_t textLength = needle.Length();

  // An allocation failure while opening is the open's failure: the file is
  // then not read. After the open, one leaves the call (see the header).
  platform::RegularFile file;
  try {
    file = scanStart.Open(path);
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
  ScanBuffer buffer;
  unsigned char* const readBuffer = viewed != nullptr ? nullptr : buffer.Get(capacity);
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
      if (scanFrom < limit && needle.Find(data, scanFrom, limit) != kNotFound) {
        return shrank() ? 0 : 1;
      }
    } else if (listMode) {
      std::size_t position = scanFrom;
      while (position < limit) {
        const std::size_t match = needle.Find(data, position, limit);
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
          if (data[found] == kCr && ByteAt(block, start, next) && IsEnd(next)) {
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
