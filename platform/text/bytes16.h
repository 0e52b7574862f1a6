#pragma once

// Sixteen bytes handled as one value. GCC and Clang map it to the machine's
// vector registers where it has them and to plain code elsewhere, so the hot
// byte loops that use it need no per-machine code.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

using Bytes16 = unsigned char __attribute__((vector_size(16)));
inline constexpr std::size_t kBytes16 = sizeof(Bytes16);

inline Bytes16 Load16(const unsigned char* bytes) {
  Bytes16 value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Build it once, outside a loop: compilers may turn it into sixteen byte
// stores and a reload.
inline Bytes16 Broadcast16(unsigned char byte) {
  return Bytes16{} + byte;
}

// A comparison gives 0 or 0xFF in each byte, typed as signed bytes.
template <typename Mask>
inline Bytes16 AsBytes16(Mask mask) {
  static_assert(sizeof(Mask) == sizeof(Bytes16));
  Bytes16 value;
  std::memcpy(&value, &mask, sizeof value);
  return value;
}

struct MaskWords {
  std::uint64_t word[2];
};

inline MaskWords Words(Bytes16 mask) {
  MaskWords words;
  std::memcpy(&words, &mask, sizeof words);
  return words;
}

inline bool Any(Bytes16 mask) {
  const MaskWords words = Words(mask);
  return (words.word[0] | words.word[1]) != 0;
}

// Offset, in memory order, of the first set byte of a nonzero mask word.
inline unsigned FirstSetByte(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<unsigned>(std::countr_zero(word)) / 8;
  } else {
    return static_cast<unsigned>(std::countl_zero(word)) / 8;
  }
}

// Offset, in memory order, of the last set byte of a nonzero mask word.
inline unsigned LastSetByte(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return 7 - static_cast<unsigned>(std::countl_zero(word)) / 8;
  } else {
    return 7 - static_cast<unsigned>(std::countr_zero(word)) / 8;
  }
}

// Offset of the first set byte of a nonzero mask.
inline unsigned FirstSetByte(Bytes16 mask) {
  const MaskWords words = Words(mask);
  return words.word[0] != 0 ? FirstSetByte(words.word[0]) : 8 + FirstSetByte(words.word[1]);
}

// Offset of the last set byte of a nonzero mask.
inline unsigned LastSetByte(Bytes16 mask) {
  const MaskWords words = Words(mask);
  return words.word[1] != 0 ? 8 + LastSetByte(words.word[1]) : LastSetByte(words.word[0]);
}

// Sixteen lanes off, then sixteen on.
inline constexpr unsigned char kLanesOffThenOn[2 * kBytes16] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A mask with only the last `count` lanes on, count at most sixteen: for the
// vector that ends a run of bytes, whose first lanes were looked at already.
inline Bytes16 LastLanes(std::size_t count) {
  return Load16(kLanesOffThenOn + count);
}

inline std::uint64_t ClearByte(std::uint64_t word, unsigned offset) {
  const unsigned shift = std::endian::native == std::endian::little ? offset * 8 : (7 - offset) * 8;
  return word & ~(std::uint64_t{0xFF} << shift);
}

}  // namespace platform
