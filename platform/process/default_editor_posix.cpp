#include <optional>
#include <span>

#include "platform/process/default_editor.h"
#include "platform/process/process.h"

namespace platform {
namespace {

// Editors a machine may have, in the order they are proposed: a minimal
// system has no xdg-open, and may have nano but no vi.
constexpr const char* kTerminalEditors[] = {"vi", "nano"};
constexpr const char* kDesktopEditors[] = {"xdg-open", "vi", "nano"};

}  // namespace

std::string DefaultEditor(bool inTerminal) {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    if (std::optional<std::string> editor = ProgramNamedBy(variable)) {
      // A full path is what the user sees in the field and what Edit File saves;
      // a name that is not on PATH stays as it is, to be named when it fails.
      return ResolveProgram(*editor).value_or(*editor);
    }
  }
  using Names = std::span<const char* const>;
  Names candidates = inTerminal ? Names(kTerminalEditors) : Names(kDesktopEditors);
  for (const char* candidate : candidates) {
    if (std::optional<std::string> found = ResolveProgram(candidate))
      return *found;
  }
  return candidates.front();
}

}  // namespace platform
