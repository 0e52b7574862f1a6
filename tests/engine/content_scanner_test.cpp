#include "engine/content_scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/directory_walker.h"
#include "tests/engine/reference_scan.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

namespace {

constexpr std::size_t kBlock = 1'000'000;
constexpr const char* kIndent = "     ";
// No start folder: files are opened as named.
const engine::StartFolder kNoFolder;

using scan_reference::ReferenceScan;
using scan_reference::ScanOutcome;

class ContentScannerTest : public ::testing::Test {
 protected:
  // Files lie below `start` when one is given, as a search finds them.
  static ScanOutcome Scan(const std::string& text, const std::string& path, std::int64_t mode,
                          bool ignoreCase = false, const std::string& marker = ";",
                          const engine::StartFolder& start = engine::StartFolder()) {
    return scan_reference::ScanFileOutcome(start, text, path, mode, ignoreCase, kIndent, marker);
  }

  testing_support::TempDir folder_;
  const std::string directory_ = folder_.Path();
};

std::string Entry(char marker, int line, const std::string& text) {
  return std::string(kIndent) + marker + " " + std::to_string(line) + " " + text;
}

TEST_F(ContentScannerTest, EmptySearchTextMatchesWithoutOpeningTheFile) {
  const std::string missing = directory_ + "/no such file";
  EXPECT_EQ(Scan("", missing, 0), (ScanOutcome{1, {}}));
  EXPECT_EQ(Scan("", missing, 1), (ScanOutcome{1, {}}));
}

TEST_F(ContentScannerTest, UnopenableOrEmptyOrShortFilesYieldNothing) {
  const std::string empty = folder_.Write("empty", "");
  const std::string shorter = folder_.Write("short", "abc");
  const struct {
    std::string path;
    std::string text;
  } cases[] = {{directory_ + "/missing", "a"}, {directory_, "a"}, {empty, "a"}, {shorter, "abcd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Scan(c.text, c.path, 0), ScanOutcome{});
    EXPECT_EQ(Scan(c.text, c.path, 1), ScanOutcome{});
  }
  EXPECT_EQ(Scan(" ", empty, -1), ScanOutcome{});
  EXPECT_EQ(Scan(" ", directory_ + "/missing", -1), ScanOutcome{});
}

TEST_F(ContentScannerTest, UnreadableFileYieldsNothing) {
  const std::string path = folder_.Write("locked", "needle\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  testing_support::RunUnprivileged(directory_, [&] {
    EXPECT_EQ(Scan("needle", path, 0), ScanOutcome{});
    EXPECT_EQ(Scan("needle", path, 1), ScanOutcome{});
  });
}

TEST_F(ContentScannerTest, FifoNeitherBlocksNorMatches) {
  const std::string path = directory_ + "/pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for reading would wait for a writer forever.
  EXPECT_EQ(Scan("a", path, 0), ScanOutcome{});
  EXPECT_EQ(Scan("a", path, 1), ScanOutcome{});
  EXPECT_EQ(Scan(" ", path, -1), ScanOutcome{});
}

TEST_F(ContentScannerTest, FileHeldOpenAndLockedElsewhereIsStillRead) {
  const std::string path = folder_.Write("busy", "first\nthe needle\n");
  const int holder = open(path.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_EQ(Scan("needle", path, 0).result, 1);
  EXPECT_EQ(Scan("needle", path, 1).entries, std::vector{Entry('.', 2, "the needle")});
  close(holder);
}

TEST_F(ContentScannerTest, SymbolicLinkToAFileIsRead) {
  const std::string target = folder_.Write("target", "needle");
  const std::string link = directory_ + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(Scan("needle", link, 0).result, 1);
}

TEST_F(ContentScannerTest, FilesBelowPathsLongerThanOneSystemCallTakesAreRead) {
  testing_support::TempTree tree;
  tree.Directory("top");
  const std::string component(200, 'd');
  const int depth = 4300 / 200 + 1;
  tree.DeepDirectories("top", component, depth);
  tree.FileDeepDown("top", component, depth, "deep.txt", "first\nthe needle\nlast\n");
  const engine::StartFolder start(tree.Path("top"));
  engine::CDirectoryWalker walker(start, "*.txt");
  const std::string path = walker.NextPath();
  ASSERT_GT(path.size(), 4300u);
  // Opened below the start folder and as named.
  for (const engine::StartFolder* from : {&start, &kNoFolder}) {
    EXPECT_EQ(Scan("needle", path, 0, false, ";", *from), (ScanOutcome{1, {}}));
    EXPECT_EQ(Scan("needle", path, 1, false, ";", *from),
              (ScanOutcome{0, {Entry('.', 2, "the needle")}}));
    EXPECT_EQ(Scan(" ", path, -3, false, ":", *from), (ScanOutcome{0, {Entry(':', 3, "last")}}));
  }
}

TEST_F(ContentScannerTest, NoFolderBelowTheStartDirectoryIsReadThroughALink) {
  testing_support::TempTree tree;
  for (const char* folder : {"start", "start/a", "start/b", "decoy"}) {
    tree.Directory(folder);
  }
  tree.File("start/a/f.txt", "real needle\n");
  tree.File("decoy/f.txt", "decoy needle\n");
  tree.File("outside.txt", "linked needle\n");
  tree.Link("start/link.txt", "../outside.txt");
  tree.Link("start/b/link.txt", "../../outside.txt");
  tree.Link("named", "start");  // the start directory as the user names it

  const engine::StartFolder start(tree.Path("named"));
  engine::CDirectoryWalker walker(start, "*.txt");
  std::vector<std::string> paths;
  for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath()) {
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_EQ(paths,
            (std::vector<std::string>{tree.Path("named/a/f.txt"), tree.Path("named/b/link.txt"),
                                      tree.Path("named/link.txt")}));
  const std::string inFolder = paths[0];
  EXPECT_EQ(Scan("needle", inFolder, 1, false, ";", start),
            (ScanOutcome{0, {Entry('.', 1, "real needle")}}));
  // Links to files are files, in the start directory and below it.
  for (const std::string& linkToFile : {paths[1], paths[2]}) {
    EXPECT_EQ(Scan("needle", linkToFile, 1, false, ";", start),
              (ScanOutcome{0, {Entry('.', 1, "linked needle")}}));
  }

  // The folder is swapped for a link to the decoy after the walk.
  ASSERT_EQ(rename(tree.Path("start/a").c_str(), tree.Path("start/old").c_str()), 0);
  tree.Link("start/a", "../decoy");
  EXPECT_EQ(Scan("needle", inFolder, 0, false, ";", start), ScanOutcome{});
  EXPECT_EQ(Scan("needle", inFolder, 1, false, ";", start), ScanOutcome{});
  EXPECT_EQ(Scan(" ", inFolder, -1, false, ";", start), ScanOutcome{});

  // Walking another folder meanwhile changes nothing: each search's files are
  // read from the folder that search holds.
  const engine::CDirectoryWalker other(tree.Path("decoy"), "*.txt");
  EXPECT_EQ(Scan("needle", inFolder, 1, false, ";", start), ScanOutcome{});
}

TEST_F(ContentScannerTest, CaseFoldingCoversAsciiLettersOnly) {
  const struct {
    std::string contents;
    std::string text;
    bool ignoreCase;
    int expected;
  } cases[] = {
      {"a NEEDLE here", "needle", true, 1},
      {"a NEEDLE here", "needle", false, 0},
      {"a needle here", "NeEdLe", true, 1},
      {"\xC0\xC9", "\xE0\xE9", true, 0},  // Latin-1 capitals stay as they are
      {"\xE0\xE9", "\xE0\xE9", true, 1},
      {"@[\\]^", "`{|}~", true, 0},  // punctuation 32 apart is not a letter pair
      {"`{|}~", "@[\\]^", true, 0},
      {"x\ry", "X\nY", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents + " / " + c.text);
    const std::string path = folder_.Write("case", c.contents);
    EXPECT_EQ(Scan(c.text, path, 0, c.ignoreCase).result, c.expected);
    EXPECT_EQ(Scan(c.text, path, 1, c.ignoreCase).entries.size(),
              static_cast<std::size_t>(c.expected));
  }
}

TEST_F(ContentScannerTest, MatchLinesNumberEachLineOnce) {
  const struct {
    std::string contents;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"abc def\nxyz", "def", {Entry('.', 1, "abc def")}},
      {"x\nab ab ab\nz ab", "ab", {Entry('.', 2, "ab ab ab"), Entry('.', 3, "z ab")}},
      {"one\ntwo", "two", {Entry('.', 2, "two")}},
      {"one\r\ntwo\r\nthree", "three", {Entry('.', 3, "three")}},
      {"one\r\rtwo", "two", {Entry('.', 2, "two")}},
      {"one\n\rtwo", "two", {Entry('.', 3, "two")}},
      {"one\n\ntwo", "two", {Entry('.', 3, "two")}},
      {"a\r\r\rb", "b", {Entry('.', 3, "b")}},
      {"a\r\n\r\nb", "b", {Entry('.', 3, "b")}},
      {"\n\tt\x01\xFFn\n", "n", {Entry('.', 2, "\tt\x01\xFFn")}},
      {"line\nend\n", "end\n", {Entry('.', 2, "end")}},
      {"ab\ncd", "b\nc", {Entry('.', 1, "ab")}},
      {"ab\ncd", "\nc", {Entry('.', 2, "cd")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    const std::string path = folder_.Write("lines", c.contents);
    EXPECT_EQ(Scan(c.text, path, 1), (ScanOutcome{0, c.expected}));
  }
}

TEST_F(ContentScannerTest, ContextLinesShowTheTextOfTheirLine) {
  const struct {
    std::string contents;
    int line;
    std::vector<std::string> expected;
  } cases[] = {
      {"abc\ndef", 1, {Entry(';', 1, "abc")}},
      {"\nabc", 1, {Entry(';', 1, "")}},
      {"\nabc", 2, {Entry(';', 2, "abc")}},
      {"a\nb\n", 3, {Entry(';', 3, "")}},
      {"a\nb\n", 4, {}},
      {"a\nb", 3, {}},
      {"one\r\ntwo", 2, {Entry(';', 2, "two")}},
      {"one\r\rtwo", 2, {Entry(';', 2, "two")}},
      {"one\n\rtwo", 2, {Entry(';', 2, "")}},
      {"one\n\rtwo", 3, {Entry(';', 3, "two")}},
      {"one\n\ntwo", 2, {Entry(';', 2, "")}},
      {"a\r\r\rb", 2, {Entry(';', 2, "")}},
      {"a\r\r\rb", 3, {Entry(';', 3, "b")}},
      {"x\ny\r", 2, {Entry(';', 2, "y")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents + " line " + std::to_string(c.line));
    const std::string path = folder_.Write("context", c.contents);
    EXPECT_EQ(Scan(" ", path, -c.line), (ScanOutcome{0, c.expected}));
  }
  const std::string path = folder_.Write("marker", "a\nb");
  EXPECT_EQ(Scan(" ", path, -2, false, ":").entries, std::vector{Entry(':', 2, "b")});
}

// The named modes are the numbers ScanFile is described with; a context line
// below 1 names no line, and never turns into a test or a listing.
TEST_F(ContentScannerTest, NamedModesAreTheNumbersUnderneath) {
  const struct {
    engine::ScanMode mode;
    std::int64_t number;
  } cases[] = {
      {engine::ScanMode::Test(), 0},
      {engine::ScanMode::ListMatches(), 1},
      {engine::ScanMode::ContextLine(1), -1},
      {engine::ScanMode::ContextLine(3), -3},
      {engine::ScanMode::ContextLine(std::numeric_limits<std::int64_t>::max()),
       -std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mode.Value(), c.number);
  }
  const std::string path = folder_.Write("named", "needle\ntwo\n");
  for (const std::int64_t line : {std::int64_t{0}, std::int64_t{-1}}) {
    SCOPED_TRACE(line);
    ScanOutcome outcome;
    outcome.result = engine::ScanFile(
        kNoFolder, "needle", path, engine::ScanMode::ContextLine(line), false, kIndent, ";",
        [&](std::string_view entry) { outcome.entries.emplace_back(entry); });
    EXPECT_EQ(outcome, ScanOutcome{});
  }
}

TEST_F(ContentScannerTest, MatchAcrossTheBlockEdgeIsFoundWithItsLineNumber) {
  std::string contents(kBlock + 500, 'x');
  for (std::size_t at = 100; at < kBlock - 100; at += 1000) {
    contents[at] = at % 3000 == 100 ? '\r' : '\n';
  }
  contents[kBlock - 50] = '\r';
  contents[kBlock - 49] = '\n';  // one line end of two bytes
  contents.replace(kBlock - 3, 6, "needle");
  const std::string path = folder_.Write("edge", contents);
  EXPECT_EQ(Scan("needle", path, 0).result, 1);
  // 1000 single line ends and the CR LF come before the match. Its line began
  // before the second block, which starts six bytes (the text) before the edge.
  EXPECT_EQ(Scan("needle", path, 1).entries,
            std::vector{Entry('.', 1002, contents.substr(kBlock - 6))});
}

TEST_F(ContentScannerTest, LineBeganBeforeTheBlockIsShownFromTheBlockStart) {
  std::string contents = "head\n" + std::string(1'500'000, 'y') + "\ntail";
  contents.replace(1'200'000, 3, "pin");
  const std::string path = folder_.Write("long line", contents);
  const std::string text = "pin";
  // The second block starts where the first block's last three bytes began.
  const std::size_t secondBlock = kBlock - text.size();
  const std::size_t lineEnd = contents.find('\n', secondBlock);
  EXPECT_EQ(Scan(text, path, 1).entries,
            std::vector{Entry('.', 2, contents.substr(secondBlock, lineEnd - secondBlock))});
}

TEST_F(ContentScannerTest, ContextLineAtTheBlockEdgeReadsOnInTheFile) {
  const struct {
    std::size_t lineEndAt;
    std::string lineEnd;
  } cases[] = {
      {kBlock - 1, "\r\n"}, {kBlock - 1, "\r\r"}, {kBlock - 1, "\n"},
      {kBlock - 2, "\r\n"}, {kBlock, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lineEndAt);
    std::string contents(c.lineEndAt, 'a');
    contents += c.lineEnd + "second line of text";
    const std::string path = folder_.Write("context edge", contents);
    EXPECT_EQ(Scan(" ", path, -2).entries, std::vector{Entry(';', 2, "second line of text")});
  }
}

TEST_F(ContentScannerTest, SearchTextLongerThanHalfABlockIsFound) {
  std::mt19937 random(7);
  std::string text(700'000, 'q');
  for (char& c : text) {
    c = static_cast<char>('a' + random() % 26);
  }
  std::string contents(2'600'000, '.');
  contents.replace(1'300'000, text.size(), text);
  contents[10] = '\n';
  const std::string path = folder_.Write("long text", contents);
  EXPECT_EQ(Scan(text, path, 0).result, 1);
  const ScanOutcome listed = Scan(text, path, 1);
  EXPECT_EQ(listed.entries.size(), 1u);
  EXPECT_EQ(listed, ReferenceScan(contents, text, 1, false, kIndent, ";"));
}

// Large files are looked at in place; one that another program shortens
// meanwhile ends the scan where it was, and nothing past its new end is listed.
TEST_F(ContentScannerTest, FileShortenedWhileListedEndsTheScan) {
  std::string contents;
  while (contents.size() < 3 * kBlock) {
    contents += "a line with the needle in it\n";
  }
  const std::string path = folder_.Write("shrinking", contents);
  std::vector<std::string> entries;
  const int result =
      engine::ScanFile(engine::StartFolder(), "needle", path, engine::ScanMode::ListMatches(),
                       false, kIndent, ".", [&](std::string_view entry) {
                         entries.emplace_back(entry);
                         if (entries.size() == 1) {
                           ASSERT_EQ(truncate(path.c_str(), 0), 0);
                         }
                       });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(entries, std::vector{Entry('.', 1, "a line with the needle in it")});
}

TEST_F(ContentScannerTest, FilesOfMoreThanTwoGigabytesAreReadWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "reading 2 GB takes about a minute under the sanitizers; the plain build runs it";
#endif
  // A sparse file: the bytes before the last ones are zeros and take no space.
  const std::string path = directory_ + "/large";
  const std::int64_t lineEnd = (std::int64_t{1} << 31) + 50;
  {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(pwrite(descriptor, "\nthe needle", 11, lineEnd), 11);
    close(descriptor);
  }
  EXPECT_EQ(Scan("needle", path, 1).entries, std::vector{Entry('.', 2, "the needle")});
  EXPECT_EQ(Scan(" ", path, -2).entries, std::vector{Entry(';', 2, "the needle")});
}

// A context line is asked for by its whole number: a small file has no line
// past 2^32, where a number cut to 32 bits would name its line 1 or 2.
TEST_F(ContentScannerTest, ContextLinesPastThirtyTwoBitsAreNotTakenForSmallOnes) {
  const std::string path = folder_.Write("three", "one\ntwo\nthree\n");
  ASSERT_EQ(Scan(" ", path, -2), (ScanOutcome{0, {Entry(';', 2, "two")}}));
  const std::int64_t kLines[] = {(std::int64_t{1} << 32) + 1, (std::int64_t{1} << 32) + 2,
                                 (std::int64_t{1} << 33) + 3,
                                 std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t line : kLines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Scan(" ", path, -line), (ScanOutcome{0, {}}));
  }
  EXPECT_EQ(Scan(" ", path, std::numeric_limits<std::int64_t>::min()), (ScanOutcome{0, {}}));
}

// The descriptors this process has open, to show that a scan closes its file
// on every way out.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Memory that runs out part way through a scan, in the scanner or in the code
// that takes its entries: the call ends by std::bad_alloc with the entries
// before it delivered and the file closed, so that the caller can say the
// list is incomplete. Only when it ran out while opening does the file yield
// nothing, as a file that cannot be opened does.
TEST_F(ContentScannerTest, RunningOutOfMemoryEndsTheScanWithTheFileClosed) {
  std::string large;
  for (int line = 1; large.size() < 2 * kBlock + kBlock / 2; ++line)
    large += line % 40000 == 0 ? "the needle\n" : "plain line\n";
  const std::string small = folder_.Write("small", "one\nneedle two\nthree\nneedle four\n");
  const std::string largeFile = folder_.Write("large", large);
  // A text longer than half a block takes a buffer of twice its length.
  const std::string longText(kBlock / 2 + 10, 'n');
  const std::string longLine = folder_.Write("long line", "first\n" + longText + "\n");
  const struct {
    const char* name;
    std::string path;
    std::string text;
    std::int64_t mode;
  } scans[] = {
      {"test", small, "needle", 0},
      {"list", small, "needle", 1},
      {"context", small, " ", -3},
      {"test a large file", largeFile, "needle", 0},
      {"list a large file", largeFile, "needle", 1},
      {"context in a large file", largeFile, " ", -90000},
      {"test with a long text", longLine, longText, 0},
      {"list with a long text", longLine, longText, 1},
  };
  // What opening a file costs, measured on an empty file, where nothing but
  // the open happens: fewer allocations than that may fail the open.
  const std::string empty = folder_.Write("empty", "");
  std::size_t openCost = 0;
  for (;; ++openCost) {
    ASSERT_LT(openCost, 100u);
    testing_support::AllocationFailure failure(openCost);
    Scan("needle", empty, 1);
    if (!failure.Refused())
      break;
  }
  for (const auto& scan : scans) {
    const std::string& path = scan.path;
    SCOPED_TRACE(scan.name);
    const ScanOutcome whole = Scan(scan.text, path, scan.mode);
    ASSERT_FALSE(whole == ScanOutcome{});
    const int descriptors = OpenDescriptors();
    bool completed = false;
    for (std::size_t allowed = 0; allowed < 200 && !completed; ++allowed) {
      SCOPED_TRACE(allowed);
      ScanOutcome outcome;
      outcome.entries.reserve(whole.entries.size());
      bool threw = false;
      bool refused = false;
      {
        testing_support::AllocationFailure failure(allowed);
        try {
          outcome.result = engine::ScanFile(
              engine::StartFolder(), scan.text, path, engine::ScanMode(scan.mode), false, kIndent,
              ";", [&](std::string_view entry) { outcome.entries.emplace_back(entry); });
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        refused = failure.Refused();
      }
      EXPECT_EQ(OpenDescriptors(), descriptors);
      if (threw) {
        ASSERT_LE(outcome.entries.size(), whole.entries.size());
        EXPECT_TRUE(
            std::equal(outcome.entries.begin(), outcome.entries.end(), whole.entries.begin()));
      } else if (outcome != whole) {
        EXPECT_LT(allowed, openCost) << "a scan that ran out of memory said nothing";
        EXPECT_EQ(outcome, ScanOutcome{});
      }
      completed = !refused;
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(Scan(scan.text, path, scan.mode), whole);
  }
}

}  // namespace
