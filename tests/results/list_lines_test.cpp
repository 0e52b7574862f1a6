#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/content_scanner.h"
#include "framework/window.h"
#include "res/resource.h"
#include "res/templates.h"
#include "results/list_box_lines.h"
#include "results/list_dialog.h"
#include "results/list_lines.h"
#include "tests/support/temp_dir.h"

namespace {

// Lines held in a plain vector, as the list-line walks read them without a window.
class VectorLines : public LineSource {
 public:
  explicit VectorLines(const std::vector<std::string>& lines) : lines_(lines) {}
  int Count() const override { return static_cast<int>(lines_.size()); }
  // Bounds-checked, so a walk that strays off the list fails the test.
  std::string_view TextAt(int index) const override {
    return lines_.at(static_cast<std::size_t>(index));
  }

 private:
  const std::vector<std::string>& lines_;
};

const ListLineFormat kSearchFormat("needle");
const ListLineFormat kPlainFormat("");

// A results list outside any dialog, filled at explicit indexes.
class ResultsListTest : public ::testing::Test {
 protected:
  ResultsListTest()
      : window_(framework::WindowKind::Dialog, res::ListFilesTemplate(), nullptr),
        list_(*dynamic_cast<framework::ListBox*>(window_.Find(res::IDC_RESULTS_LIST))) {}

  void Fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      list_.InsertString(-1, line);
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < list_.GetCount(); ++i)
      lines.push_back(list_.GetText(i));
    return lines;
  }

  CListDialog dialog_{"/d", "*.c", "needle", 1, 0};
  framework::Window window_;
  framework::ListBox& list_;
  // The list box as the walks read it.
  ListBoxLines lines_{list_};
};

TEST_F(ResultsListTest, ClassifiesEveryKindOfLine) {
  const struct {
    std::string text;
    bool file, content, match, before, after;
  } cases[] = {
      {"+ /d/a.c", true, false, false, false, false},
      {"- /d/a.c", true, false, false, false, false},
      {"/d/a.c", false, false, false, false, false},
      {"     . 12 text", false, true, true, false, false},
      {"     ; 3 x", false, true, false, true, false},
      {"     : 4 ", false, true, false, false, true},
      {"     x", false, true, false, false, false},
      {"     ", false, true, false, false, false},
      // A marker at the sixth column of a file line's path is no content line.
      {"- ./a.c", true, false, false, false, false},
      {"+ ./a:b.c", true, false, false, false, false},
      {"- ./a;b.c", true, false, false, false, false},
      {"    . 1 four spaces", false, false, false, false, false},
      {"+", false, false, false, false, false},
      {"", false, false, false, false, false},
  };
  // The dialog of a search for "needle" reads its lines as that search's format does.
  for (const ListLineFormat* format : {&kSearchFormat, &dialog_.LineFormat()}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("'" + c.text + "'");
      EXPECT_EQ(format->IsFileLine(c.text), c.file);
      EXPECT_EQ(format->IsContentLine(c.text), c.content);
      EXPECT_EQ(format->IsMatchLine(c.text), c.match);
      EXPECT_EQ(format->IsBeforeLine(c.text), c.before);
      EXPECT_EQ(format->IsAfterLine(c.text), c.after);
    }
  }
}

TEST_F(ResultsListTest, ReadsLineNumbersAsAtollWithoutOverflow) {
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  const struct {
    std::string text;
    std::int64_t number;
  } cases[] = {
      {"     . 9 a", 9},
      {"     . 10 a", 10},
      {"     : 12345 x 67", 12345},
      {"     ; 7", 7},
      {"     . ", 0},
      {"     .", 0},
      {"     . x12", 0},
      {"     . \t 42x", 42},
      {"     . -7 a", -7},
      {"     . +7 a", 7},
      // Past what an int holds: a file of a few gigabytes has such lines.
      {"     . 2147483647", 2147483647},
      {"     . 2147483648", 2147483648},
      {"     . 2147483649 needle", 2147483649},
      {"     ; 4294967295 ", 4294967295},
      {"     : 4294967297 x", 4294967297},
      {"     . -2147483649", -2147483649},
      {"     . 9223372036854775807", kHighest},
      {"     . -9223372036854775808", kLowest},
      {"     . 9223372036854775808", kHighest},
      {"     . -9223372036854775809", kLowest},
      {"     . 99999999999999999999999 a", kHighest},
      {"     . -99999999999999999999999 a", kLowest},
      {"+ /tmp/x", 0},
      {"+ /d/a/12", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(ListLineFormat::LineNumberOf(c.text), c.number);
  }
}

TEST_F(ResultsListTest, TakesThePathOfEveryFileKind) {
  EXPECT_EQ(dialog_.LineFormat().PathOfFileLine("+ /d/a b.c"), "/d/a b.c");
  EXPECT_EQ(dialog_.LineFormat().PathOfFileLine("- /d/a.c"), "/d/a.c");
  EXPECT_EQ(dialog_.LineFormat().PathOfFileLine("/d/+ a.c"), "/d/+ a.c");
}

// Two expanded files with touching groups, and file lines whose paths hold a
// marker at the sixth column.
const std::vector<std::string> kExpanded = {
    "+ /d/a.c",         // 0
    "- /d/b.c",         // 1
    "     ; 1 x",       // 2
    "     ; 2 x",       // 3
    "     . 3 needle",  // 4
    "     : 4 y",       // 5
    "     : 5 y",       // 6
    "     . 7 needle",  // 7
    "     . 8 needle",  // 8
    "     : 9 z",       // 9
    "- ./a:b.c",        // 10
    "     . 1 needle",  // 11
    "- ./x;y.c",        // 12
    "     . 2 needle",  // 13
    "     : 3 s",       // 14
};

TEST_F(ResultsListTest, FindsTheFileLineOfAnEntry) {
  Fill(kExpanded);
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1},   {2, 1},   {4, 1},   {6, 1},
                                       {9, 1}, {10, 10}, {11, 10}, {12, 12}, {14, 12}};
  for (auto [index, fileLine] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(dialog_.LineFormat().FindFileLine(lines_, index), fileLine);
    EXPECT_EQ(kSearchFormat.FindFileLine(VectorLines(kExpanded), index), fileLine);
  }
}

TEST_F(ResultsListTest, APlainPathLineIsItsOwnFileLine) {
  Fill({"/d/a.c", "/d/b.c"});
  EXPECT_EQ(dialog_.LineFormat().FindFileLine(lines_, 1), 1);
  EXPECT_EQ(dialog_.LineFormat().FindFileLine(lines_, 0), 0);
}

TEST_F(ResultsListTest, FindsTheMatchLineOfAGroup) {
  Fill(kExpanded);
  const std::pair<int, int> cases[] = {{2, 4}, {3, 4}, {4, 4},   {5, 4},   {6, 4},
                                       {7, 7}, {9, 8}, {11, 11}, {14, 13}, {0, 0}};
  for (auto [index, matchLine] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(dialog_.LineFormat().FindMatchLine(lines_, index), matchLine);
    EXPECT_EQ(kSearchFormat.FindMatchLine(VectorLines(kExpanded), index), matchLine);
  }
}

TEST_F(ResultsListTest, FindsTheStartOfAGroup) {
  Fill(kExpanded);
  const std::pair<int, int> cases[] = {
      {4, 2},    // two before-context lines above: the upper one
      {3, 2},    // inside the run
      {2, 2},    // top of the run
      {7, 7},    // the line above is an after-context line of the previous group
      {8, 8},    // another match line directly above
      {11, 11},  // directly below its file line
      {13, 13},  // below a file line whose path has ';' at the sixth column
      {5, 6},    // an after-context line gives the entry below it
      {9, 10},   // ... even when that is a file line
      {14, 15},  // ... or lies beyond the end of the list
  };
  for (auto [index, start] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(dialog_.LineFormat().FindGroupStart(lines_, index), start);
    EXPECT_EQ(kSearchFormat.FindGroupStart(VectorLines(kExpanded), index), start);
  }
}

TEST_F(ResultsListTest, FindsTheEndOfAGroup) {
  Fill(kExpanded);
  const std::pair<int, int> cases[] = {
      {4, 6},    // two after-context lines below
      {5, 6},    // the run below an after-context line
      {7, 7},    // the next entry is a match line
      {8, 9},    // stops before a file line whose path has ':' at the sixth column
      {13, 14},  // an after-context line that is the last entry
      {14, 14},  // the last entry itself
      {0, 0},
  };
  for (auto [index, end] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(dialog_.LineFormat().FindGroupEnd(lines_, index), end);
    EXPECT_EQ(kSearchFormat.FindGroupEnd(VectorLines(kExpanded), index), end);
  }
}

TEST_F(ResultsListTest, FindsTheEndOfAGroupThatRunsToTheEndOfTheList) {
  const std::vector<std::string> lines = {"- /d/a.c", "     . 1 needle", "     : 2 a", "     : 3 b",
                                          "     : 4 c"};
  Fill(lines);
  EXPECT_EQ(dialog_.LineFormat().FindGroupEnd(lines_, 1), 4);
  EXPECT_EQ(dialog_.LineFormat().FindGroupStart(lines_, 1), 1);
  EXPECT_EQ(kSearchFormat.FindGroupEnd(VectorLines(lines), 1), 4);
  EXPECT_EQ(kSearchFormat.FindGroupStart(VectorLines(lines), 1), 1);
}

// Widen's choice of lines, with line numbers past what 32 bits hold: the
// numbers one above and one below, and the neighbours that show them already.
TEST_F(ResultsListTest, WidenAddsTheLinesNextToAGroupAtAnyLineNumber) {
  constexpr std::int64_t kBig = (std::int64_t{1} << 32) + 1;
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  auto line = [](char marker, std::int64_t number) {
    return "     " + std::string(1, marker) + " " + std::to_string(number) + " text";
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int selected;
    int first, last;
    std::optional<std::int64_t> before, after;
  } cases[] = {
      {"lone match past 2^32", {"- f", line('.', kBig)}, 1, 1, 1, kBig - 1, kBig + 1},
      {"lone match past 2^31",
       {"- f", line('.', 2147483649), "+ g"},
       1,
       1,
       1,
       2147483648,
       2147483650},
      {"widened group across 2^31",
       {"- f", line(';', 2147483647), line('.', 2147483648), line(':', 2147483649)},
       2,
       1,
       3,
       2147483646,
       2147483650},
      {"from its before line",
       {"- f", line(';', kBig - 1), line('.', kBig), line(':', kBig + 1)},
       1,
       1,
       3,
       kBig - 2,
       kBig + 2},
      {"from its after line",
       {"- f", line(';', kBig - 1), line('.', kBig), line(':', kBig + 1)},
       3,
       1,
       3,
       kBig - 2,
       kBig + 2},
      {"next group shows the line below",
       {"- f", line('.', kBig), line(':', kBig + 1), line(';', kBig + 2), line('.', kBig + 3)},
       1,
       1,
       2,
       kBig - 1,
       std::nullopt},
      {"previous group shows the line above",
       {"- f", line('.', kBig), line(':', kBig + 1), line(';', kBig + 2), line('.', kBig + 3)},
       4,
       3,
       4,
       std::nullopt,
       kBig + 4},
      {"one line between two matches",
       {"- f", line('.', kBig), line('.', kBig + 2)},
       1,
       1,
       1,
       kBig - 1,
       kBig + 1},
      {"line 1 has nothing above", {"- f", line('.', 1), "+ g"}, 1, 1, 1, std::nullopt, 2},
      {"digits in the file line's path stand for line 0",
       {"- /d/a/99999999999", line('.', 5)},
       1,
       1,
       1,
       4,
       6},
      {"the highest number has nothing below",
       {"- f", line('.', kHighest)},
       1,
       1,
       1,
       kHighest - 1,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ListLineFormat::WiderContext context =
        kSearchFormat.WidenedContext(VectorLines(c.lines), c.selected);
    EXPECT_EQ(context.first, c.first);
    EXPECT_EQ(context.last, c.last);
    EXPECT_EQ(context.before, c.before);
    EXPECT_EQ(context.after, c.after);
  }
}

TEST_F(ResultsListTest, SortedAddsPlaceFileLinesByPathAndNeverInsideAnExpandedFile) {
  list_.SetSortKey([this](std::string_view text) { return dialog_.LineFormat().SortKeyOf(text); });
  list_.AddString("+ /d/b.c");
  list_.AddString("+ /d/D.c");
  // Expand b.c at its index, as Expand does.
  list_.DeleteString(0);
  list_.InsertString(0, "- /d/b.c");
  list_.InsertString(1, "     . 1 needle");
  list_.InsertString(2, "     . 4 needle");
  list_.AddString("+ /d/c.c");
  list_.AddString("+ /d/A.c");
  list_.AddString("+ /d/e.c");
  list_.AddString("+ /d/b.a");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"+ /d/A.c", "+ /d/b.a", "- /d/b.c", "     . 1 needle",
                                      "     . 4 needle", "+ /d/c.c", "+ /d/D.c", "+ /d/e.c"}));
}

TEST_F(ResultsListTest, SortedAddsOfPlainPathsUseTheWholeTextIgnoringCase) {
  CListDialog plain("/d", "*", "", 1, 0);
  list_.SetSortKey([&plain](std::string_view text) { return plain.LineFormat().SortKeyOf(text); });
  for (const char* path : {"/d/b", "/d/C", "/d/a", "+ x", "     y"})
    list_.AddString(path);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"     y", "+ x", "/d/a", "/d/b", "/d/C"}));
}

// Without a search string no line has a prefix or an indent, whatever its
// path begins with: a relative start directory may be named "+ y" or "- y",
// or begin with five spaces.
TEST(ListLineFormatTest, WithoutASearchStringEveryLineIsAPlainPath) {
  const std::vector<std::string> lines = {"+ y/a.txt", "- y/b.txt", "     a/c.txt",
                                          "     . 1 x/d.txt", "/d/e.txt"};
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    SCOPED_TRACE("'" + text + "'");
    EXPECT_FALSE(kPlainFormat.IsFileLine(text));
    EXPECT_FALSE(kPlainFormat.IsCollapsedFileLine(text));
    EXPECT_FALSE(kPlainFormat.IsExpandedFileLine(text));
    EXPECT_FALSE(kPlainFormat.IsContentLine(text));
    EXPECT_FALSE(kPlainFormat.IsMatchLine(text));
    EXPECT_EQ(kPlainFormat.PathOfFileLine(text), text);
    EXPECT_EQ(kPlainFormat.SortKeyOf(text), std::optional<std::string_view>(text));
    EXPECT_EQ(kPlainFormat.FindFileLine(VectorLines(lines), i), i);
    EXPECT_EQ(kPlainFormat.FoundFileLine(text), text);
  }
  EXPECT_TRUE(kPlainFormat.PlainPaths());
}

TEST(ListLineFormatTest, WithASearchStringFoundFilesAreCollapsedFileLines) {
  EXPECT_FALSE(kSearchFormat.PlainPaths());
  const std::string found = kSearchFormat.FoundFileLine("+ y/a.txt");
  EXPECT_EQ(found, "+ + y/a.txt");
  EXPECT_TRUE(kSearchFormat.IsCollapsedFileLine(found));
  EXPECT_EQ(kSearchFormat.PathOfFileLine(found), "+ y/a.txt");
  const std::string expanded = ListLineFormat::ExpandedFileLine("- y/a.txt");
  EXPECT_TRUE(kSearchFormat.IsExpandedFileLine(expanded));
  EXPECT_FALSE(kSearchFormat.IsCollapsedFileLine(expanded));
  EXPECT_EQ(kSearchFormat.PathOfFileLine(expanded), "- y/a.txt");
  EXPECT_EQ(kSearchFormat.PathOfFileLine(ListLineFormat::CollapsedFileLine("- y")), "- y");
}

// The content scanner writes the lines with the format's indent and markers;
// the format reads kind and number back from them, with line numbers of one
// and of two digits.
TEST(ListLineFormatTest, ReadsBackTheContentLinesTheScannerWrites) {
  testing_support::TempDir folder;
  std::string text;
  for (int n = 1; n <= 12; ++n)
    text += n == 10 ? "needle\n" : "line " + std::to_string(n) + "\n";
  const std::string path = folder.Write("a.txt", text);
  const struct {
    std::int64_t mode;
    std::string_view marker;
    std::int64_t number;
    bool match, before, after;
  } cases[] = {
      {1, ListLineFormat::kMatchMarker, 10, true, false, false},
      {-9, ListLineFormat::kBeforeMarker, 9, false, true, false},
      {-11, ListLineFormat::kAfterMarker, 11, false, false, true},
      {-3, ListLineFormat::kAfterMarker, 3, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<std::string> written;
    engine::ScanFile(engine::StartFolder(), "needle", path, engine::ScanMode(c.mode), false,
                     ListLineFormat::kContentIndent, c.marker,
                     [&written](std::string_view line) { written.emplace_back(line); });
    ASSERT_EQ(written.size(), 1u);
    const std::string& line = written.front();
    EXPECT_TRUE(kSearchFormat.IsContentLine(line));
    EXPECT_FALSE(kSearchFormat.IsFileLine(line));
    EXPECT_EQ(kSearchFormat.IsMatchLine(line), c.match);
    EXPECT_EQ(kSearchFormat.IsBeforeLine(line), c.before);
    EXPECT_EQ(kSearchFormat.IsAfterLine(line), c.after);
    EXPECT_EQ(ListLineFormat::LineNumberOf(line), c.number);
  }
}

}  // namespace
