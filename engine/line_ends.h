#pragma once

#include <cstddef>

#include "platform/text/bytes16.h"

namespace engine {

inline constexpr unsigned char kCr = '\r';
inline constexpr unsigned char kLf = '\n';

// True for CR (13) and LF (10).
constexpr bool IsLineEnd(unsigned char c) {
  return c == kCr || c == kLf;
}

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
      const platform::Bytes16 ends = Ends(platform::Load16(data + at));
      if (platform::Any(ends)) {
        return at + platform::FirstSetByte(ends);
      }
    }
    while (at < limit && !IsLineEnd(data[at])) {
      ++at;
    }
    return at;
  }

  // The position after the last CR or LF in data[0, end), or 0.
  std::size_t FindBackward(const unsigned char* data, std::size_t end) const {
    for (; end >= kVector; end -= kVector) {
      const platform::Bytes16 ends = Ends(platform::Load16(data + end - kVector));
      if (platform::Any(ends)) {
        return end - kVector + platform::LastSetByte(ends) + 1;
      }
    }
    while (end > 0 && !IsLineEnd(data[end - 1])) {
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
  static constexpr std::size_t kVector = platform::kBytes16;

  platform::Bytes16 Ends(platform::Bytes16 bytes) const {
    return platform::AsBytes16((bytes == cr_) | (bytes == lf_));
  }

  platform::Bytes16 cr_ = platform::Broadcast16(kCr);
  platform::Bytes16 lf_ = platform::Broadcast16(kLf);
};

}  // namespace engine
