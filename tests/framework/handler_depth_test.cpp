/*
 * Tests HandlerDepth, which lets one handler run at a time. RunHandler returns false and drops its
 * function while a handler runs or a Held is alive. A NestedLoop reopens input inside a handler
 * for its own scope. FireTimers also waits until no handler runs. Window timers record into a
 * shared log.
 */
#include "framework/handler_depth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/timers.h"
#include "framework/window.h"

namespace {

using framework::HandlerDepth;

// Global because Tick is a plain function; SetUp clears it before each test.
std::vector<std::string> happened;

void Tick(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  happened.push_back("tick");
}

class HandlerDepthTest : public ::testing::Test {
 protected:
  void SetUp() override { happened.clear(); }
  HandlerDepth depth;
};

TEST_F(HandlerDepthTest, InputInsideAHandlerIsDroppedAndTheHandlerEndLetsItIn) {
  EXPECT_TRUE(depth.RunHandler([&] {
    happened.push_back("outer");
    EXPECT_TRUE(depth.InHandler());
    // Dropped, not queued: "inner" never reaches the log, even after the outer handler ends.
    EXPECT_FALSE(depth.RunHandler([] { happened.push_back("inner"); }));
  }));
  EXPECT_FALSE(depth.InHandler());
  EXPECT_TRUE(depth.RunHandler([] { happened.push_back("next"); }));
  EXPECT_EQ(happened, (std::vector<std::string>{"outer", "next"}));
}

TEST_F(HandlerDepthTest, ANestedLoopTakesInputAndTheHandlerAroundItHoldsItOffAgainAfter) {
  depth.RunHandler([&] {
    {
      // Stands for a modal loop run from inside a handler: input is accepted while it lives.
      HandlerDepth::NestedLoop nested(depth);
      EXPECT_FALSE(depth.InHandler());
      EXPECT_TRUE(depth.RunHandler([] { happened.push_back("in the nested loop"); }));
    }
    EXPECT_TRUE(depth.InHandler());
    EXPECT_FALSE(depth.RunHandler([] { happened.push_back("after the nested loop"); }));
  });
  EXPECT_EQ(happened, (std::vector<std::string>{"in the nested loop"}));
}

TEST_F(HandlerDepthTest, HeldWorkKeepsInputOutEvenWhereNoHandlerRuns) {
  {
    // Blocks input with no handler running, and InHandler stays false.
    HandlerDepth::Held held(depth);
    EXPECT_FALSE(depth.RunHandler([] { happened.push_back("input"); }));
  }
  EXPECT_EQ(happened, std::vector<std::string>{});
  EXPECT_FALSE(depth.InHandler());
}

TEST_F(HandlerDepthTest, TimersWaitWhileAHandlerRunsAndFireAfter) {
  framework::DialogTemplate emptyTemplate;
  framework::Window window(framework::WindowKind::Dialog, emptyTemplate, nullptr);
  framework::SetWindowTimer(window, 1, 10, Tick);
  // Inside a handler the due timer does not fire, and it is not lost: the next call fires it.
  depth.RunHandler([&] { EXPECT_FALSE(depth.FireTimers(10)); });
  EXPECT_EQ(happened, std::vector<std::string>{});
  EXPECT_TRUE(depth.FireTimers(10));
  EXPECT_EQ(happened, std::vector<std::string>{"tick"});
  window.Destroy();
}

}  // namespace
