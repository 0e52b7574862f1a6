#pragma once

#include <chrono>
#include <optional>

namespace platform {

// What a write that waits for another process's lock reads the time from and
// sleeps on: the steady clock, or a test's own, which moves only when asked.
class BusyClock {
 public:
  using Duration = std::chrono::steady_clock::duration;
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~BusyClock() = default;
  virtual TimePoint Now() = 0;
  virtual void Sleep(Duration duration) = 0;

  // The steady clock; sleeping blocks the calling thread.
  static BusyClock& Steady();
};

// How long writes may wait for a lock that another process holds: about a
// second for each user action, then they give up. The writes of one action
// (a search saves its criteria and the whole history) come back to back and
// share that second, so a save never waits a second per value; a pause of
// more than a quarter of a second between two calls starts a new action.
// Reads never wait.
class BusyWait {
 public:
  static constexpr BusyClock::Duration kPerAction = std::chrono::seconds(1);
  static constexpr BusyClock::Duration kActionGap = std::chrono::milliseconds(250);
  static constexpr BusyClock::Duration kStep = std::chrono::milliseconds(10);

  explicit BusyWait(BusyClock& clock) : clock_(clock) {}
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

  // Marks one call of the store, from its start to its end; only a write may
  // wait during it.
  class Call {
   public:
    Call(BusyWait& wait, bool isWrite);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    BusyWait& wait_;
  };

  // Asked while the lock is busy: sleeps one step and returns true while the
  // action's wait lasts; returns false at once when it is used up, or when
  // no write is under way.
  bool Wait();

 private:
  BusyClock& clock_;
  bool mayWait_ = false;
  BusyClock::Duration left_{};
  std::optional<BusyClock::TimePoint> lastCallEnd_;  // none before the first call
};

}  // namespace platform
