// Keys and mouse reports as terminals really send them, to the real program
// in a tmux pane: sequences the terminal description does not list, and
// sequences split over several writes with gaps between them.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/terminal/tmux_session.h"
#include "ui/terminal/keys.h"

namespace {

using terminal_testing::CellPosition;
using terminal_testing::Contains;
using terminal_testing::EnterCriteria;
using terminal_testing::FindOnScreen;
using terminal_testing::kCriteriaCaption;
using terminal_testing::TmuxSession;
using terminal_testing::X10MouseReport;
using testing_support::TempDir;

// The gap a slow link or a person's hand leaves between two writes.
void Gap(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Under TERM=xterm-256color, whose description lists neither, tmux sends
// Home and End as "Esc [ 1 ~" and "Esc [ 4 ~"; they once left "1~" and "4~"
// in the field.
TEST(TerminalKeys, HomeAndEndOfEveryTerminalMoveTheCursorAndTypeNothing) {
  struct Variant {
    const char* text;
    std::string home;
    std::string end;
  } variants[] = {
      {"tmux", "\033[1~", "\033[4~"},
      {"rxvt", "\033[7~", "\033[8~"},
      {"xterm", "\033[H", "\033[F"},
      {"application", "\033OH", "\033OF"},
  };
  TmuxSession session(80, 24, {{"PROGRAM_TERM", "xterm-256color"}});
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
  for (const Variant& variant : variants) {
    session.Keys({"C-u"});
    session.Type(variant.text);
    session.Bytes(variant.home);
    session.Type("(");
    session.Bytes(variant.end);
    session.Bytes("\033[99~");  // a key no terminal sends: dropped whole
    session.Type(")");
    ASSERT_TRUE(session.WaitForText(std::string("[(") + variant.text + ") "))
        << variant.text << ":\n"
        << session.LastScreen();
  }
  EXPECT_FALSE(Contains(session.LastScreen(), "~")) << session.LastScreen();
}

// The line a running search shows its path on is the one place a file name
// "f<number>.txt" appears when nothing is listed; true once it shows a name
// other than `seen`, which it then holds.
bool StatusMovesOn(TmuxSession& session, std::string& seen) {
  static const std::regex kName("f[0-9]+\\.txt");
  return session.WaitFor(
      [&](const std::string& screen) {
        std::smatch name;
        if (!std::regex_search(screen, name, kName) || name.str() == seen)
          return false;
        seen = name.str();
        return true;
      },
      5000, false);
}

// A click arrives as a press and, some 100 ms later, a release, in two
// writes. The release once held the search up until the next key: the
// status line stood still. No report, whole or cut short, may hold a tick up.
TEST(TerminalKeys, MouseReportsNeverHoldTheSearchUp) {
  TempDir tree;
  for (int i = 0; i < 1000; ++i)
    tree.Write("f" + std::to_string(i) + ".txt", "x\n");
  TmuxSession session(120, 30);
  EnterCriteria(session, tree.Path(), "*.txt", "absent");
  CellPosition search = FindOnScreen(session.LastScreen(), "Search >");
  ASSERT_GE(search.row, 0) << session.LastScreen();
  session.Bytes(X10MouseReport(0, search.row, search.col));
  Gap(100);
  session.Bytes(X10MouseReport(3, search.row, search.col));
  ASSERT_TRUE(session.WaitFor(
      [](const std::string& screen) { return Contains(screen, "Files Matching Pattern"); }, 15000,
      false))
      << session.LastScreen();
  std::string seen;
  ASSERT_TRUE(StatusMovesOn(session, seen)) << session.LastScreen();
  ASSERT_TRUE(StatusMovesOn(session, seen)) << "after the split click:\n" << session.LastScreen();

  struct Report {
    const char* name;
    std::string bytes;
  } reports[] = {
      {"a release alone", X10MouseReport(3, 20, 10)},
      {"a report cut short", "\033[M"},
      {"the middle button, SGR", "\033[<1;11;21M"},
      {"a press, SGR, then its release", "\033[<0;11;21M"},
      {"the release, SGR", "\033[<0;11;21m"},
  };
  for (const Report& report : reports) {
    session.Bytes(report.bytes);
    EXPECT_TRUE(StatusMovesOn(session, seen)) << report.name << ":\n" << session.LastScreen();
  }
  EXPECT_TRUE(Contains(session.LastScreen(), "STOP")) << "the search still runs";
}

// Over ssh Alt+W may arrive as Esc and "w" tens of milliseconds apart; the
// Esc once ended the results window, and the program with it. Each write
// starts a tmux client, so on a busy machine the real gap can outgrow the one
// asked for: a try whose two writes took longer than the program waits shows
// nothing and is made again.
TEST(TerminalKeys, AnAltKeyOverASlowLinkIsNotEscape) {
  using Clock = std::chrono::steady_clock;
  TempDir tree;
  tree.Write("a.txt", "alpha\nneedle\nbeta\n");
  for (int gapMs : {30, 60}) {
    bool tried = false;
    for (int attempt = 0; attempt < 5 && !tried; ++attempt) {
      TmuxSession session(80, 24);
      EnterCriteria(session, tree.Path(), "*.txt", "needle");
      session.Keys({"Enter"});
      ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/a.txt")) << session.LastScreen();
      session.Keys({"Down", "Enter"});
      ASSERT_TRUE(session.WaitForText("     . 2 needle")) << session.LastScreen();
      session.Keys({"Down"});

      const Clock::time_point escSent = Clock::now();
      session.Bytes("\033");
      Gap(gapMs);
      session.Type("w");
      // At most this long passed between the program's reading Esc and "w".
      const auto apart =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - escSent);
      if (apart.count() >= terminal::keys::kSequenceWaitMs - 10)
        continue;
      tried = true;
      EXPECT_TRUE(session.WaitFor([](const std::string& screen) {
        return Contains(screen, "     ; 1 alpha") && Contains(screen, "     : 3 beta");
      })) << gapMs
          << " ms:\n"
          << session.LastScreen();

      session.Bytes("\033");  // a lone Esc still closes the window
      EXPECT_EQ(session.WaitForExit(), 0);
    }
    if (!tried)
      GTEST_SKIP() << "two writes " << gapMs << " ms apart never arrived within "
                   << terminal::keys::kSequenceWaitMs << " ms on this machine";
  }
}

}  // namespace
