#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/line_ends.h"
#include "platform/text/bytes16.h"

namespace engine {

// Counts lines the way the results show them: every CR or LF ends a line,
// except a CR or LF right after a CR that ended one, which belongs to it.
// Sixteen bytes are counted at a time; the state carries from one call to
// the next, so a file is counted in pieces as it is read.
class LineCounter {
 public:
  // The number of the line the counting has reached; the first line is 1.
  std::int64_t Line() const { return line_; }

  // Counts the line ends of data[begin, end). When the line number reaches
  // target at some byte, stops there and returns that byte's position;
  // otherwise returns std::string_view::npos with everything counted.
  std::size_t CountUntil(const unsigned char* data, std::size_t begin, std::size_t end,
                         std::int64_t target) {
    while (begin < end) {
      // One byte with the carried state, then at most 255 vectors so that a
      // byte-wide count cannot overflow.
      const std::size_t chunkEnd = std::min(end, begin + 1 + 255 * kVector);
      std::int64_t counted = IsLineEnd(data[begin]) && !afterCountedCr_ ? 1 : 0;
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
    return std::string_view::npos;
  }

  std::size_t CountAll(const unsigned char* data, std::size_t begin, std::size_t end) {
    return CountUntil(data, begin, end, std::numeric_limits<std::int64_t>::max());
  }

  // Bytes without a line end were passed over.
  void PassPlainBytes() { afterCountedCr_ = false; }

 private:
  static constexpr std::size_t kVector = platform::kBytes16;

  // The sum of the sixteen bytes: pairs of bytes added into 16-bit lanes, and
  // the lanes summed by one multiplication.
  static std::uint64_t SumOfBytes(platform::Bytes16 bytes) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    const platform::MaskWords words = platform::Words(bytes);
    const std::uint64_t pairs = (words.word[0] & kLowBytes) + ((words.word[0] >> 8) & kLowBytes) +
                                (words.word[1] & kLowBytes) + ((words.word[1] >> 8) & kLowBytes);
    return (pairs * kLanes) >> 48;
  }

  // Most files hold no CR, and then every LF ends a line. Counts the LFs of
  // data[from, to), at most 255 vectors of bytes, into lineFeeds; false when
  // a CR is among them. A comparison's true is 0xFF, so subtracting it adds one.
  bool CountLineFeeds(const unsigned char* data, std::size_t from, std::size_t to,
                      std::size_t& lineFeeds) const {
    using platform::AsBytes16;
    using platform::Load16;
    platform::Bytes16 sums{};
    platform::Bytes16 crs{};
    std::size_t at = from;
    for (; at + 4 * kVector <= to; at += 4 * kVector) {
      const platform::Bytes16 a = Load16(data + at);
      const platform::Bytes16 b = Load16(data + at + kVector);
      const platform::Bytes16 c = Load16(data + at + 2 * kVector);
      const platform::Bytes16 d = Load16(data + at + 3 * kVector);
      sums -= AsBytes16(a == lf_);
      sums -= AsBytes16(b == lf_);
      sums -= AsBytes16(c == lf_);
      sums -= AsBytes16(d == lf_);
      crs |= AsBytes16((a == cr_) | (b == cr_) | (c == cr_) | (d == cr_));
    }
    for (; at + kVector <= to; at += kVector) {
      const platform::Bytes16 bytes = Load16(data + at);
      sums -= AsBytes16(bytes == lf_);
      crs |= AsBytes16(bytes == cr_);
    }
    std::size_t tailFeeds = 0;
    if (at < to && to - from >= kVector) {
      // The last bytes as one vector that ends at `to`, with the lanes
      // already counted masked off.
      const platform::Bytes16 bytes = Load16(data + to - kVector);
      const platform::Bytes16 fresh = platform::LastLanes(to - at);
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
    if (platform::Any(crs)) {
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
    using platform::AsBytes16;
    using platform::Load16;
    platform::Bytes16 sums{};
    platform::Bytes16 crPairs{};
    std::size_t at = from;
    for (; at + kVector <= to; at += kVector) {
      const platform::Bytes16 bytes = Load16(data + at);
      const platform::Bytes16 previousIsCr = AsBytes16(Load16(data + at - 1) == cr_);
      const platform::Bytes16 ends = AsBytes16((bytes == cr_) | (bytes == lf_));
      sums += ends & ~previousIsCr & one_;
      crPairs |= AsBytes16(bytes == cr_) & previousIsCr;
    }
    crRun = crRun || platform::Any(crPairs);
    auto counted = static_cast<std::int64_t>(SumOfBytes(sums));
    for (; at < to; ++at) {
      counted += IsLineEnd(data[at]) && data[at - 1] != kCr ? 1 : 0;
      crRun = crRun || (data[at] == kCr && data[at - 1] == kCr);
    }
    return counted;
  }

  bool Step(unsigned char byte) {
    const bool counted = IsLineEnd(byte) && !afterCountedCr_;
    line_ += counted ? 1 : 0;
    afterCountedCr_ = counted && byte == kCr;
    return counted;
  }

  std::int64_t line_ = 1;
  bool afterCountedCr_ = false;
  platform::Bytes16 cr_ = platform::Broadcast16(kCr);
  platform::Bytes16 lf_ = platform::Broadcast16(kLf);
  platform::Bytes16 one_ = platform::Broadcast16(1);
};

}  // namespace engine
