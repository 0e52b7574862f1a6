#include "framework/ordered_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using framework::OrderedList;

std::vector<std::string> Contents(const OrderedList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i)
    items.emplace_back(list.Text(i));
  return items;
}

// Items starting with a space travel with the item above, like content lines.
std::optional<std::string_view> KeyUnlessIndented(std::string_view text) {
  if (!text.empty() && text.front() == ' ')
    return std::nullopt;
  return text;
}

TEST(OrderedListTest, RandomEditsMatchAVector) {
  OrderedList list;
  std::vector<std::string> reference;
  std::mt19937 random(7);
  for (int step = 0; step < 8000; ++step) {
    int action = static_cast<int>(random() % 3);
    if (action < 2 || reference.empty()) {
      int index = static_cast<int>(random() % (reference.size() + 1));
      std::string text = "item" + std::to_string(step);
      list.Insert(index, text);
      reference.insert(reference.begin() + index, text);
    } else {
      int index = static_cast<int>(random() % reference.size());
      list.Erase(index);
      reference.erase(reference.begin() + index);
    }
    // Reads between edits, at random and in runs, as lists are drawn.
    if (!reference.empty()) {
      const int at = static_cast<int>(random() % reference.size());
      for (int k = at; k < std::min(at + 3, static_cast<int>(reference.size())); ++k)
        ASSERT_EQ(list.Text(k), reference[static_cast<std::size_t>(k)]) << "step " << step;
    }
  }
  ASSERT_EQ(list.Count(), static_cast<int>(reference.size()));
  EXPECT_EQ(Contents(list), reference);
}

TEST(OrderedListTest, SortedAddIgnoresCaseAndKeepsEqualKeysInArrivalOrder) {
  OrderedList list;
  for (const char* text : {"beta", "Alpha", "gamma", "alpha", "ALPHA", "Beta"})
    list.AddSorted(text);
  EXPECT_EQ(Contents(list),
            (std::vector<std::string>{"ALPHA", "Alpha", "alpha", "Beta", "beta", "gamma"}));
}

TEST(OrderedListTest, SortedAddInRandomOrderGivesSortedList) {
  OrderedList list;
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i)
    texts.push_back("/tree/file" + std::to_string(i * 7919 % 5000));
  std::vector<std::string> expected = texts;
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return OrderedList::CompareKeys(a, b) < 0;
  });
  for (const std::string& text : texts)
    list.AddSorted(text);
  EXPECT_EQ(Contents(list), expected);
}

TEST(OrderedListTest, SortedAddNeverSplitsARunOfUnkeyedItems) {
  OrderedList list;
  list.SetSortKey(KeyUnlessIndented);
  list.AddSorted("b");
  list.AddSorted("d");
  list.Insert(1, " b1");
  list.Insert(2, " b2");
  list.AddSorted("c");
  list.AddSorted("a");
  list.AddSorted("e");
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", " b1", " b2", "c", "d", "e"}));
}

TEST(OrderedListTest, SortedAddBehindAnUnkeyedRunAtTheEnd) {
  OrderedList list;
  list.SetSortKey(KeyUnlessIndented);
  list.AddSorted("a");
  list.Insert(1, " a1");
  EXPECT_EQ(list.AddSorted("b"), 2);
  EXPECT_EQ(list.AddSorted("A"), 0);
}

// The first keyed item whose key sorts after text's, found the slow way.
int ReferenceSortedIndex(const std::vector<std::string>& items, const std::string& text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto key = KeyUnlessIndented(items[i]);
    if (key && OrderedList::CompareKeys(*key, text) > 0)
      return static_cast<int>(i);
  }
  return static_cast<int>(items.size());
}

TEST(OrderedListTest, SortedAddsAmongRunsAndErasesMatchTheSlowWay) {
  OrderedList list;
  list.SetSortKey(KeyUnlessIndented);
  std::vector<std::string> reference;
  std::mt19937 random(11);
  // Long shared prefixes and keys that are prefixes of each other test the
  // block summaries' shortcuts; indented runs make blocks without keys.
  const std::string stems[] = {"/a/very/long/shared/directory/prefix/that/goes/on/", "/s/"};
  for (int step = 0; step < 3000; ++step) {
    int action = static_cast<int>(random() % 10);
    if (action < 5) {
      std::string text =
          stems[random() % 2] + std::string(random() % 3, 'Q') + std::to_string(random() % 500);
      if (random() % 2)
        text[1] = 'A';
      int expected = ReferenceSortedIndex(reference, text);
      ASSERT_EQ(list.AddSorted(text), expected) << text;
      reference.insert(reference.begin() + expected, text);
    } else if (action < 8 && !reference.empty()) {
      // A run of content below a random item, now and then longer than a block.
      int index = static_cast<int>(random() % reference.size()) + 1;
      int length = random() % 40 == 0 ? 300 : 8;
      for (int i = 0; i < length; ++i) {
        list.Insert(index, "  content");
        reference.insert(reference.begin() + index, "  content");
      }
    } else if (!reference.empty()) {
      int index = static_cast<int>(random() % reference.size());
      std::string erased = reference[static_cast<std::size_t>(index)];
      list.Erase(index);
      reference.erase(reference.begin() + index);
      // Adding the same key straight back meets whatever the erase left behind.
      if (KeyUnlessIndented(erased)) {
        int expected = ReferenceSortedIndex(reference, erased);
        ASSERT_EQ(list.AddSorted(erased), expected) << erased;
        reference.insert(reference.begin() + expected, erased);
      }
    }
  }
  EXPECT_EQ(Contents(list), reference);
}

// Sorted adds in runs that share a folder, as a walk lists them, jumping
// between folders; erases that empty whole blocks, and runs without keys,
// so that the block of the last add is often right and sometimes wrong,
// blocks split at their ends and in the middle, and their texts are moved
// and packed again. Every place is checked against the slow way.
TEST(OrderedListTest, RunsOfSortedAddsWithSplitsAndErasesMatchTheSlowWay) {
  OrderedList list;
  list.SetSortKey(KeyUnlessIndented);
  std::vector<std::string> reference;
  std::mt19937 random(23);
  for (int step = 0; step < 6000; ++step) {
    const int action = static_cast<int>(random() % 10);
    if (action < 6) {
      // A run of adds below one folder, in no order, some with long names.
      const std::string folder = "/tree/" + std::to_string(random() % 40) + "/";
      const int run = 1 + static_cast<int>(random() % 60);
      for (int k = 0; k < run; ++k) {
        std::string text = folder + std::to_string(random() % 1000);
        if (random() % 3 == 0)
          text[1] = 'T';
        if (random() % 50 == 0)
          text += std::string(2000, 'x');
        const int expected = ReferenceSortedIndex(reference, text);
        ASSERT_EQ(list.SortedIndexFor(text), expected) << text;
        list.Insert(expected, text);
        reference.insert(reference.begin() + expected, text);
      }
    } else if (action < 7 && !reference.empty()) {
      const int index = static_cast<int>(random() % reference.size()) + 1;
      for (int i = 0; i < 20; ++i) {
        list.Insert(index, "  line " + std::to_string(i));
        reference.insert(reference.begin() + index, "  line " + std::to_string(i));
      }
    } else if (!reference.empty()) {
      // A stretch of the list goes, now and then more than a block.
      const int index = static_cast<int>(random() % reference.size());
      const int length =
          std::min<int>(random() % 8 == 0 ? 400 : 30, static_cast<int>(reference.size()) - index);
      for (int i = 0; i < length; ++i)
        list.Erase(index);
      reference.erase(reference.begin() + index, reference.begin() + index + length);
    }
    ASSERT_EQ(list.Count(), static_cast<int>(reference.size()));
  }
  ASSERT_EQ(Contents(list), reference);
  for (int i = 0; i < list.Count(); ++i)
    ASSERT_EQ(list.Text(i), reference[static_cast<std::size_t>(i)]);
}

// Stretches erased in one step, from inside one block to many whole blocks,
// leave the same list as erasing them one by one, and sorted adds after them
// still find their places.
TEST(OrderedListTest, ErasingAStretchAtOnceMatchesTheSlowWay) {
  OrderedList list;
  list.SetSortKey(KeyUnlessIndented);
  std::vector<std::string> reference;
  std::mt19937 random(31);
  for (int step = 0; step < 400; ++step) {
    for (int k = 0; k < 20; ++k) {
      std::string text = "/tree/" + std::to_string(random() % 50) + "/" + std::to_string(step);
      const int expected = ReferenceSortedIndex(reference, text);
      ASSERT_EQ(list.AddSorted(text), expected) << text;
      reference.insert(reference.begin() + expected, text);
      if (random() % 4 == 0) {
        // Content below the item just added, as an expanded file has.
        const int lines = 1 + static_cast<int>(random() % (random() % 10 == 0 ? 600 : 6));
        for (int line = 0; line < lines; ++line) {
          list.Insert(expected + 1, "  line");
          reference.insert(reference.begin() + expected + 1, "  line");
        }
      }
    }
    const int index = static_cast<int>(random() % reference.size());
    const int length = 1 + static_cast<int>(random() % (random() % 5 == 0 ? 2000 : 40));
    list.Erase(index, length);
    const int erased = std::min(length, static_cast<int>(reference.size()) - index);
    reference.erase(reference.begin() + index, reference.begin() + index + erased);
    ASSERT_EQ(list.Count(), static_cast<int>(reference.size()));
  }
  EXPECT_EQ(Contents(list), reference);
  list.Erase(0, list.Count());
  EXPECT_EQ(list.Count(), 0);
  list.Erase(0, 5);  // nothing there: nothing happens
  list.AddSorted("/again");
  EXPECT_EQ(Contents(list), std::vector<std::string>{"/again"});
}

// An item's own text, inserted again, is read before the block's bytes move.
TEST(OrderedListTest, InsertingAnItemsOwnTextCopiesIt) {
  OrderedList list;
  std::vector<std::string> reference;
  std::mt19937 random(11);
  for (int i = 0; i < 8; ++i) {
    reference.push_back(std::string(200, static_cast<char>('a' + i)) + std::to_string(i));
    list.Insert(i, reference.back());
  }
  for (int step = 0; step < 2000; ++step) {
    const auto from = static_cast<int>(random() % reference.size());
    const auto to = static_cast<int>(random() % (reference.size() + 1));
    reference.insert(reference.begin() + to, reference[static_cast<std::size_t>(from)]);
    list.Insert(to, list.Text(from));
  }
  EXPECT_EQ(Contents(list), reference);
}

TEST(OrderedListTest, OutOfRangeAccessThrowsAndEraseIgnores) {
  OrderedList list;
  list.Insert(-1, "only");
  EXPECT_THROW(list.Text(1), std::out_of_range);
  list.Erase(5);
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
