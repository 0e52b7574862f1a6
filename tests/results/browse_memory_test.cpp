// The results dialog when memory runs out: Expand, Contract, Widen and the
// search itself, run in this process with allocations refused on purpose
// after each number of allocations in turn (allocation_failure.h). Each
// command happens whole or not at all, says so in one line on standard error
// when it does not, and the dialog goes on working. A real memory limit is
// tried on the whole program as well.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/app.h"
#include "framework/backend.h"
#include "framework/user_input.h"
#include "framework/window.h"
#include "res/resource.h"
#include "results/list_dialog.h"
#include "tests/results/browse_session.h"
#include "tests/support/allocation_failure.h"
#include "ui/headless/script_backend.h"

namespace {

using namespace browse_testing;
using testing_support::AllocationFailure;
using Items = std::vector<std::string>;

struct Streams {
  std::istringstream input;
  std::ostringstream output;
  std::ostringstream errors;
};

// The script backend, with the test's own steps run in the results dialog's
// modal loop: they act as the user would and look at the models directly.
class SteppedBackend : private Streams, public headless::ScriptBackend {
 public:
  explicit SteppedBackend(std::function<void(SteppedBackend&)> steps)
      : ScriptBackend(input, output, errors), steps_(std::move(steps)) {
    framework::SetCurrentBackend(this);
  }
  ~SteppedBackend() override { framework::SetCurrentBackend(nullptr); }

  void RunModalLoop(framework::Window& window, const std::function<bool()>& finished) override {
    if (auto steps = std::exchange(steps_, nullptr)) {
      steps(*this);
      Execute("key escape");
    }
    ScriptBackend::RunModalLoop(window, finished);
  }

  static framework::Window& Results() {
    for (framework::Window* window : framework::AllWindows()) {
      if (window->TemplateId() == res::IDD_LIST_FILES)
        return *window;
    }
    throw std::logic_error("no results window");
  }
  static framework::ListBox& List() {
    return *dynamic_cast<framework::ListBox*>(Results().Find(res::IDC_RESULTS_LIST));
  }
  static Items Lines() {
    Items lines;
    for (int i = 0; i < List().GetCount(); ++i)
      lines.push_back(List().GetText(i));
    return lines;
  }
  static int Selection() { return List().GetCurSel(); }

 private:
  std::function<void(SteppedBackend&)> steps_;
};

// What one command did with the memory it was allowed.
struct Attempt {
  bool refused = false;
  std::string errors;
};

class BrowseMemoryTest : public ::testing::Test {
 protected:
  // For 0, 1, 2, ... allocations granted, until a run was refused nothing:
  // a fresh results dialog over the files, `prepare` done with all the
  // memory it wants, the script command `command` with no more than the
  // allocations granted, and `check` on what came of it (standard error
  // included), with memory again.
  void AtEveryFailurePoint(const std::function<void(SteppedBackend&)>& prepare,
                           const std::string& command,
                           const std::function<void(SteppedBackend&, const Attempt&)>& check) {
    for (std::size_t allowed = 0; allowed < 500; ++allowed) {
      SCOPED_TRACE(allowed);
      Attempt attempt;
      SteppedBackend backend([&](SteppedBackend& steps) {
        prepare(steps);
        if (HasFatalFailure())
          return;
        testing::internal::CaptureStderr();
        {
          AllocationFailure failure(allowed);
          steps.Execute(command);
          attempt.refused = failure.Refused();
        }
        attempt.errors = testing::internal::GetCapturedStderr();
        check(steps, attempt);
      });
      CListDialog dialog(files.Path(), "*.txt", "needle", 1, 0);
      dialog.DoModal();
      if (HasFailure() || !attempt.refused)
        return;
    }
    ADD_FAILURE() << "the command never got all the memory it asked for";
  }

  framework::CWinApp app{"morvel"};
  testing_support::TempDir files;
};

// 600 lines with the needle on every even one: its 300 match lines fill more
// than a block of the list, and each has room for context.
std::string EveryOtherLineMatches() {
  std::vector<int> matches;
  for (int line = 2; line <= 600; line += 2)
    matches.push_back(line);
  return NumberedLines(600, matches);
}

// A file of 300 match lines above a file of one.
class ExpandMemoryTest : public BrowseMemoryTest {
 protected:
  const std::string a = files.Write("a.txt", EveryOtherLineMatches());
  const std::string b = files.Write("b.txt", "needle\n");
  const Items collapsed = {"+ " + a, "+ " + b};
};

TEST_F(ExpandMemoryTest, ExpandThatRunsOutOfMemoryLeavesTheFileCollapsed) {
  Items expanded = {"- " + a};
  for (int line = 2; line <= 600; line += 2)
    expanded.push_back(Content('.', line, "line " + std::to_string(line) + " needle"));
  expanded.push_back("+ " + b);
  AtEveryFailurePoint(
      [&](SteppedBackend& backend) {
        backend.Execute("run");
        backend.Execute("select 1005 0");
        ASSERT_EQ(SteppedBackend::Lines(), collapsed);
      },
      "click 4",
      [&](SteppedBackend& backend, const Attempt& attempt) {
        if (SteppedBackend::Lines() == collapsed) {
          EXPECT_EQ(attempt.errors,
                    "morvel: not enough memory to expand " + a + ": it stays collapsed\n");
          EXPECT_EQ(SteppedBackend::Selection(), 0);
          // The dialog goes on: the file expands once there is memory.
          backend.Execute("click 4");
        } else {
          EXPECT_EQ(attempt.errors, "");
        }
        EXPECT_EQ(SteppedBackend::Lines(), expanded);
        EXPECT_EQ(SteppedBackend::Selection(), 0);
        backend.Execute("select 1005 150");
        backend.Execute("click 1012");
        EXPECT_EQ(SteppedBackend::List().GetText(150), Content(';', 299, "line 299"));
        EXPECT_EQ(SteppedBackend::List().GetText(152), Content(':', 301, "line 301"));
        backend.Execute("click 4");
        EXPECT_EQ(SteppedBackend::Lines(), collapsed);
      });
}

TEST_F(ExpandMemoryTest, ContractThatRunsOutOfMemoryLeavesTheFileExpanded) {
  Items expanded;
  AtEveryFailurePoint(
      [&](SteppedBackend& backend) {
        backend.Execute("run");
        backend.Execute("select 1005 0");
        backend.Execute("click 4");
        backend.Execute("select 1005 280");
        expanded = SteppedBackend::Lines();
        ASSERT_EQ(expanded.size(), 302u);
      },
      "click 4",
      [&](SteppedBackend& backend, const Attempt& attempt) {
        if (SteppedBackend::Lines() == expanded) {
          EXPECT_EQ(attempt.errors,
                    "morvel: not enough memory to contract " + a + ": it stays expanded\n");
          EXPECT_EQ(SteppedBackend::Selection(), 280);
          backend.Execute("click 4");
        }
        EXPECT_EQ(SteppedBackend::Lines(), collapsed);
        EXPECT_EQ(SteppedBackend::Selection(), 0);
      });
}

TEST_F(BrowseMemoryTest, WidenThatRunsOutOfMemoryAddsBothLinesOrNone) {
  const std::string a = files.Write("a.txt", NumberedLines(400, {10, 300}));
  Items before;
  AtEveryFailurePoint(
      [&](SteppedBackend& backend) {
        backend.Execute("run");
        backend.Execute("select 1005 0");
        backend.Execute("click 4");
        backend.Execute("select 1005 2");
        before = SteppedBackend::Lines();
      },
      "click 1012",
      [&](SteppedBackend& backend, const Attempt& attempt) {
        if (SteppedBackend::Lines() == before) {
          EXPECT_EQ(attempt.errors, "morvel: not enough memory to widen the context in " + a +
                                        ": the list is as it was\n");
          EXPECT_EQ(SteppedBackend::Selection(), 2);
          backend.Execute("click 1012");
        }
        EXPECT_EQ(
            SteppedBackend::Lines(),
            (Items{"- " + a, Content('.', 10, "line 10 needle"), Content(';', 299, "line 299"),
                   Content('.', 300, "line 300 needle"), Content(':', 301, "line 301")}));
        EXPECT_EQ(SteppedBackend::Selection(), 3);
      });
}

// A search whose list cannot take the next file stops there, keeping what it
// listed; the dialog goes on working.
TEST_F(BrowseMemoryTest, SearchThatRunsOutOfMemoryStopsWithWhatItListed) {
  for (int i = 0; i < 300; ++i)
    files.Write("f" + std::to_string(1000 + i) + ".txt", "needle\n");
  Items listed;
  AtEveryFailurePoint(
      [&](SteppedBackend& backend) {
        // Tick by tick, a block of the list fills: the next file splits it.
        backend.Execute("advance 5120");
        listed = SteppedBackend::Lines();
        ASSERT_EQ(listed.size(), 256u);
      },
      "advance 20",
      [&](SteppedBackend& backend, const Attempt& attempt) {
        framework::Window& results = SteppedBackend::Results();
        if (SteppedBackend::Lines() == listed) {
          EXPECT_EQ(attempt.errors,
                    "morvel: not enough memory to list more files: the search has stopped\n");
          EXPECT_TRUE(results.Find(res::IDC_STOP)->IsDestroyed());
          EXPECT_EQ(results.Find(res::IDC_STATUS)->Text(), "");
          EXPECT_TRUE(framework::WindowTimers(results).empty());
        } else {
          EXPECT_EQ(SteppedBackend::Lines().size(), 257u);
          EXPECT_FALSE(results.Find(res::IDC_STOP)->IsDestroyed());
          backend.Execute("run");
          EXPECT_EQ(SteppedBackend::Lines().size(), 300u);
        }
        backend.Execute("select 1005 0");
        backend.Execute("click 4");
        EXPECT_EQ(SteppedBackend::List().GetText(1), Content('.', 1, "needle"));
      });
}

// The fault as a person met it: expanding a file of millions of matching
// lines under a memory limit ended Morvel with an uncaught std::bad_alloc.
// Now the file stays collapsed, one line says why, the rest of the list
// works, and the settings saved by the search are whole afterwards.
TEST(BrowseMemory, ExpandUnderARealMemoryLimitLeavesTheProgramUsable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than such a limit leaves";
#endif
  BrowseSession session;
  // About 60 bytes of list per line: 4 million lines want far more than the limit.
  std::string many;
  many.reserve(7 * 4'000'000);
  for (int line = 0; line < 4'000'000; ++line)
    many += "needle\n";
  const std::string a = session.files.Write("a.txt", many);
  const std::string b = session.files.Write("b.txt", "needle\n");
  const std::string limited = session.config.Write(
      "limited", "#!/bin/sh\nulimit -v 150000 || exit 125\nexec '" MORVEL_BINARY "'\n");
  ASSERT_EQ(chmod(limited.c_str(), 0700), 0);
  testing_support::ScriptOptions options;
  options.binary = limited;
  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") +
                                  "run\nselect 1005 0\nclick 4\ndump\n"
                                  "select 1005 1\nclick 4\nselect 1005 2\nclick 1012\ndump\n",
                              options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "morvel: not enough memory to expand " + a + ": it stays collapsed\n");
  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 2u) << run.out;
  EXPECT_EQ(ListItems(dumps[0]), (Items{Q("+ " + a), Q("+ " + b)}));
  EXPECT_EQ(Selection(dumps[0]), 0);
  EXPECT_EQ(ListItems(dumps[1]), (Items{Q("+ " + a), Q("- " + b), Q(Content('.', 1, "needle")),
                                        Q(Content(':', 2, ""))}));

  testing_support::ScriptOptions reading;
  reading.configHome = session.config.Path();
  ScriptRun next = testing_support::RunScript("dump\nkey escape\n", reading);
  ASSERT_EQ(next.exitCode, 0) << next.err;
  const std::vector<std::string> criteria = testing_support::WindowLines(next.LastDump(), "130");
  EXPECT_NE(testing_support::ControlLine(criteria, 1001).find(Q("*.txt")), std::string::npos);
  EXPECT_NE(testing_support::ControlLine(criteria, 1003).find(Q("needle")), std::string::npos);
}

}  // namespace
