#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/text/ascii_case.h"
#include "platform/text/bytes16.h"

namespace engine {

// The search text prepared for matching. Folding case only ever adds 32 to
// 'A'..'Z', so a folded letter of the text matches a byte exactly when the
// byte with bit 0x20 set equals it; every other byte must be equal as it is.
// The text itself is not copied: it must outlive the needle, and it must not
// be empty.
class Needle {
 public:
  Needle(std::string_view text, bool ignoreCase)
      : text_(reinterpret_cast<const unsigned char*>(text.data())),
        length_(text.size()),
        ignoreCase_(ignoreCase),
        first_(platform::Broadcast16(Folded(text_[0]))),
        firstBits_(platform::Broadcast16(IgnoredBits(text_[0]))),
        last_(platform::Broadcast16(Folded(text_[length_ - 1]))),
        lastBits_(platform::Broadcast16(IgnoredBits(text_[length_ - 1]))) {}

  std::size_t Length() const { return length_; }

  // First position p in [from, limit) where the text matches data[p, p +
  // Length()), or std::string_view::npos. Bytes up to limit + Length() - 1
  // are read. Whole vectors of candidates are filtered on the text's first
  // and last bytes.
  std::size_t Find(const unsigned char* data, std::size_t from, std::size_t limit) const {
    const std::size_t lastOffset = length_ - 1;
    std::size_t at = from;
    at = ignoreCase_ ? SkipToCandidates<true>(data, at, limit, lastOffset)
                     : SkipToCandidates<false>(data, at, limit, lastOffset);
    for (; at + kVector <= limit; at += kVector) {
      const platform::Bytes16 candidates = Candidates(data + at, lastOffset);
      if (!platform::Any(candidates)) {
        continue;
      }
      const platform::MaskWords words = platform::Words(candidates);
      for (unsigned half = 0; half < 2; ++half) {
        for (std::uint64_t word = words.word[half]; word != 0;) {
          const unsigned offset = platform::FirstSetByte(word);
          const std::size_t position = at + half * 8 + offset;
          if (MatchesAt(data + position)) {
            return position;
          }
          word = platform::ClearByte(word, offset);
        }
      }
    }
    const unsigned char first = Folded(text_[0]);
    for (; at < limit; ++at) {
      if (Folded(data[at]) == first && MatchesAt(data + at)) {
        return at;
      }
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::size_t kVector = platform::kBytes16;

  // The positions of the sixteen at `at` whose first and last bytes match the
  // text's; without case folding no bits are ignored.
  template <bool kFolding = true>
  platform::Bytes16 Candidates(const unsigned char* at, std::size_t lastOffset) const {
    platform::Bytes16 heads = platform::Load16(at);
    platform::Bytes16 tails = platform::Load16(at + lastOffset);
    if constexpr (kFolding) {
      heads |= firstBits_;
      tails |= lastBits_;
    }
    return platform::AsBytes16((heads == first_) & (tails == last_));
  }

  // Passes over four vectors at a time while none holds a candidate: more
  // loads under way at once, where a file's bytes come from memory rather
  // than cache. Returns where a candidate may be.
  template <bool kFolding>
  std::size_t SkipToCandidates(const unsigned char* data, std::size_t at, std::size_t limit,
                               std::size_t lastOffset) const {
    for (; at + 4 * kVector <= limit; at += 4 * kVector) {
      __builtin_prefetch(data + at + 4096);
      if (platform::Any(Candidates<kFolding>(data + at, lastOffset) |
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
  platform::Bytes16 first_;
  platform::Bytes16 firstBits_;
  platform::Bytes16 last_;
  platform::Bytes16 lastBits_;
};

}  // namespace engine
