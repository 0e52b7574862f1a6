#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework {

// A sequence of text items with order statistics: reading, inserting and
// erasing at an index cost far less than moving every later item, so a list
// of a million items stays fast however it is edited. A sorted add places an
// item among the items that have a sort key; items without one (as the
// owner's key function decides) stay with the keyed item above them, so a
// sorted add never lands inside such a run.
class OrderedList {
 public:
  // Returns the part of an item's text that it sorts by, or nothing for items
  // that travel with the item above them.
  using SortKeyFunction = std::function<std::optional<std::string_view>(std::string_view)>;

  OrderedList();
  ~OrderedList();
  OrderedList(const OrderedList&) = delete;
  OrderedList& operator=(const OrderedList&) = delete;

  // Without a key function every item sorts by its whole text.
  void SetSortKey(SortKeyFunction keyOf);

  int Count() const { return count_; }
  // The item's text, valid until the list next changes.
  std::string_view Text(int index) const;
  // Inserts before the item at index; an index of Count() or -1 appends.
  // The list keeps a copy of the text, which may be one of its own items.
  // All the memory an insert needs is taken before the list changes: when
  // it cannot be had, std::bad_alloc leaves the list as it was.
  void Insert(int index, std::string_view text);
  // The same, calling beforeChange() once the insert can no longer fail,
  // just before the list changes: an owner tells its viewers there.
  template <typename BeforeChange>
  void Insert(int index, std::string_view text, BeforeChange beforeChange) {
    InsertNotifying(
        index, text, [](void* call) { (*static_cast<BeforeChange*>(call))(); }, &beforeChange);
  }
  // Erasing never fails: it frees memory, and compacts what is left only
  // where memory allows.
  void Erase(int index);
  // Erases the items [index, index + count) that exist, in one step however
  // many blocks they fill.
  void Erase(int index, int count);
  // Inserts before the first keyed item whose key sorts after the new item's
  // key (ASCII case ignored, then byte order), or at the end. Keyed items are
  // expected in that order, as sorted adds leave them. Returns the index.
  int AddSorted(std::string_view text);
  // Where AddSorted would put text.
  int SortedIndexFor(std::string_view text) const;
  void Clear();

  // Case-insensitive ordering used by sorted adds: ASCII letters folded,
  // ties broken by the bytes themselves.
  static int CompareKeys(std::string_view a, std::string_view b);

 private:
  // Items live in blocks with a summary each, both in ordered_list_block.h;
  // a Fenwick tree over the block sizes turns an index into a block and an
  // offset in O(log blocks).
  struct Block;
  struct BlockSummary;
  // A key to place, and the same key folded once.
  struct Probe;

  std::optional<std::string_view> KeyOf(std::string_view text) const;
  // Block and offset of an index; an index of Count() gives the end of the last block.
  std::pair<std::size_t, std::size_t> Locate(int index) const;
  int BlockStart(std::size_t block) const;
  void AddToSize(std::size_t block, int delta);
  // Recomputes the Fenwick nodes from `block` on; those before it stay right.
  void RebuildSizesFrom(std::size_t block);
  void InsertNotifying(int index, std::string_view text, void (*beforeChange)(void*),
                       void* context);
  // Puts an item in a block that has room for it; allocates nothing, except
  // for a split, which is left undone when memory is short.
  void InsertAt(std::size_t block, std::size_t offset, std::string_view text);
  // Splits a block one item over its size, the item at offset just inserted.
  // Takes all its memory before it changes anything: std::bad_alloc leaves
  // the block whole.
  void Split(std::size_t block, std::size_t offset);
  // Erases up to `most` items of a block from offset on; returns how many.
  int EraseInBlock(std::size_t block, std::size_t offset, int most);
  // Records the print of the item just inserted at offset.
  void AddPrint(Block& block, std::size_t offset, std::optional<std::string_view> key);
  // Recomputes every print of a block after its shared start changed.
  void RefreshPrints(Block& block);
  // Works out the shared start of a block's keyed items afresh, and the prints.
  // Both parts of a split block share at least what the whole shared, its
  // first knownShared folded bytes (already in block.shared), and the prints
  // were taken after them: only what lies beyond is compared, and prints are
  // taken again only when the shared start grew.
  void ResetShared(Block& block, std::size_t knownShared);
  // The offset in a block before which a sorted add puts the key.
  std::size_t SortedOffsetIn(const Block& block, const Probe& probe) const;
  // Compares the key of a block's item with the probe's.
  int CompareItem(const Block& block, std::size_t offset, const Probe& probe) const;
  // Sets a block's summary from its items at or before `from`.
  void Summarize(std::size_t block, int from);
  // Compares the last key at or before the end of `block` with the probe's;
  // nothing when no keyed item stands there.
  std::optional<int> CompareBlockKey(std::size_t block, const Probe& probe) const;
  // Whether the last key at or before the end of `block` sorts after the probe's.
  bool SortsAfter(std::size_t block, const Probe& probe) const;
  // The first block whose keys reach past the probe's, or blocks_.size().
  std::size_t SortedBlockFor(const Probe& probe) const;

  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<BlockSummary> summaries_;
  std::vector<int> sizeTree_;  // Fenwick tree of the block sizes
  int count_ = 0;
  SortKeyFunction keyOf_;
  // Sorted adds in walk order come in runs that land in one block: the block
  // of the last insert is tried first.
  mutable std::size_t recentBlock_ = 0;
  // The block an index was last found in, and the index of its first item:
  // lists are mostly read and filled in order, so the next index lies in the
  // same block or the next one nearly always. -1 when nothing is known.
  mutable std::size_t locatedBlock_ = 0;
  mutable int locatedStart_ = -1;
  mutable std::string folded_;  // the probe key, folded
};

}  // namespace framework
