// The terminal screens that the docs show, taken from the real program in a
// tmux pane of the size they have and compared cell for cell.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/docs/doc_examples.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/terminal/tmux_session.h"

namespace docs_testing {
namespace {

using terminal_testing::Contains;
using terminal_testing::TmuxSession;

// The steps a reader takes to see each picture, from a fresh start. The docs
// show the editor a terminal user gets by default where vi is installed.
using Steps = std::function<void(TmuxSession&, const StandInTree&)>;

void FillCriteria(TmuxSession& session, const StandInTree& tree) {
  ASSERT_TRUE(session.WaitForText(terminal_testing::kCriteriaCaption)) << session.LastScreen();
  session.Type(tree.Path());
  session.Keys({"Tab", "Space", "Tab"});  // Search Subdirectories ticked
  session.Type("std*.h");
  session.Keys({"Tab"});
  session.Type("uint32_t");
}

void ExpandAndWiden(TmuxSession& session, const StandInTree& tree) {
  FillCriteria(session, tree);
  session.Keys({"Enter"});
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return Contains(screen, "stdint-uintn.h") && !Contains(screen, "STOP");
  })) << session.LastScreen();
  // The third file expanded, its matching line selected and widened.
  session.Keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(session.WaitForText(". 26 ")) << session.LastScreen();
  session.Keys({"Down", "M-w"});
}

const std::map<std::string, Steps>& Scenarios() {
  static const std::map<std::string, Steps> kScenarios = {
      {"criteria", FillCriteria},
      {"results", ExpandAndWiden},
  };
  return kScenarios;
}

// A screen as the docs print it: no blanks at line ends, no blank lines at
// the end.
std::string Normalized(const std::string& screen) {
  std::string text;
  for (std::string line : SplitLines(screen)) {
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0)
    text.pop_back();
  return text;
}

TEST(DocPicturesTest, TerminalPicturesAreWhatTheProgramShows) {
  // tmux hands the screen back in UTF-8 only to a client that asks for it.
  testing_support::ScopedEnvironment locale("LC_ALL");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  int pictures = 0;
  for (const Example& picture : AllExamples()) {
    if (picture.kind != "terminal")
      continue;
    ++pictures;
    SCOPED_TRACE(picture.Where() + ", terminal " + picture.name);
    auto scenario = Scenarios().find(picture.name);
    ASSERT_NE(scenario, Scenarios().end()) << "no steps lead to the picture " << picture.name;
    std::vector<std::string> rows = picture.lines;
    ASSERT_FALSE(rows.empty());
    StandInTree tree;
    TmuxSession session(80, 24, {{"VISUAL", "/usr/bin/vi"}, {"EDITOR", "/usr/bin/vi"}});
    scenario->second(session, tree);
    std::string expected = Normalized(picture.Text());
    bool shown = session.WaitFor(
        [&](const std::string& screen) { return Normalized(tree.OutOf(screen)) == expected; });
    EXPECT_TRUE(shown) << "the docs show:\n"
                       << expected << "the terminal shows:\n"
                       << Normalized(tree.OutOf(session.LastScreen()));
  }
  EXPECT_GT(pictures, 0) << "the docs show no terminal picture";
}

}  // namespace
}  // namespace docs_testing
