#include "framework/ordered_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/ordered_list_block.h"
#include "platform/text/ascii_case.h"

namespace framework {

using list_blocks::kMaxBlock;
using list_blocks::kPrefixBytes;
using list_blocks::Slot;

struct OrderedList::Probe {
  std::string_view key;
  std::string_view folded;
};

namespace {

unsigned char FoldedAt(std::string_view text, std::size_t at) {
  return platform::FoldAscii(static_cast<unsigned char>(text[at]));
}

// Eight folded bytes of key from `skip` on, big-endian, zero past its end.
std::uint64_t FoldedWord(std::string_view key, std::size_t skip) {
  std::uint64_t bytes = 0;
  for (std::size_t i = skip; i < skip + 8; ++i) {
    bytes = bytes << 8 | (i < key.size() ? FoldedAt(key, i) : 0u);
  }
  return bytes;
}

// The same from a key that is folded already.
std::uint64_t WordOf(std::string_view folded, std::size_t skip) {
  std::uint64_t bytes = 0;
  for (std::size_t i = skip; i < skip + 8; ++i) {
    bytes = bytes << 8 | (i < folded.size() ? static_cast<unsigned char>(folded[i]) : 0u);
  }
  return bytes;
}

int ComparePrints(std::uint64_t aHigh, std::uint64_t aLow, std::uint64_t bHigh,
                  std::uint64_t bLow) {
  if (aHigh != bHigh)
    return aHigh < bHigh ? -1 : 1;
  if (aLow != bLow)
    return aLow < bLow ? -1 : 1;
  return 0;
}

void FoldInto(std::string& out, std::string_view key) {
  out.resize(key.size());
  for (std::size_t i = 0; i < key.size(); ++i)
    out[i] = static_cast<char>(FoldedAt(key, i));
}

}  // namespace

void OrderedList::BlockSummary::SetKey(int offset, std::string_view key) {
  lastKeyed = offset;
  std::size_t length = key.size() < kPrefixBytes ? key.size() : kPrefixBytes;
  for (std::size_t i = 0; i < length; ++i)
    prefix[i] = static_cast<char>(FoldedAt(key, i));
  prefixLength = static_cast<unsigned char>(length);
  wholeKey = length == key.size();
}

OrderedList::OrderedList() = default;
OrderedList::~OrderedList() = default;

void OrderedList::SetSortKey(SortKeyFunction keyOf) {
  keyOf_ = std::move(keyOf);
}

std::optional<std::string_view> OrderedList::KeyOf(std::string_view text) const {
  if (!keyOf_)
    return text;
  return keyOf_(text);
}

int OrderedList::BlockStart(std::size_t block) const {
  int sum = 0;
  for (std::size_t i = block; i > 0; i &= i - 1)
    sum += sizeTree_[i - 1];
  return sum;
}

void OrderedList::AddToSize(std::size_t block, int delta) {
  if (locatedStart_ >= 0 && block < locatedBlock_)
    locatedStart_ += delta;
  for (std::size_t i = block + 1; i <= sizeTree_.size(); i += i & (~i + 1)) {
    sizeTree_[i - 1] += delta;
  }
}

void OrderedList::RebuildSizesFrom(std::size_t block) {
  locatedStart_ = -1;  // blocks came or went
  sizeTree_.resize(blocks_.size());
  // Node j (from 1) sums the sizes of blocks j - lowbit(j) + 1 to j: its own
  // block and the nodes j - 1, j - 2, j - 4, ... below lowbit(j), which all
  // come before it.
  for (std::size_t j = block + 1; j <= blocks_.size(); ++j) {
    int sum = static_cast<int>(blocks_[j - 1]->Size());
    const std::size_t lowest = j & (~j + 1);
    for (std::size_t step = 1; step < lowest; step <<= 1)
      sum += sizeTree_[j - step - 1];
    sizeTree_[j - 1] = sum;
  }
}

std::pair<std::size_t, std::size_t> OrderedList::Locate(int index) const {
  if (blocks_.empty())
    return {0, 0};
  if (index >= count_)
    return {blocks_.size() - 1, blocks_.back()->Size()};
  if (locatedStart_ >= 0 && index >= locatedStart_) {
    const int size = static_cast<int>(blocks_[locatedBlock_]->Size());
    if (index < locatedStart_ + size)
      return {locatedBlock_, static_cast<std::size_t>(index - locatedStart_)};
    if (index == locatedStart_ + size && locatedBlock_ + 1 < blocks_.size()) {
      // Blocks are never empty, so the next one starts with this index.
      ++locatedBlock_;
      locatedStart_ = index;
      return {locatedBlock_, 0};
    }
  }
  // Descend the Fenwick tree to the block that holds the index.
  std::size_t block = 0;
  int remaining = index;
  std::size_t step = 1;
  while (step * 2 <= sizeTree_.size())
    step *= 2;
  for (; step > 0; step /= 2) {
    std::size_t next = block + step;
    if (next <= sizeTree_.size() && sizeTree_[next - 1] <= remaining) {
      block = next;
      remaining -= sizeTree_[next - 1];
    }
  }
  locatedBlock_ = block;
  locatedStart_ = index - remaining;
  return {block, static_cast<std::size_t>(remaining)};
}

std::string_view OrderedList::Text(int index) const {
  if (index < 0 || index >= count_)
    throw std::out_of_range("OrderedList::Text");
  auto [block, offset] = Locate(index);
  return blocks_[block]->Text(offset);
}

void OrderedList::Insert(int index, std::string_view text) {
  InsertNotifying(index, text, nullptr, nullptr);
}

void OrderedList::InsertNotifying(int index, std::string_view text, void (*beforeChange)(void*),
                                  void* context) {
  if (index < 0 || index > count_)
    index = count_;
  // Everything the insert needs is allocated first; from the notice on,
  // nothing can fail.
  std::unique_ptr<Block> firstBlock;
  std::size_t block = 0;
  std::size_t offset = 0;
  if (blocks_.empty()) {
    firstBlock = std::make_unique<Block>();
    blocks_.reserve(1);
    summaries_.reserve(1);
    sizeTree_.reserve(1);
  } else {
    std::tie(block, offset) = Locate(index);
  }
  Block& target = firstBlock ? *firstBlock : *blocks_[block];
  // Making room may move the block's bytes: a text taken from them is copied first.
  std::string own;
  const char* bytes = target.bytes.data();
  if (!text.empty() && std::greater_equal<>()(text.data(), bytes) &&
      std::less<>()(text.data(), bytes + target.bytes.size())) {
    own.assign(text);
    text = own;
  }
  if (target.entries.capacity() == target.entries.size())
    target.entries.reserve(std::max(kMaxBlock + 1, target.entries.size() + 1));
  target.MakeRoom(text.size());
  if (beforeChange)
    beforeChange(context);

  if (firstBlock) {
    blocks_.push_back(std::move(firstBlock));
    summaries_.emplace_back();
    RebuildSizesFrom(0);
  }
  InsertAt(block, offset, text);
}

void OrderedList::InsertAt(std::size_t block, std::size_t offset, std::string_view text) {
  Block& target = *blocks_[block];
  Slot slot;
  slot.offset = target.Store(text);
  slot.length = text.size();
  target.entries.insert(target.entries.begin() + static_cast<std::ptrdiff_t>(offset), slot);
  std::optional<std::string_view> key = KeyOf(text);
  AddPrint(target, offset, key);
  ++count_;
  recentBlock_ = block;
  BlockSummary& summary = summaries_[block];
  int at = static_cast<int>(offset);
  if (summary.lastKeyed >= at)
    ++summary.lastKeyed;
  if (key && at > summary.lastKeyed)
    summary.SetKey(at, *key);
  AddToSize(block, 1);
  if (target.Size() <= kMaxBlock)
    return;
  try {
    Split(block, offset);
  } catch (const std::bad_alloc&) {
    // The block stays one item over until memory allows; the next insert
    // into it tries again. The item itself is in.
  }
}

namespace {

// Room for one more element without the vector growing one element at a time.
template <typename T>
void RoomForOneMore(std::vector<T>& items) {
  if (items.size() == items.capacity())
    items.reserve(items.size() + items.size() / 2 + 8);
}

}  // namespace

void OrderedList::Split(std::size_t block, std::size_t offset) {
  Block& target = *blocks_[block];
  // An item added at the block's end (as items added in order are) starts
  // the new block, which leaves this one full; otherwise, and for a block
  // that grew further while memory was short, each half takes half. Each
  // part shares at least what the whole block shared, usually more: prints
  // taken after a longer shared start tell more keys apart.
  const bool appended = offset + 1 == target.Size() && target.Size() == kMaxBlock + 1;
  const std::size_t middle = appended ? offset : target.Size() / 2;
  // Everything the split needs is allocated before either part changes.
  auto upper = std::make_unique<Block>();
  upper->entries.reserve(kMaxBlock + 1);
  upper->entries.assign(target.entries.begin() + static_cast<std::ptrdiff_t>(middle),
                        target.entries.end());
  // Items added in order go on to fill the new block as they filled this one:
  // room for as many bytes at once spares growing it step by step.
  upper->Repack(target.bytes.data(), appended ? target.bytes.size() - target.gapBytes : 0);
  RoomForOneMore(blocks_);
  RoomForOneMore(summaries_);
  RoomForOneMore(sizeTree_);

  std::size_t movedBytes = 0;
  for (const Slot& slot : upper->entries)
    movedBytes += static_cast<std::size_t>(slot.length);
  target.entries.resize(middle);
  target.gapBytes += movedBytes;
  const std::size_t knownShared = target.hasShared ? target.sharedLength : 0;
  std::memcpy(upper->shared, target.shared, knownShared);
  ResetShared(target, knownShared);
  ResetShared(*upper, knownShared);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
  summaries_.insert(summaries_.begin() + static_cast<std::ptrdiff_t>(block) + 1, BlockSummary{});
  Summarize(block, static_cast<int>(blocks_[block]->Size()) - 1);
  Summarize(block + 1, static_cast<int>(blocks_[block + 1]->Size()) - 1);
  RebuildSizesFrom(block);
  if (offset >= middle)
    recentBlock_ = block + 1;
  blocks_[block]->TryRepack();
}

void OrderedList::AddPrint(Block& block, std::size_t offset, std::optional<std::string_view> key) {
  Slot& slot = block.entries[offset];
  if (!key)
    return;
  slot.keyed = 1;
  ++block.keyedCount;
  if (!block.hasShared) {
    // The first keyed item: its start is what the block shares so far.
    block.sharedLength = key->size() < kPrefixBytes ? key->size() : kPrefixBytes;
    for (std::size_t i = 0; i < block.sharedLength; ++i) {
      block.shared[i] = static_cast<char>(FoldedAt(*key, i));
    }
    block.hasShared = true;
  }
  std::size_t common = 0;
  while (common < block.sharedLength && common < key->size() &&
         static_cast<unsigned char>(block.shared[common]) == FoldedAt(*key, common)) {
    ++common;
  }
  slot.high = FoldedWord(*key, common);
  slot.low = FoldedWord(*key, common + 8);
  if (common < block.sharedLength) {
    block.sharedLength = common;
    RefreshPrints(block);
  }
}

void OrderedList::ResetShared(Block& block, std::size_t knownShared) {
  block.hasShared = false;
  block.sharedLength = 0;
  block.keyedCount = 0;
  for (std::size_t i = 0; i < block.Size(); ++i) {
    if (!block.entries[i].keyed)
      continue;
    ++block.keyedCount;
    std::string_view key = *KeyOf(block.Text(i));
    if (!block.hasShared) {
      block.sharedLength = key.size() < kPrefixBytes ? key.size() : kPrefixBytes;
      for (std::size_t k = knownShared; k < block.sharedLength; ++k) {
        block.shared[k] = static_cast<char>(FoldedAt(key, k));
      }
      block.hasShared = true;
      continue;
    }
    std::size_t common = knownShared;
    while (common < block.sharedLength && common < key.size() &&
           static_cast<unsigned char>(block.shared[common]) == FoldedAt(key, common)) {
      ++common;
    }
    block.sharedLength = common;
  }
  if (block.hasShared && block.sharedLength != knownShared)
    RefreshPrints(block);
}

void OrderedList::RefreshPrints(Block& block) {
  for (std::size_t i = 0; i < block.Size(); ++i) {
    Slot& slot = block.entries[i];
    if (!slot.keyed)
      continue;
    std::string_view key = *KeyOf(block.Text(i));
    slot.high = FoldedWord(key, block.sharedLength);
    slot.low = FoldedWord(key, block.sharedLength + 8);
  }
}

void OrderedList::Erase(int index) {
  Erase(index, 1);
}

void OrderedList::Erase(int index, int count) {
  if (index < 0 || index >= count_ || count <= 0)
    return;
  count = std::min(count, count_ - index);
  auto [first, offset] = Locate(index);
  // The blocks that empty are side by side: the tail of the first block,
  // whole blocks, and the head of the last one go.
  std::size_t block = first;
  std::size_t emptiedFrom = blocks_.size();
  std::size_t emptiedTo = blocks_.size();
  int left = count;
  while (left > 0) {
    const int taken = EraseInBlock(block, offset, left);
    left -= taken;
    if (blocks_[block]->entries.empty()) {
      if (emptiedFrom == blocks_.size())
        emptiedFrom = block;
      emptiedTo = block + 1;
    } else {
      AddToSize(block, -taken);
    }
    ++block;
    offset = 0;
  }
  count_ -= count;
  if (emptiedFrom != blocks_.size()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(emptiedFrom),
                  blocks_.begin() + static_cast<std::ptrdiff_t>(emptiedTo));
    summaries_.erase(summaries_.begin() + static_cast<std::ptrdiff_t>(emptiedFrom),
                     summaries_.begin() + static_cast<std::ptrdiff_t>(emptiedTo));
    RebuildSizesFrom(std::min(first, emptiedFrom));
    recentBlock_ = 0;
  }
}

int OrderedList::EraseInBlock(std::size_t block, std::size_t offset, int most) {
  Block& target = *blocks_[block];
  const std::size_t end =
      std::min(target.Size(), offset + static_cast<std::size_t>(std::max(most, 0)));
  const auto begin = target.entries.begin();
  bool keyedGone = false;
  for (std::size_t i = offset; i < end; ++i) {
    const Slot& erased = target.entries[i];
    target.gapBytes += static_cast<std::size_t>(erased.length);
    if (erased.keyed) {
      --target.keyedCount;
      keyedGone = true;
    }
  }
  target.entries.erase(begin + static_cast<std::ptrdiff_t>(offset),
                       begin + static_cast<std::ptrdiff_t>(end));
  const int taken = static_cast<int>(end - offset);
  if (target.entries.empty())
    return taken;
  if (target.gapBytes > target.bytes.size() / 2)
    target.TryRepack();
  BlockSummary& summary = summaries_[block];
  const int from = static_cast<int>(offset);
  if (keyedGone && summary.lastKeyed >= from) {
    Summarize(block, static_cast<int>(target.Size()) - 1);
  } else if (summary.lastKeyed >= from) {
    summary.lastKeyed -= taken;
  }
  return taken;
}

void OrderedList::Summarize(std::size_t block, int from) {
  BlockSummary& summary = summaries_[block];
  summary = BlockSummary{};
  const Block& source = *blocks_[block];
  for (int i = from; i >= 0; --i) {
    auto offset = static_cast<std::size_t>(i);
    if (source.entries[offset].keyed) {
      summary.SetKey(i, *KeyOf(source.Text(offset)));
      return;
    }
  }
}

int OrderedList::CompareItem(const Block& block, std::size_t offset, const Probe& probe) const {
  const std::string_view key = *KeyOf(block.Text(offset));
  const std::string_view other = probe.key;
  const std::size_t n = std::min(key.size(), other.size());
  // Paths share long prefixes: skip equal bytes eight at a time before folding.
  std::size_t i = 0;
  while (i + 8 <= n && std::memcmp(key.data() + i, other.data() + i, 8) == 0)
    i += 8;
  for (; i < n; ++i) {
    unsigned char x = FoldedAt(key, i);
    auto y = static_cast<unsigned char>(probe.folded[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  if (key.size() != other.size())
    return key.size() < other.size() ? -1 : 1;
  int raw = key.compare(other);
  return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

std::optional<int> OrderedList::CompareBlockKey(std::size_t block, const Probe& probe) const {
  std::size_t b = block + 1;
  while (b > 0 && summaries_[b - 1].lastKeyed < 0)
    --b;
  if (b == 0)
    return std::nullopt;
  const BlockSummary& summary = summaries_[b - 1];
  const std::string_view folded = probe.folded;
  std::size_t shared = std::min<std::size_t>(summary.prefixLength, folded.size());
  const int order = std::memcmp(summary.prefix, folded.data(), shared);
  if (order != 0)
    return order < 0 ? -1 : 1;
  // Decided by length alone unless both may go on, or a tie needs the raw bytes.
  if (folded.size() == shared && summary.prefixLength > shared)
    return 1;
  if (summary.wholeKey && folded.size() > shared)
    return -1;
  return CompareItem(*blocks_[b - 1], static_cast<std::size_t>(summary.lastKeyed), probe);
}

bool OrderedList::SortsAfter(std::size_t block, const Probe& probe) const {
  auto order = CompareBlockKey(block, probe);
  return order && *order > 0;
}

std::size_t OrderedList::SortedBlockFor(const Probe& probe) const {
  // "The last keyed item up to the end of this block sorts after the key"
  // turns from false to true at most once along the list, because keyed
  // items are in order; the first block where it holds has the place.
  const std::size_t count = blocks_.size();
  const std::size_t recent = recentBlock_;
  if (recent < count) {
    if (SortsAfter(recent, probe)) {
      if (recent == 0 || !SortsAfter(recent - 1, probe))
        return recent;
    } else if (recent + 1 == count || SortsAfter(recent + 1, probe)) {
      return recent + 1;
    }
  }
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (SortsAfter(middle, probe)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

std::size_t OrderedList::SortedOffsetIn(const Block& block, const Probe& probe) const {
  const std::size_t size = block.Size();
  std::size_t firstKeyed = 0;
  while (firstKeyed < size && !block.entries[firstKeyed].keyed)
    ++firstKeyed;
  // A key that sorts before the shared start sorts before every keyed item.
  const std::string_view folded = probe.folded;
  const std::size_t shared = std::min(block.sharedLength, folded.size());
  const int order = std::memcmp(folded.data(), block.shared, shared);
  if (order != 0)
    return order < 0 ? firstKeyed : size;
  if (shared < block.sharedLength)
    return firstKeyed;
  const std::uint64_t high = WordOf(folded, block.sharedLength);
  const std::uint64_t low = WordOf(folded, block.sharedLength + 8);
  // Whether the keyed item at i sorts after the key: the print decides unless
  // it ties, and then the texts do.
  auto after = [&](std::size_t i) {
    const Slot& slot = block.entries[i];
    const int printOrder = ComparePrints(slot.high, slot.low, high, low);
    return printOrder != 0 ? printOrder > 0 : CompareItem(block, i, probe) > 0;
  };
  if (block.keyedCount == size) {
    std::size_t first = 0;
    std::size_t last = size;
    while (first < last) {
      const std::size_t middle = (first + last) / 2;
      if (after(middle)) {
        last = middle;
      } else {
        first = middle + 1;
      }
    }
    return first;
  }
  // Items without keys stand between the keyed ones: search by the keyed
  // item at or before each middle, which decides for the whole stretch up to
  // the next keyed item.
  std::size_t first = firstKeyed;
  std::size_t last = size;
  while (first < last) {
    std::size_t middle = (first + last) / 2;
    std::size_t keyed = middle;
    while (keyed > first && !block.entries[keyed].keyed)
      --keyed;
    if (!block.entries[keyed].keyed) {
      // Nothing keyed in [first, middle]: the answer lies after middle.
      first = middle + 1;
    } else if (after(keyed)) {
      last = keyed;
    } else {
      first = keyed + 1;
      while (first < last && !block.entries[first].keyed)
        ++first;
    }
  }
  return first;
}

int OrderedList::AddSorted(std::string_view text) {
  int index = SortedIndexFor(text);
  Insert(index, text);
  return index;
}

int OrderedList::SortedIndexFor(std::string_view text) const {
  std::optional<std::string_view> key = KeyOf(text);
  if (!key || blocks_.empty())
    return count_;
  FoldInto(folded_, *key);
  const Probe probe{*key, folded_};
  const std::size_t block = SortedBlockFor(probe);
  if (block == blocks_.size())
    return count_;
  recentBlock_ = block;
  return BlockStart(block) + static_cast<int>(SortedOffsetIn(*blocks_[block], probe));
}

void OrderedList::Clear() {
  blocks_.clear();
  summaries_.clear();
  sizeTree_.clear();
  count_ = 0;
  recentBlock_ = 0;
  locatedStart_ = -1;
}

int OrderedList::CompareKeys(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // Paths share long prefixes: skip equal bytes eight at a time before folding.
  std::size_t i = 0;
  while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0)
    i += 8;
  for (; i < n; ++i) {
    unsigned char x = FoldedAt(a, i);
    unsigned char y = FoldedAt(b, i);
    if (x != y)
      return x < y ? -1 : 1;
  }
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  int raw = a.compare(b);
  return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

}  // namespace framework
