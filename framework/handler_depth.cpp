/*
 * Fires the due timers as one handler, held off inside another.
 */
#include "framework/handler_depth.h"

#include "framework/timers.h"

namespace framework {

bool HandlerDepth::FireTimers(std::int64_t now) {
  return RunHandler([now] { FireDueTimers(now); });
}

}  // namespace framework
