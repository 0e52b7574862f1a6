/*
 * Checks that CDirectoryWalker finds every non-directory entry whose name matches a pattern, going
 * breadth-first from a start directory. It never enters a directory whose name holds a period, and
 * never follows a link to a directory. Each test builds a TempTree, walks it through the Walk or
 * AllPaths helpers, and compares the paths handed out. The tests also cover the walk stopping
 * after a termination signal, paths longer than PATH_MAX, a folder swapped for a link mid-walk,
 * and paths being freed once handed out. A standard-library walk with the same rules serves as the
 * reference.
 */
#include "engine/directory_walker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/session/termination.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

namespace {

// Rewinds first, then drains until NextPath returns the empty string, which marks the end. A
// walker already drained yields nothing, since paths handed out do not come back after Rewind.
std::vector<std::string> AllPaths(engine::CDirectoryWalker& walker) {
  std::vector<std::string> paths;
  walker.Rewind();
  for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath()) {
    paths.push_back(path);
  }
  return paths;
}

// Each call builds a fresh walker, so no paths from one call leak into the next.
std::vector<std::string> Walk(const std::string& directory, const std::string& pattern,
                              bool searchSubdirectories = true) {
  engine::CDirectoryWalker walker(directory, pattern, searchSubdirectories);
  return AllPaths(walker);
}

// The level order is expected: a.c at the top, then src/b.c, then src/deep/c.c; a.h fails the
// pattern.
TEST(DirectoryWalkerTest, GoesBreadthFirstFilesBeforeTheLevelBelow) {
  testing_support::TempTree tree;
  tree.Directory("work");
  tree.Directory("work/src");
  tree.Directory("work/src/deep");
  tree.File("work/src/deep/c.c");
  tree.File("work/src/b.c");
  tree.File("work/a.c");
  tree.File("work/a.h");
  const std::string work = tree.Path("work");
  EXPECT_EQ(Walk(work, "*.c"),
            (std::vector<std::string>{work + "/a.c", work + "/src/b.c", work + "/src/deep/c.c"}));
}

// Once a termination signal is caught the walk stops, so a long one does not
// hold the program's end up; it runs in a process of its own.
TEST(DirectoryWalkerTest, StopsOnceATerminationSignalIsCaught) {
  testing_support::TempTree tree;
  tree.Directory("work");
  tree.Directory("work/src");
  tree.File("work/src/b.c");
  tree.File("work/a.c");
  const std::string work = tree.Path("work");
  // The body runs in a child process, so the caught signal leaves this test process alone. Exit
  // code 7 needs both counts right: two files before SIGTERM and none after; any other outcome
  // exits with 3.
  EXPECT_EXIT(
      {
        platform::CatchTerminationSignals();
        const std::size_t before = engine::CDirectoryWalker(work, "*.c").Count();
        ::kill(::getpid(), SIGTERM);
        const std::size_t after = engine::CDirectoryWalker(work, "*.c").Count();
        ::_exit(before == 2 && after == 0 ? 7 : 3);
      },
      testing::ExitedWithCode(7), "");
}

// One tree holding every kind of entry the rules treat differently.
class DirectoryWalkerRulesTest : public testing::Test {
 protected:
  // Every entry targets one rule: dot files, non-UTF-8 names, a directory named like a file, a
  // directory with a period, links to a file and a directory, a loop, a dangling link and a FIFO.
  void SetUp() override {
    tree_.File("a.c");
    tree_.File("README");
    tree_.File(".hidden.c");
    tree_.File(".profile");
    tree_.File("\xC3\xA9");  // é in UTF-8
    tree_.File("\xE9");      // é in Latin-1: not UTF-8
    tree_.File("\xE9t\xE9.c");
    tree_.Directory("x.c");  // a directory named like the pattern
    tree_.File("x.c/inner.c");
    tree_.Directory("old.src");
    tree_.File("old.src/x.c");
    tree_.Directory("old.src/sub");
    tree_.File("old.src/sub/y.c");
    tree_.Directory("src");
    tree_.File("src/b.c");
    tree_.File("src/notes.txt");
    tree_.Directory("src/deep");
    tree_.File("src/deep/c.C");
    tree_.Link("file_link.c", "a.c");
    tree_.Link("dir_link", "src");
    // Pointing at the root itself, this link would make the walk endless if links to directories
    // were entered.
    tree_.Link("loop", ".");
    tree_.Link("dangling.c", "missing");
    tree_.Fifo("pipe.c");
  }

  // Turns each path into one relative to the root, failing on any path outside the root or found
  // twice. A duplicate would otherwise vanish in the set.
  std::set<std::string> Found(const std::string& pattern, bool searchSubdirectories = true) {
    std::vector<std::string> paths = Walk(tree_.Root(), pattern, searchSubdirectories);
    std::set<std::string> relative;
    for (const std::string& path : paths) {
      EXPECT_EQ(path.compare(0, tree_.Root().size() + 1, tree_.Root() + "/"), 0) << path;
      EXPECT_TRUE(relative.insert(path.substr(tree_.Root().size() + 1)).second)
          << "found twice: " << path;
    }
    return relative;
  }

  testing_support::TempTree tree_;
};

TEST_F(DirectoryWalkerRulesTest, FindsWhatThePatternSelects) {
  struct Case {
    const char* pattern;
    bool searchSubdirectories;
    std::set<std::string> expected;
  };
  const std::vector<Case> cases = {
      // No directory is a result, a directory with a period is not entered, links to
      // directories are not entered, links to files and other non-directories are
      // files, dot files are ordinary names, and case is ignored.
      {"*.c",
       true,
       {"a.c", ".hidden.c", "\xE9t\xE9.c", "file_link.c", "dangling.c", "pipe.c", "src/b.c",
        "src/deep/c.C"}},
      {"*.c", false, {"a.c", ".hidden.c", "\xE9t\xE9.c", "file_link.c", "dangling.c", "pipe.c"}},
      {"*.*",
       true,
       {"a.c", "README", ".hidden.c", ".profile", "\xC3\xA9", "\xE9", "\xE9t\xE9.c", "file_link.c",
        "dangling.c", "pipe.c", "src/b.c", "src/notes.txt", "src/deep/c.C"}},
      {"*.", true, {"README", "\xC3\xA9", "\xE9"}},
      {"readme", true, {"README"}},
      {"?", true, {"\xC3\xA9", "\xE9"}},  // one character whichever encoding
      {"\xE9t\xE9.*", true, {"\xE9t\xE9.c"}},
      {"*.txt", false, {}},
      {"", true, {}},
      {"nothing*", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "pattern \"" << c.pattern << "\" subdirectories " << c.searchSubdirectories);
    EXPECT_EQ(Found(c.pattern, c.searchSubdirectories), c.expected);
  }
}

// The user running the walk must lack permission, as a privileged user reads a mode-0 directory
// anyway. Only the entries under src drop out.
TEST_F(DirectoryWalkerRulesTest, SkipsAnUnreadableDirectoryAndGoesOn) {
  ASSERT_EQ(chmod(tree_.Path("src").c_str(), 0), 0);
  testing_support::RunUnprivileged(tree_.Path(""), [&] {
    EXPECT_EQ(Found("*.c"), (std::set<std::string>{"a.c", ".hidden.c", "\xE9t\xE9.c", "file_link.c",
                                                   "dangling.c", "pipe.c"}));
  });
}

// A pattern names files, not folders: one holding a separator of either
// system finds nothing, even where a file's name holds a backslash.
TEST(DirectoryWalkerTest, PatternHoldingASeparatorFindsNothing) {
  testing_support::TempTree tree;
  tree.Directory("start");
  tree.File("start/y.c");
  tree.Directory("start/sub");
  tree.File("start/sub/x.c");
  // On this system the backslash is an ordinary name byte, so this is a third file, not a path
  // into sub.
  tree.File("start/sub\\x.c");  // a plain name here, a path on Windows
  tree.File("outside.c");
  const std::string start = tree.Path("start");
  ASSERT_EQ(Walk(start, "*.c").size(), 3u);
  // Every one of these patterns holds a separator of either system and must find nothing, even
  // "sub\\x.c", which names an existing file exactly.
  for (const char* pattern : {"sub/*.c", "sub\\*.c", "sub\\x.c", "../*.c", "..\\*.c", "/", "\\"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(Walk(start, pattern), std::vector<std::string>{});
  }
}

TEST(DirectoryWalkerTest, StartDirectoryIsUsedAsGiven) {
  testing_support::TempTree tree;
  tree.Directory("real");
  tree.File("real/a.c");
  tree.Directory("real/sub");
  tree.File("real/sub/b.c");
  tree.Link("named_link", "real");

  struct Case {
    std::string directory;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // A trailing separator is not doubled.
      {tree.Path("real/"), {tree.Path("real/a.c"), tree.Path("real/sub/b.c")}},
      // A link the user names as the start is followed; the paths keep its name.
      {tree.Path("named_link"), {tree.Path("named_link/a.c"), tree.Path("named_link/sub/b.c")}},
      {tree.Path("missing"), {}},
      {tree.Path("real/a.c"), {}},  // a file is no directory to search
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(Walk(c.directory, "*.c"), c.expected);
  }
}

// The working directory is restored before the check, so later tests run where they began.
TEST(DirectoryWalkerTest, RelativeStartDirectoryGivesRelativePaths) {
  testing_support::TempTree tree;
  tree.Directory("sub");
  tree.File("sub/a.c");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tree.Root());
  std::vector<std::string> found = Walk(".", "*.c");
  std::filesystem::current_path(before);
  EXPECT_EQ(found, (std::vector<std::string>{"./sub/a.c"}));
}

// is_directory follows links, so links to directories are left out of the expectation, as the
// walker skips them too. The rfind check requires the only '/' to be at index 0, so "/" plus a
// name, never "//name".
TEST(DirectoryWalkerTest, RootJoinsWithoutDoubledSeparator) {
  std::vector<std::string> expected;
  for (const auto& entry : std::filesystem::directory_iterator("/")) {
    std::error_code error;
    if (!entry.is_directory(error)) {
      expected.push_back(entry.path().string());
    }
  }
  if (expected.empty()) {
    GTEST_SKIP() << "no files directly in /";
  }
  std::vector<std::string> found = Walk("/", "*", false);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (const std::string& path : found) {
    EXPECT_EQ(path.rfind('/'), 0u) << path;
  }
}

// With a PATH_MAX of 4096, depth is 4096/200+3 = 23 components of 201 bytes each. That is about
// 4600 bytes, past what one system call accepts.
TEST(DirectoryWalkerTest, FindsFilesBelowPathsLongerThanOneSystemCallTakes) {
  testing_support::TempTree tree;
  tree.Directory("top");
  const std::string component(200, 'd');
  const int depth = PATH_MAX / 200 + 3;
  std::string deepest = tree.DeepDirectories("top", component, depth);
  tree.FileDeepDown("top", component, depth, "bottom.c");
  std::vector<std::string> found = Walk(tree.Path("top"), "*.c");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], deepest + "/bottom.c");
  EXPECT_GT(found[0].size(), static_cast<std::size_t>(PATH_MAX));
}

// The swapper atomically exchanges start/a with a link to decoy, over and over, while the walks
// run. The return value is ignored, since only the outcome matters. Any decoy.txt listed means the
// walk followed the link.
TEST(DirectoryWalkerTest, FolderSwappedForALinkDuringTheWalkNeverLeadsOutOfTheTree) {
  testing_support::TempTree tree;
  tree.Directory("start");
  tree.Directory("start/a");
  tree.Directory("decoy");
  for (int k = 0; k < 20; ++k) {
    const std::string folder = "/d" + std::to_string(k);
    tree.Directory("start/a" + folder);
    tree.File("start/a" + folder + "/real.txt");
    tree.Directory("decoy" + folder);
    tree.File("decoy" + folder + "/decoy.txt");
  }
  tree.Link("swap", tree.Path("decoy"));
  const std::string folder = tree.Path("start/a");
  const std::string link = tree.Path("swap");

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    }
  });
  int decoysListed = 0;
  for (int round = 0; round < 200; ++round) {
    for (const std::string& path : Walk(tree.Path("start"), "*.txt")) {
      decoysListed += path.ends_with("/decoy.txt") ? 1 : 0;
    }
  }
  stop.store(true);
  swapper.join();
  EXPECT_EQ(decoysListed, 0);
}

// After the end, NextPath keeps returning "". Count and PathBytes still report the totals over
// both handed-out paths.
TEST(DirectoryWalkerTest, EndSignalRepeatsAndHandedOutPathsDoNotComeBack) {
  testing_support::TempTree tree;
  tree.File("one.c");
  tree.File("two.c");
  engine::CDirectoryWalker walker(tree.Root(), "*.c");
  walker.Rewind();
  std::vector<std::string> first = AllPaths(walker);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(walker.NextPath(), "");
  EXPECT_EQ(walker.NextPath(), "");
  EXPECT_EQ(AllPaths(walker), std::vector<std::string>());
  EXPECT_EQ(walker.Count(), 2u);
  EXPECT_EQ(walker.PathBytes(), first[0].size() + first[1].size());

  engine::CDirectoryWalker empty(tree.Root(), "*.h");
  EXPECT_EQ(empty.NextPath(), "");
  EXPECT_EQ(empty.NextPath(), "");
  EXPECT_EQ(empty.Count(), 0u);
}

// There are 600 names of about 205 bytes each. Storage must shrink below three quarters after half
// are handed out, and below 1% of PathBytes once all are.
TEST(DirectoryWalkerTest, FreesThePathsItHasHandedOut) {
  testing_support::TempTree tree;
  const std::string padding(200, 'p');
  constexpr int kFiles = 600;  // several blocks of paths
  for (int k = 0; k < kFiles; ++k) {
    tree.File(std::to_string(k) + padding + ".c");
  }
  engine::CDirectoryWalker walker(tree.Root(), "*.c");
  const std::size_t full = walker.StoredBytes();
  ASSERT_GE(full, walker.PathBytes());
  std::set<std::string> seen;
  for (int k = 0; k < kFiles / 2; ++k) {
    seen.insert(walker.NextPath());
  }
  EXPECT_LT(walker.StoredBytes(), full * 3 / 4);
  for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath()) {
    seen.insert(path);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFiles));
  EXPECT_LT(walker.StoredBytes(), walker.PathBytes() / 100);
}

// An independent breadth-first listing with the same rules, by the standard library.
std::vector<std::string> ReferenceWalk(const std::string& start,
                                       bool (*selects)(const std::string&),
                                       std::vector<std::size_t>* levelSizes) {
  // Each pass lists one level, collects the period-free real directories for the next, and records
  // how many results the level gave. The order then matches the walker's expected order directory
  // by directory.
  std::vector<std::string> results;
  std::vector<std::string> level = {start};
  while (!level.empty()) {
    std::vector<std::string> nextLevel;
    std::size_t before = results.size();
    for (const std::string& directory : level) {
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        bool isLink = entry.is_symlink();
        // A link to a directory has both flags set and so takes neither branch: it is neither
        // entered nor listed. A dangling link or FIFO is no directory and counts as a file.
        bool isDirectory = entry.is_directory();  // follows links
        if (isDirectory && !isLink) {
          if (name.find('.') == std::string::npos) {
            nextLevel.push_back(directory + "/" + name);
          }
        } else if (!isDirectory && selects(name)) {
          results.push_back(directory + "/" + name);
        }
      }
    }
    levelSizes->push_back(results.size() - before);
    level = std::move(nextLevel);
  }
  return results;
}

// Matches "f.c" and "f.C" but not "f.c.bak" or "f.cpp". This mirrors the case-blind "*.c".
bool EndsWithDotCIgnoringCase(const std::string& name) {
  return name.size() >= 2 && name[name.size() - 2] == '.' &&
         std::tolower(static_cast<unsigned char>(name.back())) == 'c';
}

bool AnyName(const std::string&) {
  return true;
}

TEST(DirectoryWalkerTest, AgreesWithIndependentListingOfGeneratedTree) {
  testing_support::TempTree tree;
  // A deterministic tree: fan-out varies with the index, every fifth directory has
  // a period, and links to files and directories are spread through it.
  const char* const kExtensions[] = {".c", ".C", ".h", ".txt", "", ".cpp", ".c.bak"};
  std::vector<std::string> directories = {""};
  // The size is checked only once per parent, so up to four children may be added past 200, for at
  // most 203 directories.
  for (std::size_t i = 0; i < directories.size() && directories.size() < 200; ++i) {
    int children = static_cast<int>(i % 4) + 1;
    for (int k = 0; k < children; ++k) {
      std::string name =
          "d" + std::to_string(directories.size()) + (directories.size() % 5 == 0 ? ".v" : "");
      std::string relative = directories[i].empty() ? name : directories[i] + "/" + name;
      tree.Directory(relative);
      directories.push_back(relative);
    }
  }
  int fileNumber = 0;
  for (const std::string& directory : directories) {
    std::string prefix = directory.empty() ? "" : directory + "/";
    for (int k = 0; k < 4; ++k, ++fileNumber) {
      tree.File(prefix + "f" + std::to_string(fileNumber) + kExtensions[fileNumber % 7]);
    }
    // After four files per directory, fileNumber is a multiple of 4, so this holds when it is a
    // multiple of 44, for every eleventh directory. The directory link points at the root, a loop
    // if it were followed.
    if (fileNumber % 11 == 0) {
      tree.Link(prefix + "link" + std::to_string(fileNumber) + ".c", "/etc/hostname");
      tree.Link(prefix + "dirlink" + std::to_string(fileNumber), tree.Root());
    }
  }

  struct Case {
    const char* pattern;
    bool (*selects)(const std::string&);
  };
  for (const Case& c : {Case{"*.c", EndsWithDotCIgnoringCase}, Case{"*", AnyName}}) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::size_t> levelSizes;
    std::vector<std::string> expected = ReferenceWalk(tree.Root(), c.selects, &levelSizes);
    // Guards against a generated tree too shallow or too small to test the level order
    // meaningfully.
    ASSERT_GT(levelSizes.size(), 4u);
    ASSERT_GT(expected.size(), 100u);
    std::vector<std::string> found = Walk(tree.Root(), c.pattern);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              std::set<std::string>(expected.begin(), expected.end()));
    // Level by level, in the order the file system lists each directory.
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
