// The search driver against a window that records what it is shown: no
// dialog, no backend, ticks run by hand.
#include "results/search_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Keeps at most one timer: a second SetSearchTimer replaces the first, whatever its id. Everything
// the driver shows is appended to public fields, so tests read them directly.
class RecordingWindow : public SearchWindow {
 public:
  bool IsOpen() const override { return open; }
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void RemoveStopButton() override { ++stopRemoved; }
  void ListFoundFile(std::string_view path) override { found.emplace_back(path); }
  void SetSearchTimer(std::uintptr_t id, unsigned periodMs, framework::TIMERPROC tick) override {
    timer = Timer{id, periodMs, tick};
  }
  void KillSearchTimer(std::uintptr_t id) override {
    // A kill for another id leaves the current timer running.
    if (timer && timer->id == id)
      timer.reset();
  }

  // Runs the timer's callback as the window's timer would; false when none is set.
  bool Tick() {
    if (!timer)
      return false;
    // Calls the stored callback with a null window, WM_TIMER, the timer's id and time 0. It still
    // returns true when the callback kills its own timer during this call.
    timer->tick(nullptr, framework::WM_TIMER, timer->id, 0);
    return true;
  }
  // Ticks until the timer stays off, at most `limit` times.
  int TickUntilDone(int limit = 50) {
    int ticks = 0;
    // The tick in which the callback kills the timer is counted. Two files give 3: one tick for
    // each file and one that finds the end, after which Tick returns false. The limit stops a
    // search whose timer is never killed.
    while (ticks < limit && Tick())
      ++ticks;
    return ticks;
  }

  struct Timer {
    std::uintptr_t id;
    unsigned periodMs;
    framework::TIMERPROC tick;
  };
  bool open = true;
  std::vector<std::string> statuses;
  std::vector<std::string> found;
  int stopRemoved = 0;
  std::optional<Timer> timer;
};

class SearchDriverTest : public ::testing::Test {
 protected:
  // The driver keeps its state in the shared searchState, so both windows' searches are abandoned
  // here. That runs before the windows and files_ are destroyed, and no state reaches the next
  // test.
  ~SearchDriverTest() override {
    AbandonSearch(first_);
    AbandonSearch(second_);
  }

  engine::SearchCriteria Criteria(const std::string& patternText, const std::string& text) {
    engine::SearchCriteria criteria;
    criteria.startDirectory = files_.Path();
    // Splits the pattern text into criteria.patterns.
    engine::SplitPatterns(patternText, criteria.patterns);
    criteria.searchText = text;
    return criteria;
  }

  testing_support::TempDir files_;
  RecordingWindow first_;
  RecordingWindow second_;
};

TEST_F(SearchDriverTest, ShowsEachFileAsItIsExaminedAndListsThoseThatQualify) {
  const std::string a = files_.Write("a.c", "a needle\n");
  const std::string b = files_.Write("b.c", "nothing\n");
  StartSearch(first_, Criteria("*.c", "needle"));
  ASSERT_TRUE(first_.timer);
  EXPECT_EQ(first_.timer->id, kSearchTimerId);
  EXPECT_EQ(first_.timer->periodMs, engine::kSearchTimerPeriodMs);
  EXPECT_TRUE(first_.statuses.empty()) << "the walk ran, but no file was examined yet";

  EXPECT_EQ(first_.TickUntilDone(), 3) << "one tick per file, and one that finds the end";
  ASSERT_EQ(first_.statuses.size(), 3u);
  // The order of the two files within the walk is not fixed, so the first two statuses are sorted
  // before the comparison.
  std::vector<std::string> examined(first_.statuses.begin(), first_.statuses.begin() + 2);
  std::sort(examined.begin(), examined.end());
  EXPECT_EQ(examined, (std::vector<std::string>{a, b}));
  EXPECT_EQ(first_.statuses.back(), "");
  EXPECT_EQ(first_.found, std::vector<std::string>{a});
  EXPECT_EQ(first_.stopRemoved, 1);
  EXPECT_FALSE(searchState.timerRunning);
  EXPECT_EQ(searchState.search.currentWalker, nullptr);
}

TEST_F(SearchDriverTest, StopEndsTheSearchAtTheNextTick) {
  files_.Write("a.c", "needle\n");
  StartSearch(first_, Criteria("*.c", ""));
  // STOP is pressed before any tick, so the first tick clears the status, lists nothing, removes
  // the button and ends the search.
  StopSearch();
  EXPECT_EQ(first_.TickUntilDone(), 1);
  EXPECT_EQ(first_.statuses, std::vector<std::string>{""});
  EXPECT_TRUE(first_.found.empty());
  EXPECT_EQ(first_.stopRemoved, 1);
}

// Whatever the last search left behind, STOP pressed included, the next
// starts from a clean state; a window that closed gets no further tick.
TEST_F(SearchDriverTest, EverySearchStartsFromACleanState) {
  const std::string a = files_.Write("a.c", "needle\n");
  for (const bool abandoned : {true, false}) {
    SCOPED_TRACE(abandoned ? "first window closed" : "first window left open");
    // Fresh windows in each round, so nothing recorded in the earlier round is counted.
    first_ = RecordingWindow();
    second_ = RecordingWindow();
    StartSearch(first_, Criteria("*.c", ""));
    StopSearch();
    if (abandoned) {
      first_.open = false;
      AbandonSearch(first_);
      EXPECT_EQ(searchState.ownerDialog, nullptr);
      EXPECT_FALSE(searchState.timerRunning);
      EXPECT_EQ(searchState.search.currentWalker, nullptr);
    }
    StartSearch(second_, Criteria("*.c", ""));
    EXPECT_EQ(second_.TickUntilDone(), 2);
    EXPECT_EQ(second_.found, std::vector<std::string>{a});
    EXPECT_EQ(second_.statuses, (std::vector<std::string>{a, ""}));
    // The first window gets no status at all: every tick of the second search reached only the
    // second window.
    EXPECT_TRUE(first_.statuses.empty());
  }
}

TEST_F(SearchDriverTest, ATickForAWindowThatHasGoneDoesNothing) {
  files_.Write("a.c", "needle\n");
  StartSearch(first_, Criteria("*.c", ""));
  first_.open = false;
  // Tick is true because the timer is still set; the callback runs but shows nothing in a window
  // that is no longer open.
  EXPECT_TRUE(first_.Tick());
  EXPECT_TRUE(first_.statuses.empty());
  EXPECT_TRUE(first_.found.empty());
}

}  // namespace
