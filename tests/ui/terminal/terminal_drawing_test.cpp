// What the real program draws in a tmux pane: the status line of a running
// search, and how captions sit in their windows.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/ui/terminal/tmux_session.h"

namespace {

using terminal_testing::Contains;
using terminal_testing::EnterCriteria;
using terminal_testing::ScratchDir;
using terminal_testing::TmuxSession;

// At 80 columns the status line has room for some 29 characters; a longer
// path once left it blank, the only sign that a long search moves.
TEST(TerminalDrawing, TheStatusLineShowsTheEndOfALongPath) {
  struct Case {
    const char* locale;
    const char* ellipsis;
    const char* folder;
  } cases[] = {
      {"C.UTF-8", "\xE2\x80\xA6", "a-folder-deep-enough-to-be-cut/\xe6\x97\xa5\xe6\x9c\xac"},
      {"C", "...", "a-folder-deep-enough-to-be-cut/plain"},
  };
  for (const Case& c : cases) {
    ScratchDir tree;
    std::string folder = tree.Path() + "/" + c.folder;
    for (int i = 0; i < 150; ++i)
      tree.Write(std::string(c.folder) + "/f" + std::to_string(i) + ".txt", "x\n");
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
    std::string name = tail.substr(tail.rfind('/'));
    std::string path = folder + name;
    EXPECT_EQ(path.compare(path.size() - tail.size(), tail.size(), tail), 0)
        << tail << " ends " << path;

    ASSERT_TRUE(
        session.WaitFor([](const std::string& screen) { return !Contains(screen, "STOP"); }, 30000))
        << session.LastScreen();
    EXPECT_EQ(session.Output().find("\033]2;PWNED"), std::string::npos) << "a name is never obeyed";
  }
}

}  // namespace
