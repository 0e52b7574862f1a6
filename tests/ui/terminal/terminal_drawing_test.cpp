// What the real program draws in a tmux pane: the status line of a running
// search, and how captions sit in their windows.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/terminal/tmux_session.h"

namespace {

using terminal_testing::CellPosition;
using terminal_testing::Contains;
using terminal_testing::EnterCriteria;
using terminal_testing::FindOnScreen;
using terminal_testing::kCriteriaCaption;
using terminal_testing::TmuxSession;
using testing_support::TempDir;

// At 80 columns the status line has room for some 29 characters; a longer
// path once left it blank, the only sign that a long search moves.
TEST(TerminalDrawing, TheStatusLineShowsTheEndOfALongPath) {
  // Each case pairs a locale with the ellipsis expected there and a folder to search. In the UTF-8
  // case the folder ends in multi-byte characters, so the cut must land on a character boundary.
  struct Case {
    const char* locale;
    const char* ellipsis;
    const char* folder;
  } cases[] = {
      {"C.UTF-8", "\xE2\x80\xA6", "a-folder-deep-enough-to-be-cut/\xe6\x97\xa5\xe6\x9c\xac"},
      {"C", "...", "a-folder-deep-enough-to-be-cut/plain"},
  };
  for (const Case& c : cases) {
    TempDir tree;
    std::string folder = tree.Path() + "/" + c.folder;
    // 150 files keep the search running long enough for the status line to be seen.
    for (int i = 0; i < 150; ++i)
      tree.Write(std::string(c.folder) + "/f" + std::to_string(i) + ".txt", "x\n");
    // A file whose name carries an escape sequence. The end of the test checks that the sequence
    // never reaches the pane's output raw.
    tree.Write(std::string(c.folder) + "/f\033]2;PWNED\007.txt", "x\n");
    TmuxSession session(80, 24, {{"LANG", c.locale}, {"LC_ALL", c.locale}});
    EnterCriteria(session, folder, "*.txt", "absent");
    session.Keys({"Enter"});

    // The ellipsis, then the end of the path, the file name whole.
    const std::regex shown(std::regex_replace(c.ellipsis, std::regex("\\."), "\\.") +
                           "(\\S+/f[0-9]+\\.txt) ");
    std::string tail;
    ASSERT_TRUE(session.WaitFor(
        [&](const std::string& screen) {
          std::smatch found;
          if (!std::regex_search(screen, found, shown))
            return false;
          tail = found[1].str();
          return true;
        },
        15000, false))
        << c.locale << ":\n"
        << session.LastScreen();
    // From the tail's last '/' onward is the file name. Appended to the folder, it rebuilds the
    // full path, and the tail must be a suffix of that path, so the path was cut at its start.
    std::string name = tail.substr(tail.rfind('/'));
    std::string path = folder + name;
    EXPECT_EQ(path.compare(path.size() - tail.size(), tail.size(), tail), 0)
        << tail << " ends " << path;

    // Waits until "STOP" is gone from the screen before the raw output is scanned.
    ASSERT_TRUE(
        session.WaitFor([](const std::string& screen) { return !Contains(screen, "STOP"); }, 30000))
        << session.LastScreen();
    EXPECT_EQ(session.Output().find("\033]2;PWNED"), std::string::npos) << "a name is never obeyed";
  }
}

// Splits a captured screen into its rows.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);)
    rows.push_back(line);
  return rows;
}

// Where each label shows, it has a blank on both sides: it touches no frame
// line and runs into nothing ("Search for string in filesx" once did).
void ExpectBlankAround(const std::string& screen, const std::vector<std::string>& labels) {
  for (const std::string& row : Rows(screen)) {
    for (const std::string& label : labels) {
      // Every occurrence of a label in a row is checked, not only the first.
      for (std::size_t at = row.find(label); at != std::string::npos;
           at = row.find(label, at + 1)) {
        // A label at column 0 or at the very end of a row counts as touching something.
        bool blankBefore = at > 0 && row[at - 1] == ' ';
        bool blankAfter = at + label.size() < row.size() && row[at + label.size()] == ' ';
        EXPECT_TRUE(blankBefore && blankAfter) << "\"" << label << "\" in\n" << screen;
      }
    }
  }
}

// Every button shown has the same padding: all "[ Cancel ]" or all "[Cancel]".
void ExpectOnePadding(const std::string& screen, const std::vector<std::string>& buttons) {
  // Gets true for "[ X" or "< X" and false for "[X" or "<X". Both values present means the padding
  // is mixed.
  std::set<bool> padded;
  for (const std::string& row : Rows(screen)) {
    for (const std::string& button : buttons) {
      for (const char* open : {"[", "<"}) {
        if (Contains(row, std::string(open) + " " + button))
          padded.insert(true);
        if (Contains(row, open + button))
          padded.insert(false);
      }
    }
  }
  EXPECT_LE(padded.size(), 1u) << "buttons padded and not:\n" << screen;
}

// The column at which `text` starts on the row that also holds `anchor`; -1 when none does.
int ColumnBeside(const std::string& screen, const std::string& anchor, const std::string& text) {
  for (const std::string& row : Rows(screen)) {
    std::size_t at = row.find(anchor);
    if (at == std::string::npos)
      continue;
    std::size_t found = row.find(text, at + anchor.size());
    if (found == std::string::npos)
      return -1;
    int col = 0;
    for (std::size_t i = 0; i < found; ++i)
      col += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80 ? 1 : 0;
    return col;
  }
  return -1;
}

class CaptionsAtASize : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(CaptionsAtASize, KeepABlankFromFramesLineUpAndShareOnePadding) {
  // The first value is columns and the second is rows.
  auto [cols, rows] = GetParam();
  TempDir tree;
  tree.Write("a.txt", "needle\n");
  TmuxSession session(cols, rows);
  // Waits until the first window is drawn before its captions are checked.
  ASSERT_TRUE(session.WaitForText("Morvel")) << session.LastScreen();
  ExpectBlankAround(session.LastScreen(),
                    {"Directory to start in", "Search Subdirectories", "Filename pattern",
                     "Search for string in files", "Ignore Case"});
  ExpectOnePadding(session.LastScreen(), {"Search", "Support Info...", "Cancel"});

  // In tmux key names, Alt+i, which opens the support window checked below.
  session.Keys({"M-i"});
  ASSERT_TRUE(session.WaitForText("1.0b1 ")) << session.LastScreen();
  std::string support = session.LastScreen();
  ExpectBlankAround(support, {"Program Name:", "Program Version:"});
  CellPosition name = FindOnScreen(support, "Program Name:");
  CellPosition version = FindOnScreen(support, "Program Version:");
  // Both labels are compared only when both are on screen at this size.
  if (name.row >= 0 && version.row >= 0) {
    EXPECT_EQ(name.col, version.col) << support;
    int nameValue = ColumnBeside(support, "Program Name:", "Morvel");
    EXPECT_GE(nameValue, 0) << support;
    EXPECT_EQ(nameValue, ColumnBeside(support, "Program Version:", "1.0b1")) << support;
  }
  // Escape closes the support window. The wait below makes sure it is gone before typing.
  session.Keys({"Escape"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Support Information");
  })) << session.LastScreen();

  // The path goes into the first field, and two Tabs move on to the pattern field.
  session.Type(tree.Path());
  session.Keys({"Tab", "Tab"});
  session.Type("*.txt");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return Contains(screen, "Files Matching Pattern") && !Contains(screen, "STOP");
  })) << session.LastScreen();
  ExpectBlankAround(session.LastScreen(),
                    {"Pathname of editor to use:", "Files found matching pattern"});
  ExpectOnePadding(session.LastScreen(), {"Expand", "Browse...", "Edit File", "Widen", "Cancel",
                                          "Narrow", "Another Search ..."});
}

INSTANTIATE_TEST_SUITE_P(SmallToWide, CaptionsAtASize,
                         testing::Values(std::pair{30, 10}, std::pair{40, 15}, std::pair{60, 20},
                                         std::pair{80, 24}, std::pair{120, 30}, std::pair{200, 50}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& size) {
                           // Names each instance by its size, such as "80x24".
                           return std::to_string(size.param.first) + "x" +
                                  std::to_string(size.param.second);
                         });

}  // namespace
