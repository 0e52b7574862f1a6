#include "platform/session/session.h"

namespace platform {

// Windows always has its desktop: the program's windows are shown there.
bool DisplayPresent() {
  return true;
}

}  // namespace platform
