#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/ordered_list.h"

// The blocks an OrderedList keeps its items in. Only the list's own code
// includes this; users of the list read framework/ordered_list.h alone.
namespace framework {

namespace list_blocks {

// Items live in blocks of at most kMaxBlock.
constexpr std::size_t kMaxBlock = 256;
constexpr std::size_t kPrefixBytes = 45;

// One item: where its text lies in its block's bytes, and sixteen bytes of
// its folded key taken after the prefix that every keyed item of its block
// shares, enough to place most keys in a block without reading the texts.
// Prints compare as their keys do, except that equal prints may still differ.
struct Slot {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint64_t offset : 63 = 0;
  std::uint64_t keyed : 1 = 0;
  std::uint64_t length = 0;
};

}  // namespace list_blocks

struct OrderedList::Block {
  // The texts of the items back to back, with gaps where items were erased.
  std::vector<char> bytes;
  std::size_t gapBytes = 0;
  std::vector<list_blocks::Slot> entries;
  std::size_t keyedCount = 0;
  // The folded start that all keyed items of the block share.
  std::size_t sharedLength = 0;
  bool hasShared = false;
  char shared[list_blocks::kPrefixBytes] = {};

  std::size_t Size() const { return entries.size(); }
  std::string_view Text(std::size_t i) const {
    return {bytes.data() + entries[i].offset, static_cast<std::size_t>(entries[i].length)};
  }

  // Makes sure the bytes take `more` without moving.
  void MakeRoom(std::size_t more) {
    if (bytes.capacity() - bytes.size() < more)
      Grow(more);
  }
  // Copies text into the bytes, which have room for it; returns its offset there.
  std::size_t Store(std::string_view text) {
    const std::size_t offset = bytes.size();
    bytes.insert(bytes.end(), text.begin(), text.end());
    return offset;
  }
  // Makes room for `more` bytes by repacking or growing the bytes.
  void Grow(std::size_t more);
  // Rewrites the bytes without gaps from `source` (the block's own bytes, or
  // those of the block it was split from), with room for `spare` more.
  // Unchanged when the memory cannot be had.
  void Repack(const char* source, std::size_t spare);
  // Repack of the block's own bytes where memory allows; the gaps stay otherwise.
  void TryRepack() noexcept;
};

// What the search over blocks needs of each block, kept side by side for all
// blocks so that search stays in cache: where the block's last keyed item is
// and the start of its key, folded.
struct OrderedList::BlockSummary {
  int lastKeyed = -1;
  unsigned char prefixLength = 0;
  bool wholeKey = false;
  char prefix[list_blocks::kPrefixBytes] = {};

  // The last keyed item is at `offset`, with this key.
  void SetKey(int offset, std::string_view key);
};

}  // namespace framework
