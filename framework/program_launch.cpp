#include "framework/program_launch.h"

#include <optional>

#include "framework/backend.h"

namespace framework {

platform::StartResult StartProgram(const std::string& program,
                                   const std::vector<std::string>& args) {
  std::optional<std::string> resolved = platform::ResolveProgram(program);
  if (!resolved)
    return platform::StartResult{false, platform::WhyNotRunnable(program)};
  Backend* backend = CurrentBackend();
  if (backend && backend->RunsProgramsInForeground()) {
    backend->SuspendForProgram();
    int status = platform::RunInForeground(*resolved, args);
    backend->ResumeAfterProgram();
    if (status == -1)
      return platform::StartResult{false, "could not be started"};
    return platform::StartResult{true, {}};
  }
  return platform::LaunchDetached(*resolved, args);
}

bool ProgramsRunInForeground() {
  Backend* backend = CurrentBackend();
  return backend && backend->RunsProgramsInForeground();
}

}  // namespace framework
