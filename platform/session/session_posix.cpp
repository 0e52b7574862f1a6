/*
 * Reports a display when either DISPLAY or WAYLAND_DISPLAY is set to a non-empty value.
 */
#include <cstdlib>
#include <initializer_list>

#include "platform/session/session.h"

namespace platform {

bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value)
      return true;
  }
  return false;
}

}  // namespace platform
