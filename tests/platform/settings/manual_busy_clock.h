// A busy clock that moves only when a waiting write sleeps on it or the test
// moves it on, so a rule about time is tested without a stopwatch.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/settings/busy_clock.h"

namespace testing_support {

class ManualBusyClock : public platform::BusyClock {
 public:
  TimePoint Now() override { return now_; }
  void Sleep(Duration duration) override {
    slept_ += duration;
    Advance(duration);
  }

  // Moves the clock on, and does what was due by then.
  void Advance(Duration duration) {
    now_ += duration;
    if (due_ && now_ >= *due_) {
      due_.reset();
      std::function<void()> action = std::move(action_);
      action();
    }
  }
  // Does `action` once the clock has moved on by `after`: another copy of the
  // program letting go of its lock while a write waits, say.
  void After(Duration after, std::function<void()> action) {
    due_ = now_ + after;
    action_ = std::move(action);
  }
  // All that the writes have slept so far.
  Duration Slept() const { return slept_; }

 private:
  TimePoint now_{};
  Duration slept_{};
  std::optional<TimePoint> due_;
  std::function<void()> action_;
};

}  // namespace testing_support
