#include "framework/program_launch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "framework/backend.h"
#include "framework/timers.h"

namespace framework {
namespace {

// How long the wait for a program may last before the next timer is due;
// negative while no timer is set, so the wait lasts until the program ends.
int MsUntilNextTimer(Backend& backend) {
  std::optional<std::int64_t> due = NextTimerDue();
  if (!due)
    return -1;
  return static_cast<int>(std::clamp<std::int64_t>(*due - backend.NowMs(), 0, INT_MAX));
}

platform::StartResult RunInForeground(Backend& backend, const std::string& program,
                                      const std::vector<std::string>& args) {
  backend.SuspendForProgram();
  platform::StartResult start;
  {
    platform::ForegroundProgram running(program, args);
    start = running.Start();
    // The program has the terminal; the timers go on between waits, so a
    // search keeps finding files, and the screen shows them once it is back.
    while (!running.Wait(MsUntilNextTimer(backend)))
      FireDueTimers(backend.NowMs());
  }
  backend.ResumeAfterProgram();
  return start;
}

}  // namespace

platform::StartResult StartProgram(const std::string& program, const std::vector<std::string>& args,
                                   bool needsTerminal) {
  std::optional<std::string> resolved = platform::ResolveProgram(program);
  if (!resolved)
    return platform::StartResult{false, platform::WhyNotRunnable(program)};
  Backend* backend = CurrentBackend();
  if (backend && backend->RunsProgramsInForeground())
    return RunInForeground(*backend, *resolved, args);
  // Detached, such a program would have no terminal and end at once.
  if (needsTerminal)
    return platform::LaunchInTerminal(*resolved, args);
  return platform::LaunchDetached(*resolved, args);
}

bool ProgramsRunInForeground() {
  Backend* backend = CurrentBackend();
  return backend && backend->RunsProgramsInForeground();
}

}  // namespace framework
