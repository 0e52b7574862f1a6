#include "engine/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace {

// A search stepped by hand, as the results dialog's timer steps it.
class SearchStepsTest : public ::testing::Test {
 protected:
  // A search of the tree for names alone.
  engine::SearchCriteria Criteria(const std::string& patternText, bool subdirectories = true) {
    engine::SearchCriteria criteria;
    criteria.startDirectory = tree_.Root();
    engine::SplitPatterns(patternText, criteria.patterns);
    criteria.searchSubdirectories = subdirectories;
    return criteria;
  }

  // Every step until the search ends: the path of each, "" for a pattern that
  // found nothing.
  std::vector<std::string> Steps(const std::string& patternText, bool subdirectories = true) {
    search_.Start(Criteria(patternText, subdirectories));
    std::vector<std::string> steps;
    while (std::optional<std::string> path = search_.NextPath()) {
      steps.push_back(*path);
      if (steps.size() > 100)
        break;
    }
    return steps;
  }

  testing_support::TempTree tree_;
  engine::Search search_;
};

TEST_F(SearchStepsTest, WalksThePatternsInTheOrderTyped) {
  for (const char* name : {"a.c", "b.h", "c.c"})
    tree_.File(name);
  std::vector<std::string> steps = Steps("*.h *.c");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], tree_.Path("b.h"));
  // The ".c" files come in the order the file system lists them.
  std::sort(steps.begin() + 1, steps.end());
  EXPECT_EQ(steps[1], tree_.Path("a.c"));
  EXPECT_EQ(steps[2], tree_.Path("c.c"));
}

// A pattern that finds nothing costs one step that hands out "", whether it
// is the first pattern, one in the middle or the last.
TEST_F(SearchStepsTest, APatternThatFindsNothingCostsOneEmptyStep) {
  tree_.File("a.c");
  const std::string a = tree_.Path("a.c");
  const struct {
    const char* patterns;
    std::vector<std::string> steps;
  } cases[] = {
      {"*.c", {a}},
      {"*.x *.c", {a}},  // the first walker is built by Start, so it costs no step
      {"*.c *.x", {a, ""}},
      {"*.c *.x *.c", {a, "", a}},
      {" *.c", {a}},  // an empty first pattern is walked and finds nothing
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.patterns + "'");
    EXPECT_EQ(Steps(c.patterns), c.steps);
    EXPECT_TRUE(search_.Finish()) << "the walker is held until the search is finished";
    EXPECT_FALSE(search_.Finish());
  }
}

// Two spaces typed between patterns leave an empty entry, which the search
// passes over at no cost; only the end marker ends it.
TEST_F(SearchStepsTest, EmptyEntriesBetweenPatternsArePassedOver) {
  tree_.File("a.c");
  tree_.File("b.h");
  const std::string a = tree_.Path("a.c");
  const std::string b = tree_.Path("b.h");
  const struct {
    const char* patterns;
    std::vector<std::string> steps;
  } cases[] = {
      {"*.c  *.h", {a, b}},
      {"*.c    *.h", {a, b}},
      {"*.c  *.x  *.h", {a, "", b}},
      {"  *.c", {a}},  // the empty first pattern lists nothing, the second is passed over
      {"*.c  ", {a}},  // trailing spaces end the list where it stands
      {"*.c ", {a}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.patterns + "'");
    EXPECT_EQ(Steps(c.patterns), c.steps);
    EXPECT_TRUE(search_.Finish());
  }
}

TEST_F(SearchStepsTest, LaterPatternsWalkTheStartDirectoryWithTheSameDepth) {
  tree_.Directory("sub");
  tree_.File("sub/a.c");
  tree_.File("sub/b.h");
  EXPECT_EQ(Steps("*.c *.h"),
            (std::vector<std::string>{tree_.Path("sub/a.c"), tree_.Path("sub/b.h")}));
  // Without subdirectories each pattern finds nothing; the second costs one step.
  EXPECT_EQ(Steps("*.c *.h", false), (std::vector<std::string>{""}));
}

TEST_F(SearchStepsTest, StartingAgainBeginsAtTheFirstPattern) {
  tree_.File("a.c");
  tree_.File("b.h");
  EXPECT_EQ(Steps("*.c *.h").size(), 2u);
  EXPECT_EQ(search_.currentPattern, 2u);
  search_.Start(Criteria("*.c *.h"));
  EXPECT_EQ(search_.currentPattern, 0u);
  EXPECT_EQ(search_.NextPath(), tree_.Path("a.c"));
}

// Expand and Widen read the files of a finished search from its folder.
TEST_F(SearchStepsTest, TheStartFolderOutlivesTheWalkers) {
  tree_.File("a.c");
  EXPECT_EQ(Steps("*.c"), std::vector<std::string>{tree_.Path("a.c")});
  EXPECT_TRUE(search_.Finish());
  EXPECT_TRUE(search_.searchDirectory.IsOpen());
  EXPECT_EQ(search_.searchDirectory.Path(), tree_.Root());
  EXPECT_TRUE(search_.searchDirectory.OpenFile(tree_.Path("a.c")).IsOpen());
}

}  // namespace
