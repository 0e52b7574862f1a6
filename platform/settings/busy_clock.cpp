#include "platform/settings/busy_clock.h"

#include <algorithm>
#include <thread>

namespace platform {
namespace {

class SteadyClock : public BusyClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void Sleep(Duration duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

BusyClock& BusyClock::Steady() {
  static SteadyClock clock;
  return clock;
}

BusyWait::Call::Call(BusyWait& wait, bool isWrite) : wait_(wait) {
  const BusyClock::TimePoint now = wait_.clock_.Now();
  if (!wait_.lastCallEnd_ || now - *wait_.lastCallEnd_ > kActionGap)
    wait_.left_ = kPerAction;
  wait_.mayWait_ = isWrite;
}

BusyWait::Call::~Call() {
  wait_.mayWait_ = false;
  wait_.lastCallEnd_ = wait_.clock_.Now();
}

bool BusyWait::Wait() {
  if (!mayWait_ || left_ <= BusyClock::Duration::zero())
    return false;
  const BusyClock::Duration step = std::min(left_, kStep);
  const BusyClock::TimePoint before = clock_.Now();
  clock_.Sleep(step);
  // A sleep that overran counts whole; one that ended early counts as asked,
  // so the wait always comes to an end.
  left_ -= std::max(clock_.Now() - before, step);
  return true;
}

}  // namespace platform
