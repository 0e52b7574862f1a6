// The real program in a tmux pane: keys go in, the screen is read back.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/settings/settings_store.h"
#include "tests/support/named_case.h"
#include "tests/ui/terminal/tmux_session.h"

namespace {

using terminal_testing::CellPosition;
using terminal_testing::Contains;
using terminal_testing::EnterCriteria;
using terminal_testing::FindOnScreen;
using terminal_testing::kCriteriaCaption;
using terminal_testing::TmuxSession;
using testing_support::TempDir;

// Starts the program as a job of the pane's interactive shell, once the
// shell's prompt shows (JOB_CONTROL sessions).
void StartAsJob(TmuxSession& session) {
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return screen.find_first_not_of(" \n") != std::string::npos;  // the prompt
  })) << session.LastScreen();
  session.RunAsJob();
}

// Types fg at the shell after Ctrl-Z. The shell names the job it resumes
// once its own line editing is over; what is typed before then goes to the
// job unechoed, in any terminal.
void ResumeWithFg(TmuxSession& session) {
  session.Type("fg");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    const std::size_t fg = screen.rfind(" fg\n");
    return fg != std::string::npos && screen.find("pane.sh", fg) != std::string::npos;
  })) << session.LastScreen();
}

std::string FirstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

TEST(TerminalSession, SearchThenExpandAndWidenShowTheLinesOfTheFile) {
  TempDir tree;
  tree.Write("a.txt", "alpha\nneedle one\nbeta\ngamma\n");
  tree.Write("b.txt", "no match here\n");
  tree.Write("c.log", "needle\n");
  TmuxSession session(80, 24);
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});

  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/a.txt")) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "b.txt")) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "c.log")) << session.LastScreen();

  session.Keys({"Down", "Enter"});  // select the file, then the default button Expand
  ASSERT_TRUE(session.WaitForText("     . 2 needle one")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "- " + tree.Path() + "/a.txt"));
  EXPECT_TRUE(Contains(session.LastScreen(), "Contract")) << session.LastScreen();

  session.Keys({"Down", "M-w"});  // the match line, then Alt+W for Widen
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return Contains(screen, "     ; 1 alpha") && Contains(screen, "     : 3 beta");
  })) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "gamma")) << "one line on each side only";

  session.Keys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(TerminalSession, BrowseChooserListsFoldersAndProgramsAndPicksOne) {
  TempDir tree;
  std::string tool = tree.Write("tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  std::string zap = tree.Write("zap", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(zap.c_str(), 0755), 0);
  tree.Write("notes.txt", "text\n");
  tree.Write("sub/inner.txt", "text\n");
  // The chooser opens in the editor's folder, here the tree.
  TmuxSession session(80, 24, {{"START_IN", "/"}, {"EDITOR", tool}, {"VISUAL", tool}});
  EnterCriteria(session, tree.Path(), "*.nothing", "");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Files Matching Pattern")) << session.LastScreen();
  auto inFolder = [&](const std::string& folder) {
    return [&, folder](const std::string& screen) {
      std::size_t at = screen.find("Look in: " + folder);
      return at != std::string::npos && screen.compare(at + 9 + folder.size(), 1, " ") == 0;
    };
  };

  session.Keys({"M-b"});
  ASSERT_TRUE(session.WaitFor(inFolder(tree.Path()))) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "../")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "sub/")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "tool")) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "notes.txt")) << "not a program";

  session.Keys({"Home", "Down", "Enter"});  // sub/
  ASSERT_TRUE(session.WaitFor(inFolder(tree.Path() + "/sub"))) << session.LastScreen();
  session.Keys({"BSpace"});
  ASSERT_TRUE(session.WaitFor(inFolder(tree.Path()))) << session.LastScreen();
  session.Keys({"Escape"});  // cancelled: the field keeps its text
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Look in:");
  })) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "/zap")) << session.LastScreen();

  session.Keys({"M-b"});
  ASSERT_TRUE(session.WaitFor(inFolder(tree.Path()))) << session.LastScreen();
  CellPosition cancel = FindOnScreen(session.LastScreen(), "[ Cancel ]");
  ASSERT_GE(cancel.row, 0) << session.LastScreen();
  session.Click(cancel.row, cancel.col + 2);
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Look in:");
  })) << session.LastScreen();

  session.Keys({"M-b"});
  ASSERT_TRUE(session.WaitFor(inFolder(tree.Path()))) << session.LastScreen();
  session.Keys({"z", "Enter"});  // the letter jumps to the program, Enter picks it
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Look in:") && Contains(screen, "/zap");
  })) << session.LastScreen();

  session.Keys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(TerminalSession, FiftyOnePatternsShowTheLimitMessageThenTheResults) {
  TempDir tree;
  tree.Write("p1", "");
  std::string patterns;
  for (int i = 1; i <= 51; ++i)
    patterns += (i > 1 ? " p" : "p") + std::to_string(i);
  TmuxSession session(80, 24);
  EnterCriteria(session, tree.Path(), patterns, "");
  session.Keys({"Enter"});

  ASSERT_TRUE(session.WaitForText("Too many filename patterns (50 max)")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "OK")) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), kCriteriaCaption)) << "no dialog is shown with it";
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText(tree.Path() + "/p1")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "Files Matching Pattern"));
  EXPECT_FALSE(Contains(session.LastScreen(), "Too many"));
}

TEST(TerminalSession, SupportDialogOpensBesideTheCriteriaDialogWhichStaysUsable) {
  TmuxSession session(120, 30);
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
  session.Keys({"M-i"});
  ASSERT_TRUE(session.WaitForText("Program Version:")) << session.LastScreen();

  std::string captionRow;
  std::string nameRow;
  for (std::size_t start = 0, end; start < session.LastScreen().size(); start = end + 1) {
    end = session.LastScreen().find('\n', start);
    std::string row = session.LastScreen().substr(start, end - start);
    if (Contains(row, "Support Information"))
      captionRow = row;
    if (Contains(row, "Program Name:"))
      nameRow = row;
  }
  EXPECT_TRUE(Contains(captionRow, kCriteriaCaption)) << "side by side:\n" << session.LastScreen();
  EXPECT_LT(captionRow.find(kCriteriaCaption), captionRow.find("Support Information"));
  EXPECT_TRUE(Contains(nameRow, "Morvel")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "1.0b1"));

  session.Keys({"F6"});  // the criteria dialog takes the keyboard and still works
  session.Type("/typed/while/support/open");
  ASSERT_TRUE(session.WaitForText("/typed/while/support/open")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "Program Version:"));

  session.Keys({"F6", "Enter"});  // back to the support dialog: Close
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Program Version:") && Contains(screen, kCriteriaCaption);
  })) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "/typed/while/support/open"));
}

TEST(TerminalSession, EscapeSequencesInNamesAndLinesAreShownNotObeyed) {
  TempDir tree;
  tree.Write("title\033]2;PWNED\007.txt", "needle \033[2J\033]2;PWNED\007 after ab\tTAB\n");
  tree.Write("red\033[31mX.txt", "needle\n");
  tree.Write("bad\xff.txt", "needle\n");
  TmuxSession session(100, 30);
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});

  ASSERT_TRUE(session.WaitForText("title^[]2;PWNED^G.txt")) << session.LastScreen();
  ASSERT_TRUE(session.WaitForText("red^[[31mX.txt")) << session.LastScreen();
  ASSERT_TRUE(session.WaitForText("bad\xEF\xBF\xBD.txt")) << session.LastScreen();

  // Sorted: "bad", "red", "title"; the third one expanded shows its line.
  session.Keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(session.WaitForText(". 1 needle ^[[2J^[]2;PWNED^G after ab      TAB"))
      << "escapes shown, the TAB expanded to the next stop:\n"
      << session.LastScreen();

  EXPECT_NE(session.Format("#{pane_title}"), "PWNED");
  std::string output = session.Output();
  EXPECT_EQ(output.find("\033]2;PWNED"), std::string::npos);
  EXPECT_EQ(output.find("\033[31mX"), std::string::npos);
  EXPECT_EQ(output.find("\033[2J\033]"), std::string::npos);
  EXPECT_EQ(output.find('\xff'), std::string::npos);
}

TEST(TerminalSession, MouseClicksPressButtonsCloseWindowsAndDoubleClicksExpand) {
  TempDir tree;
  tree.Write("a.txt", "needle\n");
  TmuxSession session(80, 24);
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
  CellPosition support = FindOnScreen(session.LastScreen(), "Support Info...");
  ASSERT_GE(support.row, 0);
  session.Click(support.row, support.col);
  ASSERT_TRUE(session.WaitForText("Program Version:")) << session.LastScreen();

  CellPosition caption = FindOnScreen(session.LastScreen(), "Support Information");
  CellPosition closeBox = FindOnScreen(session.LastScreen(), "[x]", caption.row);
  ASSERT_EQ(closeBox.row, caption.row) << session.LastScreen();
  session.Click(closeBox.row, closeBox.col + 1);
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Program Version:");
  })) << session.LastScreen();

  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/a.txt")) << session.LastScreen();
  CellPosition line = FindOnScreen(session.LastScreen(), "+ " + tree.Path());
  // Two clicks make a double-click only within 400 ms: they are sent in one
  // write, as a terminal does, not as two runs of tmux.
  session.DoubleClick(line.row, line.col);
  ASSERT_TRUE(session.WaitForText("     . 1 needle")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "- " + tree.Path() + "/a.txt"));
}

// In the results list a plain character moves the selection to the next line
// starting with it; it never presses a button. Alt+letter does.
TEST(TerminalSession, LettersInTheListMoveTheSelectionAndPressNoButton) {
  TempDir tree;
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    tree.Write(name, "needle\n");
  std::string editor = tree.Write("editor.sh", "#!/bin/sh\ntouch \"$0.ran\"\n");
  ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
  TmuxSession session(80, 24, {{"EDITOR", editor}, {"VISUAL", editor}});
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/c.txt")) << session.LastScreen();
  session.Keys({"Down"});  // the list has the focus, the first file is selected

  // Another Search, Edit File, STOP, Expand: none of them.
  session.Type("aesxAESX");
  session.Keys({"M-x"});  // Expand, to see that the results took the keys in turn
  ASSERT_TRUE(session.WaitForText("     . 1 needle")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "- " + tree.Path() + "/a.txt"));
  EXPECT_FALSE(Contains(session.LastScreen(), kCriteriaCaption)) << session.LastScreen();
  EXPECT_FALSE(std::filesystem::exists(editor + ".ran"));
}

TEST(TerminalSession, ACharacterInTheListSelectsTheNextLineStartingWithIt) {
  TempDir tree;
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    tree.Write(name, "needle\n");
  TmuxSession session(80, 24);
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/c.txt")) << session.LastScreen();
  session.Keys({"Down"});   // a.txt
  session.Type("++");       // b.txt, then c.txt
  session.Keys({"Enter"});  // Expand
  ASSERT_TRUE(session.WaitForText("- " + tree.Path() + "/c.txt")) << session.LastScreen();
  session.Type("+");  // wraps round to a.txt
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("- " + tree.Path() + "/a.txt")) << session.LastScreen();

  session.Keys({"M-a"});  // Alt+letter presses the button: Another Search
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
}

// While the program is busy and no window may be shown yet, the screen says so.
TEST(TerminalSession, BusyWithNoWindowShownShowsANote) {
  TmuxSession session(80, 24, {{"MORVEL", BUSY_PROBE_BINARY}});
  ASSERT_TRUE(session.WaitForText("Working...")) << session.LastScreen();
  CellPosition note = FindOnScreen(session.LastScreen(), "Working...");
  EXPECT_EQ(note.row, 12);
  EXPECT_EQ(session.Format("#{alternate_on}"), "1");
  session.Keys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(TerminalSession, FieldsSelectWhenTabbedIntoClearWithCtrlUAndMoveWithHomeAndEnd) {
  TmuxSession session(80, 24);
  EnterCriteria(session, "/first", "*.c", "abc");
  session.Keys({"BTab"});  // back to the patterns: their text is selected
  session.Type("*.txt");
  session.Keys({"Tab", "C-u"});  // the search string, cleared
  session.Type("xyz");
  session.Keys({"Home"});
  session.Type("1");
  session.Keys({"End"});
  session.Type("2");
  ASSERT_TRUE(session.WaitForText("[1xyz2")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "[*.txt ")) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "[/first ")) << session.LastScreen();
}

TEST(TerminalSession, ATabInAFileNameShowsAsAnEscape) {
  TempDir tree;
  tree.Write("tab\there.txt", "needle\tafter\n");
  TmuxSession session(80, 24);
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/tab^Ihere.txt")) << session.LastScreen();
  session.Keys({"Down", "Enter"});
  ASSERT_TRUE(session.WaitForText("     . 1 needle after")) << "lines keep their tab stops:\n"
                                                            << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "- " + tree.Path() + "/tab^Ihere.txt"));
}

TEST(TerminalSession, ATerminalThatCannotMoveTheCursorGetsOneLineOnStandardError) {
  TmuxSession session(160, 24, {{"PROGRAM_TERM", "dumb"}});
  EXPECT_EQ(session.WaitForExit(), 1);
  std::string screen = session.Screen();
  std::size_t first = screen.find_first_not_of(" \n");
  ASSERT_NE(first, std::string::npos);
  std::size_t end = screen.find('\n', first);
  EXPECT_EQ(screen.find_first_not_of(" \n", end), std::string::npos) << "one line:\n" << screen;
  EXPECT_TRUE(Contains(screen, "cannot move the cursor")) << screen;
  EXPECT_EQ(session.Output().find('\033'), std::string::npos) << "nothing drawn";
  EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

TEST(TerminalSession, BrowseOpensInTheFolderOfTheEditor) {
  TempDir tree;
  std::string editor = tree.Write("tools/my-editor", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
  TmuxSession session(80, 24, {{"START_IN", "/"}, {"EDITOR", editor}, {"VISUAL", editor}});
  EnterCriteria(session, tree.Path(), "*.nothing", "");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Files Matching Pattern")) << session.LastScreen();
  session.Keys({"M-b"});
  ASSERT_TRUE(session.WaitForText("Look in: " + tree.Path() + "/tools ")) << session.LastScreen();
  session.Keys({"Enter"});  // the editor is the entry selected
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return !Contains(screen, "Look in:");
  })) << session.LastScreen();
  EXPECT_TRUE(Contains(session.LastScreen(), "/tools/my-editor")) << session.LastScreen();
}

// Every caption on the screen is whole and stands apart: a window too small
// for all its controls leaves some out instead of cutting or joining them.
void ExpectCaptionsWholeAndApart(const std::string& screen,
                                 const std::vector<std::string>& captions) {
  auto isWordByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::size_t insideWhole = 0;  // positions before this are part of a whole caption
  for (std::size_t at = 0; at < screen.size(); ++at) {
    if (at < insideWhole)
      continue;
    // The longest caption shown whole here, and the longest begun but cut.
    std::size_t whole = 0;
    std::size_t begun = 0;
    for (const std::string& caption : captions) {
      std::size_t common = 0;
      while (common < caption.size() && at + common < screen.size() &&
             screen[at + common] == caption[common])
        ++common;
      if (common == caption.size()) {
        whole = std::max(whole, common);
      } else if (common >= 4 && isWordByte(caption[common - 1])) {
        // Cut inside a word: by an edge, or by other text drawn over it.
        char next = at + common < screen.size() ? screen[at + common] : '\n';
        bool edge = next == '\n' || (next & 0x80) != 0;
        if (isWordByte(caption[common]) || isWordByte(next) || edge)
          begun = std::max(begun, common);
      }
    }
    if (whole == 0 && begun == 0)
      continue;
    EXPECT_FALSE(begun > whole) << "a caption cut: \"" << screen.substr(at, begun + 1) << "\"\n"
                                << screen;
    if (whole == 0)
      continue;
    insideWhole = at + whole;
    bool joined = (at > 0 && isWordByte(screen[at - 1])) ||
                  (at + whole < screen.size() && isWordByte(screen[at + whole]));
    EXPECT_FALSE(joined) << "a caption runs into another at " << at << ":\n" << screen;
  }
}

class WindowsAtASize : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WindowsAtASize, ShowWholeCaptionsThatStandApart) {
  auto [cols, rows] = GetParam();
  TempDir tree;
  tree.Write("a.txt", "needle\n");
  TmuxSession session(cols, rows);
  ASSERT_TRUE(session.WaitForText("Morvel")) << session.LastScreen();
  std::string criteria = session.LastScreen();
  ExpectCaptionsWholeAndApart(
      criteria,
      {"Search", "Support Info...", "Cancel", "Directory to start in", "Search Subdirectories",
       "Filename pattern", "Search for string in files", "Ignore Case"});
  // Where the room runs out, labels and fields give way before the buttons that end the dialog.
  EXPECT_TRUE(Contains(criteria, "Search >") || Contains(criteria, "Search>")) << criteria;
  EXPECT_TRUE(Contains(criteria, "Cancel ]") || Contains(criteria, "Cancel]")) << criteria;

  session.Type(tree.Path());
  session.Keys({"Tab", "Tab"});
  session.Type("*.txt");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return Contains(screen, "Files Matching Pattern") && Contains(screen, "/tmp/");
  })) << session.LastScreen();
  ExpectCaptionsWholeAndApart(
      session.LastScreen(),
      {"Pathname of editor to use:", "Browse...", "Expand", "Edit File", "Widen", "Cancel",
       "Narrow", "Another Search ...", "Files found matching pattern"});
  if (cols >= 60) {
    EXPECT_TRUE(Contains(session.LastScreen(), "[Another Search ...]") ||
                Contains(session.LastScreen(), "[ Another Search ... ]"))
        << session.LastScreen();
  }
}

INSTANTIATE_TEST_SUITE_P(SmallToWide, WindowsAtASize,
                         testing::Values(std::pair{30, 10}, std::pair{60, 20}, std::pair{80, 24},
                                         std::pair{200, 50}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& size) {
                           return std::to_string(size.param.first) + "x" +
                                  std::to_string(size.param.second);
                         });

// Ctrl-Z while the editor runs: the editor and Morvel's job stop, the shell
// takes the terminal; fg gives it back to the editor alone, and when the editor
// ends Morvel's screen comes back whole.
TEST(TerminalSession, CtrlZInTheEditorStopsTheJobAndFgResumesTheEditor) {
  TempDir tree;
  tree.Write("a.txt", "needle\n");
  std::string editor = tree.Write(
      "editor.sh",
      "#!/bin/sh\necho \"EDITING $1\"\nread answer\necho \"got:$answer\" > \"$0.out\"\n");
  ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
  TmuxSession session(80, 24, {{"JOB_CONTROL", "1"}, {"EDITOR", editor}, {"VISUAL", editor}});
  StartAsJob(session);
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/a.txt")) << session.LastScreen();
  session.Keys({"Down", "M-e"});
  ASSERT_TRUE(session.WaitForText("EDITING " + tree.Path() + "/a.txt")) << session.LastScreen();

  session.Keys({"C-z"});
  ASSERT_TRUE(session.WaitForText("Stopped")) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "Files Matching Pattern")) << session.LastScreen();

  ResumeWithFg(session);
  // The editor has the terminal again, with echo: what is typed shows.
  session.Type("typed-after-fg");
  ASSERT_TRUE(session.WaitForText("typed-after-fg")) << session.LastScreen();
  EXPECT_FALSE(Contains(session.LastScreen(), "Files Matching Pattern")) << session.LastScreen();
  EXPECT_EQ(session.Format("#{alternate_on}"), "0");

  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitFor([&](const std::string& screen) {
    return Contains(screen, "Files Matching Pattern") && Contains(screen, "a.txt") &&
           !Contains(screen, "typed-after-fg");
  })) << session.LastScreen();
  EXPECT_EQ(session.Format("#{alternate_on}"), "1");
  EXPECT_EQ(FirstLineOf(editor + ".out"), "got:typed-after-fg");

  session.Keys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// The files of one folder that some program has opened, as the system
// reports them; the content scanner opens each file it examines.
class OpenedFiles {
 public:
  explicit OpenedFiles(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0)
      ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~OpenedFiles() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;

  bool Watching() const { return fd_ >= 0; }

  // The names of the files opened so far, in order.
  std::vector<std::string> Names() {
    Read(0);
    return {names_.begin(), names_.end()};
  }

  // How many files have been opened so far.
  std::size_t Count() {
    Read(0);
    return names_.size();
  }

  // Polls until `count` files have been opened, within the bound.
  bool WaitForCount(std::size_t count, int boundMs = 15000) {
    for (int waited = 0; waited < boundMs && names_.size() < count; waited += 50)
      Read(50);
    return names_.size() >= count;
  }

 private:
  void Read(int waitMs) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) != 1)
      return;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0)
        return;
      for (char* at = buffer; at < buffer + got;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        if (event->len > 0 && !(event->mask & IN_ISDIR))
          names_.insert(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  int fd_;
  std::set<std::string> names_;
};

// Regression: while Edit File's editor had the terminal, the loop waited for
// it and no file was examined. The search goes on meanwhile, also after
// Ctrl-Z and fg, without a word on the editor's screen; when the editor ends,
// Morvel's screen comes back with what was found.
TEST(TerminalSession, TheSearchGoesOnWhileATerminalEditorRunsAndAcrossCtrlZ) {
  TempDir tree;
  // A minute of search at one file per tick: a loaded machine still starts
  // the editor long before it ends.
  constexpr int kFiles = 3000;
  for (int n = 0; n < kFiles; ++n) {
    std::string name = std::to_string(10000 + n).substr(1);
    tree.Write("files/f" + name + ".txt", "needle\n");
  }
  std::string editor = tree.Write(
      "editor.sh",
      "#!/bin/sh\necho \"EDITING $1\"\nread answer\necho \"got:$answer\" > \"$0.out\"\n");
  ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
  OpenedFiles opened(tree.Path() + "/files");
  ASSERT_TRUE(opened.Watching());
  TmuxSession session(80, 24, {{"JOB_CONTROL", "1"}, {"EDITOR", editor}, {"VISUAL", editor}});
  StartAsJob(session);
  EnterCriteria(session, tree.Path() + "/files", "*.txt", "needle");
  session.Keys({"Enter"});
  // The list changes every tick: the first file line is enough, unsettled.
  ASSERT_TRUE(session.WaitFor(
      [&](const std::string& screen) { return Contains(screen, "+ " + tree.Path() + "/files/f"); },
      15000, false))
      << session.LastScreen();
  session.Keys({"Down", "M-e"});
  ASSERT_TRUE(session.WaitForText("EDITING " + tree.Path() + "/files/f")) << session.LastScreen();

  std::size_t beforeEditor = opened.Count();
  ASSERT_LT(beforeEditor + 20, static_cast<std::size_t>(kFiles)) << "the search ended too soon";
  EXPECT_TRUE(opened.WaitForCount(beforeEditor + 10)) << "no file examined while the editor ran";

  session.Keys({"C-z"});
  ASSERT_TRUE(session.WaitForText("Stopped")) << session.LastScreen();
  ResumeWithFg(session);
  std::size_t afterFg = opened.Count();
  EXPECT_TRUE(opened.WaitForCount(afterFg + 10)) << "no file examined after fg";
  // Nothing of Morvel's drew on the editor's screen meanwhile.
  EXPECT_FALSE(Contains(session.Screen(), "Files Matching Pattern")) << session.LastScreen();
  EXPECT_EQ(session.Format("#{alternate_on}"), "0");

  session.Type("done");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitFor(
      [](const std::string& screen) { return Contains(screen, "Files Matching Pattern"); }, 15000,
      false))
      << session.LastScreen();
  EXPECT_EQ(FirstLineOf(editor + ".out"), "got:done");
  // Back with a list that holds what was found meanwhile: once stopped, its
  // first rows are the first names of every file examined so far, not only of
  // those examined before the editor started.
  session.Keys({"M-s"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) { return !Contains(screen, "STOP"); }))
      << session.LastScreen();
  std::vector<std::string> examined = opened.Names();
  ASSERT_GT(examined.size(), beforeEditor + 10);
  for (std::size_t row = 0; row < 5; ++row) {
    EXPECT_TRUE(Contains(session.LastScreen(), "+ " + tree.Path() + "/files/" + examined[row]))
        << examined[row] << "\n"
        << session.LastScreen();
  }

  session.Keys({"Escape"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// Whether the process ends within ten seconds; it is killed when it does not.
bool EndsInTime(int pid) {
  auto running = [pid] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return stat && field != "Z" && field != "X";
  };
  bool ended = false;
  for (int waited = 0; waited < 10000 && !ended; waited += 50) {
    ended = !running();
    if (!ended)
      ::usleep(50 * 1000);
  }
  if (!ended)
    ::kill(pid, SIGKILL);
  return ended;
}

// The terminal's emulator is killed and no hang-up reaches the program: reading
// the terminal fails from then on, and the program ends as Cancel would.
TEST(TerminalSession, ATerminalThatGoesAwayEndsTheProgramWithNothingSaved) {
  TmuxSession session(80, 24, {{"IGNORE_HANGUP", "1"}});
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
  session.Type("/typed/before/the/terminal/went");
  ASSERT_TRUE(session.WaitForText("/typed/before")) << session.LastScreen();
  int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  session.KillShellThenServer();
  EXPECT_TRUE(EndsInTime(pid)) << "still running with no terminal";

  for (const auto& entry : std::filesystem::recursive_directory_iterator(session.ConfigHome())) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("/typed/before"), std::string::npos) << entry.path();
  }
}

// A signal, or the terminal closed, while the results window is open: the
// program ends as Cancel would, the settings closed into their one file (a
// copy of it alone holds the search), and the terminal given back. Before, the
// values stayed in registry.sqlite-wal until the next start.
struct Ending : testing_support::NamedCase {
  // Keys, or a signal sent to the program; neither: the terminal is closed.
  std::vector<std::string> keys;
  int signal;
};

class TerminalEnding : public testing::TestWithParam<Ending> {};

TEST_P(TerminalEnding, EndsAsCancelWithTheSettingsInTheirFile) {
  const Ending& ending = GetParam();
  TempDir tree;
  tree.Write("a.txt", "needle\n");
  TmuxSession session(80, 24);
  EnterCriteria(session, tree.Path(), "*.txt", "needle");
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitForText("+ " + tree.Path() + "/a.txt")) << session.LastScreen();
  int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);

  if (!ending.keys.empty()) {
    session.Keys(ending.keys);
  } else if (ending.signal != 0) {
    ASSERT_EQ(::kill(pid, ending.signal), 0);
  } else {
    session.KillShellThenServer();
  }
  if (ending.keys.empty() && ending.signal == 0) {
    EXPECT_TRUE(EndsInTime(pid)) << "still running with no terminal";
  } else {
    EXPECT_EQ(session.WaitForExit(), 128 + (ending.signal ? ending.signal : SIGINT));
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
    EXPECT_EQ(session.Format("#{alternate_on}"), "0");
  }

  const std::string database = session.ConfigHome() + "/Quenlith/registry.sqlite";
  EXPECT_FALSE(std::filesystem::exists(database + "-wal"));
  TempDir copy;
  std::filesystem::copy_file(database, copy.Path() + "/copy.sqlite");
  platform::SettingsStore backup(copy.Path() + "/copy.sqlite");
  EXPECT_EQ(backup.ReadString("Software\\Quenlith\\morvel\\Find Files Dialog", "Search Directory"),
            tree.Path());
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, TerminalEnding,
                         testing::Values(Ending{"CtrlC", {"C-c"}, 0},
                                         Ending{"Terminate", {}, SIGTERM},
                                         Ending{"HangUp", {}, SIGHUP},
                                         Ending{"TerminalClosed", {}, 0}),
                         testing_support::CaseName());

struct WayOut : testing_support::NamedCase {
  // Keys, or a signal sent to the program when keys is empty.
  std::vector<std::string> keys;
  int signal;
  // The status the shell sees; kAnyFailure where a sanitizer may report first.
  int status;
};
constexpr int kAnyFailure = -2;

class TerminalRestored : public testing::TestWithParam<WayOut> {};

TEST_P(TerminalRestored, ModesScreenMouseAndCursorComeBack) {
  const WayOut& way = GetParam();
  TmuxSession session(80, 24);
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
  ASSERT_EQ(session.Format("#{alternate_on}"), "1");
  if (way.keys.empty()) {
    int pid = session.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, way.signal), 0);
  } else {
    session.Keys(way.keys);
  }
  int status = session.WaitForExit();
  if (way.status == kAnyFailure) {
    EXPECT_GT(status, 0);
  } else {
    EXPECT_EQ(status, way.status);
  }
  EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
  EXPECT_FALSE(session.ModesBefore().empty());
  EXPECT_EQ(session.Format("#{alternate_on}"), "0");
  EXPECT_EQ(session.Format("#{mouse_any_flag}"), "0");
  EXPECT_EQ(session.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(session.Format("#{keypad_cursor_flag}"), "0");
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, TerminalRestored,
                         testing::Values(WayOut{"Escape", {"Escape"}, 0, 0},
                                         WayOut{"CtrlC", {"C-c"}, 0, 128 + SIGINT},
                                         WayOut{"Terminate", {}, SIGTERM, 128 + SIGTERM},
                                         WayOut{"HangUp", {}, SIGHUP, 128 + SIGHUP},
                                         WayOut{"Quit", {}, SIGQUIT, 128 + SIGQUIT},
                                         WayOut{"BrokenPipe", {}, SIGPIPE, 128 + SIGPIPE},
                                         WayOut{"User1", {}, SIGUSR1, 128 + SIGUSR1},
                                         WayOut{"User2", {}, SIGUSR2, 128 + SIGUSR2},
                                         WayOut{"Alarm", {}, SIGALRM, 128 + SIGALRM},
                                         WayOut{"CpuLimit", {}, SIGXCPU, 128 + SIGXCPU},
                                         WayOut{"FileSizeLimit", {}, SIGXFSZ, 128 + SIGXFSZ},
                                         WayOut{"VirtualAlarm", {}, SIGVTALRM, 128 + SIGVTALRM},
                                         WayOut{"Profiling", {}, SIGPROF, 128 + SIGPROF},
                                         WayOut{"Crash", {}, SIGSEGV, kAnyFailure}),
                         testing_support::CaseName());

}  // namespace
