#include "engine/start_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_tree.h"

namespace {

// The file's bytes, or "(not opened)".
std::string Read(const platform::RegularFile& file) {
  if (!file.IsOpen())
    return "(not opened)";
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// Paths below the folder are opened from it, never through a link on the
// way; paths elsewhere, however alike they look, are opened as named.
TEST(StartFolderTest, OpensPathsBelowItWithoutFollowingLinksOnTheWay) {
  testing_support::TempTree tree;
  for (const char* folder : {"start", "start/sub", "outside", "startle"})
    tree.Directory(folder);
  for (const char* file : {"start/a.txt", "start/sub/b.txt", "outside/c.txt", "startle/d.txt"})
    tree.File(file, file);
  tree.Link("start/linked", "../outside");
  tree.Link("start/e.txt", "../outside/c.txt");
  tree.Link("startle/linked", "../outside");
  const engine::StartFolder start(tree.Path("start"));
  ASSERT_TRUE(start.IsOpen());
  EXPECT_EQ(start.Path(), tree.Path("start"));

  const struct {
    const char* path;
    std::string contents;
  } cases[] = {
      {"start/a.txt", "start/a.txt"},
      {"start/sub/b.txt", "start/sub/b.txt"},
      {"start/linked/c.txt", "(not opened)"},     // a folder below the start is a link
      {"start/e.txt", "outside/c.txt"},           // a file's own name may be a link
      {"start", "(not opened)"},                  // the folder itself is no file
      {"startle/linked/c.txt", "outside/c.txt"},  // not below: the name only begins alike
      {"outside/c.txt", "outside/c.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Read(start.OpenFile(tree.Path(c.path))), c.contents);
  }
}

// The walkers' paths below the root are "/" and the names: the root's own
// separator is not doubled, and such paths lie below it.
TEST(StartFolderTest, PathsBelowTheRootAreOpenedFromIt) {
  testing_support::TempTree tree;
  tree.Directory("sub");
  tree.File("sub/a.txt", "below the root");
  tree.Link("linked", "sub");
  const engine::StartFolder root("/");
  ASSERT_TRUE(root.IsOpen());
  EXPECT_EQ(Read(root.OpenFile(tree.Path("sub/a.txt"))), "below the root");
  EXPECT_EQ(Read(root.OpenFile(tree.Path("linked/a.txt"))), "(not opened)");
}

// Without a folder, or with an empty path, nothing is below it: every path is
// opened as named, links followed. A folder that is missing opens nothing.
TEST(StartFolderTest, WithoutAnOpenFolderPathsAreOpenedAsNamed) {
  testing_support::TempTree tree;
  tree.Directory("sub");
  tree.File("sub/a.txt", "as named");
  tree.Link("linked", "sub");
  const engine::StartFolder none;
  const engine::StartFolder empty{std::string()};
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(empty.IsOpen());
  for (const engine::StartFolder* folder : {&none, &empty})
    EXPECT_EQ(Read(folder->OpenFile(tree.Path("linked/a.txt"))), "as named");

  // A folder that is missing yields nothing below it.
  const engine::StartFolder missing(tree.Path("missing"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(Read(missing.OpenFile(tree.Path("missing/a.txt"))), "(not opened)");
}

}  // namespace
