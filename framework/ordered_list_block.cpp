#include "framework/ordered_list_block.h"

#include <algorithm>
#include <new>
#include <utility>

namespace framework {

using list_blocks::Slot;

void OrderedList::Block::Grow(std::size_t more) {
  if (gapBytes > bytes.size() / 2) {
    Repack(bytes.data(), more);
  } else {
    // Grow by a quarter: a block's bytes are most of the list's memory.
    const std::size_t size = bytes.size();
    bytes.reserve(std::max(size + more, size + size / 4 + 256));
  }
}

void OrderedList::Block::Repack(const char* source, std::size_t spare) {
  std::size_t live = 0;
  for (const Slot& slot : entries)
    live += static_cast<std::size_t>(slot.length);
  std::vector<char> packed;
  packed.reserve(live + std::max(spare, live / 8));
  for (Slot& slot : entries) {
    const std::size_t offset = packed.size();
    const char* from = source + slot.offset;
    packed.insert(packed.end(), from, from + slot.length);
    slot.offset = offset;
  }
  bytes = std::move(packed);
  gapBytes = 0;
}

void OrderedList::Block::TryRepack() noexcept {
  try {
    Repack(bytes.data(), 0);
  } catch (const std::bad_alloc&) {
    // The gaps stay until memory allows; the items are all there.
  }
}

}  // namespace framework
