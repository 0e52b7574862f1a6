// Widen and Narrow through scripted sessions on real files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "tests/results/browse_session.h"
#include "tests/support/named_case.h"

namespace {

using namespace browse_testing;

struct ContextCase : testing_support::NamedCase {
  int lineCount;
  std::vector<int> matches;
  bool finalLineEnd;
  // A second matching file listed below, so the group is not the list's last entry.
  bool followingFile;
  // Script lines run after the file has been expanded (it is entry 0).
  std::string commands;
  // The content lines expected below the file line, as marker and number: ";9".
  std::vector<std::string> expected;
  int expectedSelection;
};

std::string Select(int index) {
  return "select 1005 " + std::to_string(index) + "\n";
}
const std::string kWidenPress = "click 1012\n";
const std::string kNarrowPress = "click 1011\n";

std::string Times(int count, const std::string& lines) {
  std::string script;
  for (int i = 0; i < count; ++i)
    script += lines;
  return script;
}

// Lines 8 to 16 around matches at 10 and 14, built by widening each twice.
const std::string kTenAndFourteenWidened =
    Select(1) + Times(2, kWidenPress) + Select(6) + Times(2, kWidenPress);

const ContextCase kContextCases[] = {
    {"LoneMatchWidenedOnce",
     20,
     {10},
     true,
     true,
     Select(1) + kWidenPress,
     {";9", ".10", ":11"},
     2},
    {"LoneMatchWidenedTwice",
     20,
     {10},
     true,
     true,
     Select(1) + Times(2, kWidenPress),
     {";8", ";9", ".10", ":11", ":12"},
     3},
    {"NarrowUndoesOneWiden",
     20,
     {10},
     true,
     true,
     Select(1) + Times(2, kWidenPress) + kNarrowPress,
     {";9", ".10", ":11"},
     2},
    // The second group gains 13 on its first press and nothing above on the
    // second: 12 is already the first group's last line.
    {"TenAndFourteenEachWidenedTwice",
     20,
     {10, 14},
     true,
     true,
     kTenAndFourteenWidened,
     {";8", ";9", ".10", ":11", ":12", ";13", ".14", ":15", ":16"},
     7},
    {"TouchingGroupsWidenUpperAtEndOfList",
     20,
     {10, 11},
     true,
     false,
     Select(1) + kWidenPress,
     {";9", ".10", ".11"},
     2},
    {"TouchingGroupsWidenLower",
     20,
     {10, 11},
     true,
     true,
     Select(2) + kWidenPress,
     {".10", ".11", ":12"},
     2},
    {"AfterSideTestsTheLastEntryAfterTheBeforeSideGrew",
     20,
     {10, 12},
     true,
     false,
     Select(1) + kWidenPress,
     {";9", ".10", ":11", ".12"},
     2},
    {"GroupIsLastEntryOfList",
     20,
     {10},
     true,
     false,
     Select(1) + kWidenPress,
     {";9", ".10", ":11"},
     2},
    {"MatchOnLineOneGainsNothingAbove",
     20,
     {1},
     true,
     true,
     Select(1) + Times(2, kWidenPress),
     {".1", ":2", ":3"},
     1},
    {"LastLineWithoutLineEndGainsNothingBelow",
     20,
     {20},
     false,
     true,
     Select(1) + Times(2, kWidenPress),
     {";18", ";19", ".20"},
     3},
    {"LastLineWithLineEndGainsOneEmptyLine",
     20,
     {20},
     true,
     false,
     Select(1) + Times(3, kWidenPress),
     {";17", ";18", ";19", ".20", ":21"},
     4},
    {"WidenFromBeforeLineWidensItsGroup",
     20,
     {10},
     true,
     true,
     Select(1) + kWidenPress + Select(1) + kWidenPress,
     {";8", ";9", ".10", ":11", ":12"},
     2},
    {"WidenFromAfterLineWidensItsGroup",
     20,
     {10},
     true,
     true,
     Select(1) + kWidenPress + Select(3) + kWidenPress,
     {";8", ";9", ".10", ":11", ":12"},
     4},
    {"NarrowOnLowerBeforeLineTakesTheTopOne",
     20,
     {10},
     true,
     true,
     Select(1) + Times(2, kWidenPress) + Select(2) + kNarrowPress,
     {";9", ".10", ":11", ":12"},
     1},
    {"NarrowOnTopBeforeLineSelectsTheLineBelow",
     20,
     {10},
     true,
     true,
     Select(1) + Times(2, kWidenPress) + Select(1) + kNarrowPress,
     {";9", ".10", ":11", ":12"},
     1},
    // Deleting it leaves the match line selected, whose after side goes too.
    {"NarrowOnLoneBeforeLineNarrowsBothSides",
     20,
     {10},
     true,
     true,
     Select(1) + kWidenPress + Select(1) + kNarrowPress,
     {".10"},
     1},
    {"NarrowOnBottomAfterLineSelectsTheLineAbove",
     20,
     {10},
     true,
     true,
     Select(1) + Times(2, kWidenPress) + Select(5) + kNarrowPress,
     {";8", ";9", ".10", ":11"},
     4},
    {"NarrowOnUpperAfterLineTakesTheBottomOne",
     20,
     {10},
     true,
     false,
     Select(1) + Times(2, kWidenPress) + Select(4) + kNarrowPress,
     {";8", ";9", ".10", ":11"},
     4},
    {"NarrowOnAfterLineTakesTheTouchingGroupsTopLineToo",
     20,
     {10, 14},
     true,
     true,
     kTenAndFourteenWidened + Select(5) + kNarrowPress,
     {";8", ";9", ".10", ":11", ".14", ":15", ":16"},
     4},
    {"NarrowOnBareMatchChangesNothing", 20, {10}, true, true, Select(1) + kNarrowPress, {".10"}, 1},
    {"NarrowShrinksBackToTheMatchAndStops",
     20,
     {10},
     true,
     true,
     Select(1) + Times(2, kWidenPress) + Times(3, kNarrowPress),
     {".10"},
     1},
};

// The text line n of a file of NumberedLines shows; the line after a final
// line end is empty.
std::string LineText(const ContextCase& c, int n) {
  if (n > c.lineCount)
    return "";
  std::string text = "line " + std::to_string(n);
  for (int match : c.matches) {
    if (match == n)
      text += " needle";
  }
  return text;
}

class ContextTest : public ::testing::TestWithParam<ContextCase> {};

TEST_P(ContextTest, ListsEachLineOnceWithItsMarkerAndKeepsTheSelection) {
  const ContextCase& c = GetParam();
  BrowseSession session;
  std::string a =
      session.files.Write("a.txt", NumberedLines(c.lineCount, c.matches, c.finalLineEnd));
  std::string z;
  if (c.followingFile)
    z = session.files.Write("z.txt", "needle\n");

  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") + "run\n" +
                              Select(0) + "click 4\n" + c.commands + "dump\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<std::string> expected = {Q("- " + a)};
  for (const std::string& code : c.expected) {
    int number = std::stoi(code.substr(1));
    expected.push_back(Q(Content(code[0], number, LineText(c, number))));
  }
  if (c.followingFile)
    expected.push_back(Q("+ " + z));
  std::vector<std::string> dump = run.LastDump();
  EXPECT_EQ(ListItems(dump), expected);
  EXPECT_EQ(Selection(dump), c.expectedSelection);
  // The selection stays on a content line, so both buttons stay usable.
  EXPECT_NE(ButtonLine(dump, kNarrow).find(" enabled"), std::string::npos);
  EXPECT_NE(ButtonLine(dump, kWiden).find(" enabled"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BrowseContext, ContextTest, ::testing::ValuesIn(kContextCases),
                         testing_support::CaseName());

// An expanded file line shows no line of the file: digits its path holds at
// the number's column must not stop a group near the top from widening.
TEST(BrowseContext, FileLineCountsAsLineZeroWhateverItsPathHolds) {
  BrowseSession session;
  // Relative to the session's folder, "- abcd/9000/a.txt" has 9000 at the column
  // where a content line's number stands.
  std::string a = session.files.Write("abcd/9000/a.txt", NumberedLines(6, {3}));
  testing_support::ScriptOptions options;
  options.workingDirectory = session.files.Path();
  ScriptRun run = session.Run(SearchScript("abcd/9000", "*.txt", "needle") + "run\n" + Select(0) +
                                  "click 4\n" + Select(1) + Times(3, kWidenPress) + "dump\n",
                              options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListItems(run.LastDump()),
            (std::vector<std::string>{
                Q("- abcd/9000/a.txt"), Q(Content(';', 1, "line 1")), Q(Content(';', 2, "line 2")),
                Q(Content('.', 3, "line 3 needle")), Q(Content(':', 4, "line 4")),
                Q(Content(':', 5, "line 5")), Q(Content(':', 6, "line 6"))}));
}

// A file that shrank since it was expanded yields no before-context line;
// the group must not be taken to have moved down.
TEST(BrowseContext, WidenOnAShrunkenFileKeepsTheSelectionAndTheList) {
  BrowseSession session;
  std::string a = session.files.Write("a.txt", NumberedLines(20, {10, 14}));
  std::string z = session.files.Write("z.txt", "needle\n");
  LiveSession live(session.config.Path());
  live.Send(SearchScript(session.files.Path(), "*.txt", "needle") + "run\n" + Select(0) +
            "click 4\n" + Select(1) + kWidenPress + Select(4));
  std::vector<std::string> before = live.Dump();
  ASSERT_EQ(
      ListItems(before),
      (std::vector<std::string>{
          Q("- " + a), Q(Content(';', 9, "line 9")), Q(Content('.', 10, "line 10 needle")),
          Q(Content(':', 11, "line 11")), Q(Content('.', 14, "line 14 needle")), Q("+ " + z)}));
  ASSERT_EQ(Selection(before), 4);

  // Line 13 is gone; line 8 is still there.
  session.files.Write("a.txt", NumberedLines(12, {}, false));
  live.Send(kWidenPress);
  std::vector<std::string> after = live.Dump();
  EXPECT_EQ(ListItems(after), ListItems(before));
  EXPECT_EQ(Selection(after), 4);

  // Lines that still exist are added as before.
  live.Send(Select(1) + kWidenPress);
  EXPECT_EQ(ListItems(live.Dump())[1], Q(Content(';', 8, "line 8")));
  live.Send("key escape\n");
}

// A file of 2^31 line feeds and then "needle\nafter\n": its match is on line
// 2,147,483,649, past what an int counts. A sparse file reads as zero bytes,
// not line feeds, so the file takes 2 GiB of real bytes; it is made once in
// the build tree and shared by later runs. Empty when it cannot be made.
std::string FileWithMatchPastTwoToThe31() {
  constexpr std::int64_t kLineFeeds = std::int64_t{1} << 31;
  constexpr std::string_view kTail = "needle\nafter\n";
  const std::filesystem::path folder =
      std::filesystem::path(MORVEL_BINARY).parent_path() / "tests" / "fixtures" / "long-file";
  const std::filesystem::path path = folder / "long.txt";
  std::error_code error;
  if (std::filesystem::file_size(path, error) ==
      static_cast<std::uintmax_t>(kLineFeeds) + kTail.size())
    return path.string();
  std::filesystem::create_directories(folder, error);
  // Written under another name and renamed when whole, so that a run cut
  // short never leaves a file that looks finished.
  const std::string partial = path.string() + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  const std::string lineFeeds(std::size_t{1} << 24, '\n');
  for (std::int64_t written = 0; out && written < kLineFeeds;
       written += static_cast<std::int64_t>(lineFeeds.size()))
    out.write(lineFeeds.data(), static_cast<std::streamsize>(lineFeeds.size()));
  out.write(kTail.data(), static_cast<std::streamsize>(kTail.size()));
  out.close();
  if (!out || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(partial, error);
    return {};
  }
  return path.string();
}

// Line numbers past 2^31 through the whole program: the scanner counts them,
// the list shows them, and Widen and Narrow read them back from the list.
TEST(BrowseContext, ExpandWidenAndNarrowPastTwoToThe31Lines) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "scanning 2 GiB five times takes minutes under the sanitizers; the plain build "
                  "runs it, and the list-line tests check the numbers in both";
#endif
  const std::string path = FileWithMatchPastTwoToThe31();
  ASSERT_FALSE(path.empty()) << "the 2 GiB file could not be made";
  const std::string folder = std::filesystem::path(path).parent_path().string();
  BrowseSession session;
  ScriptRun run = session.Run(SearchScript(folder, "long.txt", "needle") + "run\n" + Select(0) +
                              "click 4\ndump\n" + Select(1) + kWidenPress + "dump\n" + kWidenPress +
                              "dump\n" + kNarrowPress + "dump\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 4u) << run.out;
  const std::string file = Q("- " + path);
  const std::string match = Q(Content('.', 2147483649, "needle"));
  EXPECT_EQ(ListItems(dumps[0]), (std::vector<std::string>{file, match}));
  EXPECT_EQ(ListItems(dumps[1]),
            (std::vector<std::string>{file, Q(Content(';', 2147483648, "")), match,
                                      Q(Content(':', 2147483650, "after"))}));
  EXPECT_EQ(Selection(dumps[1]), 2);
  // The file ends with a line end: the empty line after it is the last.
  const std::vector<std::string> twice = {
      file,  Q(Content(';', 2147483647, "")),      Q(Content(';', 2147483648, "")),
      match, Q(Content(':', 2147483650, "after")), Q(Content(':', 2147483651, ""))};
  EXPECT_EQ(ListItems(dumps[2]), twice);
  EXPECT_EQ(Selection(dumps[2]), 3);
  EXPECT_EQ(ListItems(dumps[3]), (ListItems(dumps[1])));
  EXPECT_EQ(Selection(dumps[3]), 2);
}

}  // namespace
