// The scratch folders every test makes: each goes with everything a test left in it, and takes
// nothing from outside it.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/temp_tree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <sys/stat.h>
#endif

namespace testing_support {
namespace {

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(TempDirTest, IsAFreshEmptyFolderOfItsOwn) {
  TempDir first;
  TempDir second;
  EXPECT_NE(first.Path(), second.Path());
  EXPECT_TRUE(std::filesystem::is_directory(first.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(first.Path()));
  EXPECT_EQ(Contents(first.Write("a/b/c.txt", "text")), "text");
  EXPECT_EQ(first / "a/b/c.txt", first.Write("a/b/c.txt", "again"));
  EXPECT_TRUE(std::filesystem::is_directory(first.MakeDir("d/e")));
}

// A file made read-only and a folder locked against its owner, as tests of unreadable entries
// leave them, go too.
TEST(TempDirTest, GoesWithWhatATestLocked) {
  std::string path;
  {
    TempDir scratch;
    path = scratch.Path();
    const std::string file = scratch.Write("folder/file.txt", "text");
#ifdef _WIN32
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
#else
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::chmod((scratch / "folder").c_str(), 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0500), 0);
#endif
  }
  EXPECT_FALSE(Exists(path));
}

TEST(TempTreeTest, MakesEachEntryOnceAndOnlyBelowAFolderThatExists) {
  TempTree tree;
  tree.Directory("folder");
  tree.File("folder/file.txt", "text");
  EXPECT_EQ(Contents(tree.Path("folder/file.txt")), "text");
  EXPECT_THROW(tree.Directory("folder"), std::runtime_error);
  EXPECT_THROW(tree.File("folder/file.txt"), std::runtime_error);
  EXPECT_THROW(tree.File("missing/file.txt"), std::runtime_error);
  EXPECT_EQ(Contents(tree.Path("folder/file.txt")), "text");
}

#ifdef _WIN32
TEST(TempDirTest, GoesWithATreeLongerThanOnePathTakes) {
  std::string path;
  {
    TempDir scratch;
    path = scratch.Path();
    // Made through the long-name prefix, which takes what the ANSI functions refuse.
    std::wstring folder = L"\\\\?\\" + std::wstring(path.begin(), path.end());
    for (int level = 0; level < 3; ++level) {
      folder += L"\\" + std::wstring(200, L'd');
      ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
    }
    ASSERT_GT(folder.size(), std::size_t{MAX_PATH});
  }
  EXPECT_FALSE(Exists(path));
}
#else
// Links inside lead out of the folder: they go as links, and what they name stays.
TEST(TempDirTest, TakesNothingALinkInsideLeadsTo) {
  TempDir outside;
  const std::string kept = outside.Write("folder/kept.txt", "kept");
  std::string path;
  {
    TempTree tree;
    path = tree.Root();
    tree.Link("to-folder", outside / "folder");
    tree.Link("to-file", kept);
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(Contents(kept), "kept");
}

TEST(TempDirTest, GoesWithATreeDeeperThanOnePathTakes) {
  std::string path;
  {
    TempTree tree;
    path = tree.Root();
    tree.Directory("top");
    const std::string component(200, 'd');
    const int depth = PATH_MAX / 200 + 3;
    ASSERT_GT(tree.DeepDirectories("top", component, depth).size(),
              static_cast<std::size_t>(PATH_MAX));
    tree.FileDeepDown("top", component, depth, "bottom.txt", "text");
  }
  EXPECT_FALSE(Exists(path));
}
#endif

}  // namespace
}  // namespace testing_support
