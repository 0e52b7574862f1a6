// Lists that run out of memory part way through a change: the change happens
// whole or not at all, whatever allocation fails, and the list goes on
// working. Allocations are refused on purpose (allocation_failure.h), after
// each number of allocations in turn.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/backend.h"
#include "framework/ordered_list.h"
#include "framework/window.h"
#include "tests/support/allocation_failure.h"

namespace {

using framework::OrderedList;
using testing_support::AllocationFailure;
using Items = std::vector<std::string>;

// Items starting with a space travel with the item above, like content lines.
std::optional<std::string_view> KeyUnlessIndented(std::string_view text) {
  if (!text.empty() && text.front() == ' ')
    return std::nullopt;
  return text;
}

Items Contents(const OrderedList& list) {
  Items items;
  for (int i = 0; i < list.Count(); ++i)
    items.emplace_back(list.Text(i));
  return items;
}

// The first keyed item whose key sorts after text's, found the slow way.
int ReferenceSortedIndex(const Items& items, const std::string& text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto key = KeyUnlessIndented(items[i]);
    if (key && OrderedList::CompareKeys(*key, text) > 0)
      return static_cast<int>(i);
  }
  return static_cast<int>(items.size());
}

// Sorted adds, runs of unkeyed items and erases, each checked against the
// slow way: a list whose blocks a failed change left damaged goes wrong here.
void KeepsWorking(OrderedList& list, Items& reference, unsigned seed) {
  std::mt19937 random(seed);
  for (int step = 0; step < 300; ++step) {
    const int action = static_cast<int>(random() % 10);
    if (action < 6) {
      const std::string text =
          "/tree/" + std::to_string(random() % 9) + "/" + std::to_string(random() % 500);
      const int expected = ReferenceSortedIndex(reference, text);
      ASSERT_EQ(list.AddSorted(text), expected) << "step " << step;
      reference.insert(reference.begin() + expected, text);
    } else if (action < 8 || reference.empty()) {
      const int index = static_cast<int>(random() % (reference.size() + 1));
      list.Insert(index, "  line");
      reference.insert(reference.begin() + index, "  line");
    } else {
      const int index = static_cast<int>(random() % reference.size());
      const int length = std::min<int>(1 + static_cast<int>(random() % 300),
                                       static_cast<int>(reference.size()) - index);
      list.Erase(index, length);
      reference.erase(reference.begin() + index, reference.begin() + index + length);
    }
  }
  ASSERT_EQ(Contents(list), reference);
}

// Appended items, `count` of them: keyed ones in sorted order, as sorted adds
// leave them, and content below every fifth.
void Fill(OrderedList& list, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(100000 + i).substr(1);
    list.Insert(
        -1, i % 5 == 1 ? "  content " + number : "/tree/" + std::to_string(i / 100) + "/" + number);
  }
}

struct ChangeCase {
  const char* name;
  int filled;
  // The change, and the same change on the reference.
  std::function<void(OrderedList&)> change;
  std::function<void(Items&)> expected;
};

TEST(ListMemoryTest, AChangeThatRunsOutOfMemoryLeavesTheListAsItWas) {
  const std::string longText = " " + std::string(5000, 'x');
  const ChangeCase cases[] = {
      {"the first item of an empty list", 0, [](OrderedList& l) { l.Insert(0, "/a"); },
       [](Items& r) { r.insert(r.begin(), "/a"); }},
      {"into a block with room", 10, [](OrderedList& l) { l.Insert(5, "  x"); },
       [](Items& r) { r.insert(r.begin() + 5, "  x"); }},
      // One block of 256 items: the next one splits it, at its end or its middle.
      {"at the end of a full block", 256, [](OrderedList& l) { l.Insert(256, "/z"); },
       [](Items& r) { r.push_back("/z"); }},
      {"inside a full block", 256, [](OrderedList& l) { l.Insert(100, "  mid"); },
       [](Items& r) { r.insert(r.begin() + 100, "  mid"); }},
      {"a sorted add among runs", 700, [](OrderedList& l) { l.AddSorted("/tree/3/350a"); },
       [](Items& r) {
         r.insert(r.begin() + ReferenceSortedIndex(r, "/tree/3/350a"), "/tree/3/350a");
       }},
      {"a text longer than the block's spare bytes", 300,
       [&longText](OrderedList& l) { l.Insert(260, longText); },
       [&longText](Items& r) { r.insert(r.begin() + 260, longText); }},
      {"one of the list's own items", 256, [](OrderedList& l) { l.Insert(3, l.Text(201)); },
       [](Items& r) { r.insert(r.begin() + 3, r[201]); }},
      {"a range erase that empties blocks", 900, [](OrderedList& l) { l.Erase(100, 600); },
       [](Items& r) { r.erase(r.begin() + 100, r.begin() + 700); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool completed = false;
    for (std::size_t allowed = 0; allowed < 200 && !completed; ++allowed) {
      SCOPED_TRACE(allowed);
      OrderedList list;
      list.SetSortKey(KeyUnlessIndented);
      Fill(list, c.filled);
      const Items before = Contents(list);
      Items after = before;
      c.expected(after);
      bool threw = false;
      bool refused = false;
      {
        AllocationFailure failure(allowed);
        try {
          c.change(list);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        refused = failure.Refused();
      }
      ASSERT_EQ(Contents(list), threw ? before : after);
      Items reference = threw ? before : after;
      KeepsWorking(list, reference, static_cast<unsigned>(allowed));
      if (HasFatalFailure())
        return;
      completed = !refused;
    }
    EXPECT_TRUE(completed) << "the change never got all the memory it asked for";
  }
}

// Records what a list box tells its backend, into room taken beforehand, so
// that the recording itself needs no memory.
class RecordingBackend : public framework::Backend {
 public:
  struct Call {
    bool inserted;
    int index;
    int count;
    bool operator==(const Call&) const = default;
  };
  RecordingBackend() {
    calls.reserve(8);
    framework::SetCurrentBackend(this);
  }
  ~RecordingBackend() override { framework::SetCurrentBackend(nullptr); }
  void ListRowsAboutToInsert(framework::ListBox&, int index, int count) override {
    calls.push_back({false, index, count});
  }
  void ListRowsInserted(framework::ListBox&, int index, int count) override {
    calls.push_back({true, index, count});
  }
  void RunModalLoop(framework::Window&, const std::function<bool()>&) override {}
  std::optional<std::string> RunOpenFileDialog(framework::Window&,
                                               const framework::OpenFileRequest&) override {
    return {};
  }
  std::int64_t NowMs() override { return 0; }
  std::vector<Call> calls;
};

// A backend that heard "about to insert" must hear "inserted": a list box
// that runs out of memory tells it nothing, and its selection stays on its line.
TEST(ListMemoryTest, AListBoxThatRunsOutOfMemoryTellsItsBackendNothing) {
  framework::DialogTemplate dialog;
  dialog.id = 900;
  dialog.controls = {{11, framework::ControlKind::ListBox, "", {0, 0, 10, 10}, 0}};
  const struct {
    const char* name;
    int filled;
    int index;
    std::string text;
  } cases[] = {
      {"the first line", 0, 0, "new line"},
      {"a line that splits a block", 256, 100, "new line"},
      {"a line longer than the block's spare bytes", 40, 20, std::string(5000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool completed = false;
    for (std::size_t allowed = 0; allowed < 100 && !completed; ++allowed) {
      SCOPED_TRACE(allowed);
      framework::Window window(framework::WindowKind::Dialog, dialog, nullptr);
      auto& list = *dynamic_cast<framework::ListBox*>(window.Find(11));
      for (int i = 0; i < c.filled; ++i)
        list.InsertString(-1, "line " + std::to_string(i));
      const int selected = c.filled - 1;
      list.SetCurSel(selected);
      RecordingBackend backend;
      bool threw = false;
      bool refused = false;
      {
        AllocationFailure failure(allowed);
        try {
          list.InsertString(c.index, c.text);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        refused = failure.Refused();
      }
      if (threw) {
        EXPECT_TRUE(backend.calls.empty());
        EXPECT_EQ(list.GetCount(), c.filled);
        EXPECT_EQ(list.GetCurSel(), selected);
      } else {
        EXPECT_EQ(backend.calls,
                  (std::vector<RecordingBackend::Call>{{false, c.index, 1}, {true, c.index, 1}}));
        EXPECT_EQ(list.GetText(c.index), c.text);
        EXPECT_EQ(list.GetCount(), c.filled + 1);
        EXPECT_EQ(list.GetCurSel(), selected < 0 ? selected : selected + 1);
      }
      completed = !refused;
    }
    EXPECT_TRUE(completed);
  }
}

}  // namespace
