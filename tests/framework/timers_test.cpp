/*
 * Tests a per-window timer table against a clock the test moves by hand. The fixture installs
 * ClockBackend as the current backend, so the timer code reads `clock.now` as the time. AdvanceTo
 * steps the clock from one due time to the next and fires each in turn. Every callback appends
 * "id@time" to the shared `fired` list, and each test compares that list with the expected order.
 */
#include "framework/timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/backend.h"
#include "framework/window.h"

namespace {

using namespace framework;

// A clock the test moves by hand.
class ClockBackend : public Backend {
 public:
  void RunModalLoop(Window&, const std::function<bool()>&) override {}
  std::optional<std::string> RunOpenFileDialog(Window&, const OpenFileRequest&) override {
    return {};
  }
  // The timer code's only view of time; tests either assign `now` directly or move it through
  // AdvanceTo.
  std::int64_t NowMs() override { return now; }
  std::int64_t now = 0;
};

// Shared by every test, so SetUp clears it before each one.
std::vector<std::string> fired;

// A timer with id 1 firing at time 20 records "1@20".
void Record(Window* /*window*/, unsigned /*message*/, std::uintptr_t id, std::uint32_t time) {
  fired.push_back(std::to_string(id) + "@" + std::to_string(time));
}

// Kills its own timer from inside its callback; the test expects it to fire exactly once.
void KillsItself(Window* window, unsigned, std::uintptr_t id, std::uint32_t time) {
  Record(window, 0, id, time);
  KillWindowTimer(*window, id);
}

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fired.clear();
    // TearDown sets the backend back to null, so no backend pointer to this fixture's clock
    // outlives the test.
    SetCurrentBackend(&clock);
  }
  void TearDown() override { SetCurrentBackend(nullptr); }
  // Moves the clock to each due time before firing, so callbacks see the exact due time rather
  // than the target. A due time equal to `time` still fires, and the loop stops once nothing is
  // due or the next one is later.
  void AdvanceTo(std::int64_t time) {
    while (auto due = NextTimerDue()) {
      if (*due > time)
        break;
      clock.now = *due;
      FireDueTimers(clock.now);
    }
    clock.now = time;
  }
  ClockBackend clock;
  DialogTemplate emptyTemplate;
};

// Timer 1 (period 20, set at 0) is due at 20, 40 and 60. Timer 2 (period 30, set at 5) is due at
// 35 and then 65, which is past 60. The merged order is therefore 1@20, 2@35, 1@40, 1@60.
TEST_F(TimersTest, PeriodicTimersFireInTimeOrder) {
  Window window(WindowKind::Dialog, emptyTemplate, nullptr);
  SetWindowTimer(window, 1, 20, Record);
  clock.now = 5;
  SetWindowTimer(window, 2, 30, Record);
  AdvanceTo(60);
  EXPECT_EQ(fired, (std::vector<std::string>{"1@20", "2@35", "1@40", "1@60"}));
}

// At time 10 timer 1 fires and kills itself, and timer 7 fires once before its window is
// destroyed. Nothing fires between 10 and 100, and the table ends empty.
TEST_F(TimersTest, KilledTimersAndDestroyedWindowsStopFiring) {
  Window window(WindowKind::Dialog, emptyTemplate, nullptr);
  Window other(WindowKind::Dialog, emptyTemplate, nullptr);
  SetWindowTimer(window, 1, 10, KillsItself);
  SetWindowTimer(other, 7, 10, Record);
  AdvanceTo(10);
  other.Destroy();
  AdvanceTo(100);
  EXPECT_EQ(fired, (std::vector<std::string>{"1@10", "7@10"}));
  EXPECT_FALSE(AnyTimerSet());
}

// Setting id 1 again at 15 replaces the timer instead of adding a second one. The due time moves
// from 20 to 35.
TEST_F(TimersTest, SettingAgainRestartsTheTimer) {
  Window window(WindowKind::Dialog, emptyTemplate, nullptr);
  SetWindowTimer(window, 1, 20, Record);
  clock.now = 15;
  SetWindowTimer(window, 1, 20, Record);
  ASSERT_EQ(WindowTimers(window).size(), 1u);
  AdvanceTo(35);
  EXPECT_EQ(fired, (std::vector<std::string>{"1@35"}));
  KillWindowTimers(window);
}

// The timer was due at 20 but is first fired at 95. It fires once, stamped 95, and its next due
// time is counted from then: 95 + 20 = 115.
TEST_F(TimersTest, ALateTimerFiresOnceNotOncePerMissedPeriod) {
  Window window(WindowKind::Dialog, emptyTemplate, nullptr);
  SetWindowTimer(window, 3, 20, Record);
  clock.now = 95;
  FireDueTimers(clock.now);
  EXPECT_EQ(fired, (std::vector<std::string>{"3@95"}));
  EXPECT_EQ(NextTimerDue(), 115);
  KillWindowTimers(window);
}

}  // namespace
