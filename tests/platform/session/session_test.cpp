/*
 * Checks that DisplayPresent reports a display only when DISPLAY or WAYLAND_DISPLAY holds a
 * non-empty name, with both variables held by ScopedEnvironment guards while the table of cases
 * sets and unsets them.
 */
#include "platform/session/session.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/scoped_environment.h"

namespace platform {
namespace {

TEST(SessionTest, ADisplayIsANonEmptyX11OrWaylandName) {
  testing_support::ScopedEnvironment x11("DISPLAY");
  testing_support::ScopedEnvironment wayland("WAYLAND_DISPLAY");
  struct Case {
    const char* x11;
    const char* wayland;
    bool present;
  } cases[] = {
      {nullptr, nullptr, false},    {"", "", false},         {":0", nullptr, true},
      {nullptr, "wayland-0", true}, {"", "wayland-0", true},
  };
  for (const Case& c : cases) {
    // A null entry unsets the variable instead of setting it empty, so the table tells an unset
    // variable apart from an empty one.
    c.x11 ? ::setenv("DISPLAY", c.x11, 1) : ::unsetenv("DISPLAY");
    c.wayland ? ::setenv("WAYLAND_DISPLAY", c.wayland, 1) : ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(DisplayPresent(), c.present)
        << (c.x11 ? c.x11 : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)");
  }
}

}  // namespace
}  // namespace platform
