#pragma once

namespace platform {

// Whether the session has a display that desktop windows can be shown on:
// on POSIX systems, a non-empty DISPLAY (X11) or WAYLAND_DISPLAY.
bool DisplayPresent();

}  // namespace platform
