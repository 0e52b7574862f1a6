#pragma once

#include <cstdint>

namespace framework {

// The dispatch rule of a backend whose toolkit calls it back from the
// toolkit's own event loop: user input and timer callbacks never run inside
// another handler, and a modal loop nested in a handler starts with no handler
// running, so that the window it shows takes input and timers fire there.
// Input and timers that arrive inside a handler are dropped or wait; the
// backend arms its timer again once the handler is done.
class HandlerDepth {
 public:
  // Runs `handler` unless another handler is running; true when it ran.
  template <typename Handler>
  bool RunHandler(Handler&& handler) {
    if (depth_ > 0)
      return false;
    Held held(*this);
    handler();
    return true;
  }

  // Fires the due timers (framework/timers.h) as one handler; false when a
  // handler is running, so the timers wait.
  bool FireTimers(std::int64_t now);

  bool InHandler() const { return depth_ > 0; }

  // While it lives, input and timers are held off: for the backend's own work
  // that runs the toolkit's loop (painting a busy sign) or calls a handler itself.
  class Held {
   public:
    explicit Held(HandlerDepth& depth) : depth_(depth) { ++depth_.depth_; }
    ~Held() { --depth_.depth_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    HandlerDepth& depth_;
  };

  // While it lives, a nested modal loop runs: no handler counts as running.
  // The depth outside comes back with its end.
  class NestedLoop {
   public:
    explicit NestedLoop(HandlerDepth& depth) : depth_(depth), outer_(depth.depth_) {
      depth_.depth_ = 0;
    }
    ~NestedLoop() { depth_.depth_ = outer_; }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

   private:
    HandlerDepth& depth_;
    int outer_;
  };

 private:
  int depth_ = 0;
};

}  // namespace framework
