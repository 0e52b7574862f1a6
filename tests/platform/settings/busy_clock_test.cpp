#include "platform/settings/busy_clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/platform/settings/manual_busy_clock.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing_support::ManualBusyClock;

// What one call waits while the lock stays busy throughout, as SQLite asks.
BusyClock::Duration WaitedBy(BusyWait& wait, ManualBusyClock& clock, bool isWrite) {
  const BusyWait::Call call(wait, isWrite);
  const BusyClock::Duration before = clock.Slept();
  for (int asked = 0; asked < 100000 && wait.Wait(); ++asked) {
  }
  return clock.Slept() - before;
}

TEST(BusyWaitTest, AWriteWaitsAboutASecondAndAReadNever) {
  ManualBusyClock clock;
  BusyWait wait(clock);
  EXPECT_EQ(WaitedBy(wait, clock, false), 0s);
  EXPECT_EQ(WaitedBy(wait, clock, true), 1s);
}

// The writes of one save come back to back and share one second; a pause
// longer than a quarter of a second starts a new action with a second of
// its own.
TEST(BusyWaitTest, WritesOfOneActionShareTheirSecond) {
  const struct {
    BusyClock::Duration pause;
    BusyClock::Duration secondWriteWaits;
  } cases[] = {
      {0ms, 0s},
      {249ms, 0s},
      {251ms, 1s},
      {5s, 1s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(c.pause).count());
    ManualBusyClock clock;
    BusyWait wait(clock);
    ASSERT_EQ(WaitedBy(wait, clock, true), 1s);
    clock.Advance(c.pause);
    EXPECT_EQ(WaitedBy(wait, clock, true), c.secondWriteWaits);
  }
}

// Every call is a step of the action, reads too: a read between two writes of
// one save keeps it one action.
TEST(BusyWaitTest, AReadBetweenTheWritesOfOneActionKeepsItGoing) {
  ManualBusyClock clock;
  BusyWait wait(clock);
  ASSERT_EQ(WaitedBy(wait, clock, true), 1s);
  clock.Advance(200ms);
  EXPECT_EQ(WaitedBy(wait, clock, false), 0s);
  clock.Advance(200ms);
  EXPECT_EQ(WaitedBy(wait, clock, true), 0s);
}

// A sleep that overran counts whole, so a slow system does not stretch the
// second.
TEST(BusyWaitTest, ASleepThatOverranCountsWhole) {
  class OversleepingClock : public ManualBusyClock {
   public:
    void Sleep(Duration duration) override { ManualBusyClock::Sleep(duration * 10); }
  };
  OversleepingClock clock;
  BusyWait wait(clock);
  const BusyClock::Duration waited = WaitedBy(wait, clock, true);
  EXPECT_GE(waited, 1s);
  EXPECT_LT(waited, 1s + 10 * BusyWait::kStep);
}

}  // namespace
}  // namespace platform
