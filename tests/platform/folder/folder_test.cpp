/*
 * Tests the folder functions against one tree of files, a folder and links. ListFolder, LookUp,
 * IsExecutableFile and ResolveProgram must classify each entry the same way, judging it by what a
 * link points to. Folders that cannot be listed give nothing, and IsFolder follows links.
 */
#include "platform/folder/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/process/process.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

class FolderTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeFile("program", 0755);
    // Mode 0604 lets others read but gives no execute bit, so this file is counted as not
    // executable.
    MakeFile("script-for-others", 0604);
    MakeFile("plain", 0644);
    ASSERT_EQ(::mkdir((dir_ / "folder").c_str(), 0755), 0);
    // The link targets are relative, so they resolve inside the temporary directory.
    ASSERT_EQ(::symlink("program", (dir_ / "program-link").c_str()), 0);
    ASSERT_EQ(::symlink("folder", (dir_ / "folder-link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  }

  void MakeFile(const std::string& name, mode_t mode) {
    std::string path = dir_.Write(name, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  testing_support::TempDir dir_;
};

TEST_F(FolderTest, ListsEveryEntryWithWhatItIsAfterLinks) {
  struct Case {
    const char* name;
    bool isDirectory;
    bool isFile;
    bool isExecutable;
  } cases[] = {
      {"program", false, true, true},      {"script-for-others", false, true, false},
      {"plain", false, true, false},       {"folder", true, false, false},
      {"program-link", false, true, true}, {"folder-link", true, false, false},
      {"dangling", false, false, false},
  };
  std::optional<std::vector<FolderEntry>> entries = ListFolder(dir_.Path());
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = std::find_if(entries->begin(), entries->end(),
                              [&](const FolderEntry& entry) { return entry.name == c.name; });
    ASSERT_NE(found, entries->end());
    EXPECT_EQ(found->isDirectory, c.isDirectory);
    EXPECT_EQ(found->isFile, c.isFile);
    EXPECT_EQ(found->isExecutable, c.isExecutable);
    // The listing, a single look-up and the program search share one rule.
    std::string path = dir_ / c.name;
    EXPECT_EQ(IsExecutableFile(path), c.isExecutable);
    EXPECT_EQ(ResolveProgram(path).has_value(), c.isExecutable);
    std::optional<FolderEntry> alone = LookUp(path);
    // The dangling link appears in the listing, but LookUp on it alone gives nothing.
    ASSERT_EQ(alone.has_value(), std::string(c.name) != "dangling");
    if (alone) {
      EXPECT_EQ(alone->name, c.name);
      EXPECT_EQ(alone->isDirectory, c.isDirectory);
      EXPECT_EQ(alone->isExecutable, c.isExecutable);
    }
  }
}

TEST_F(FolderTest, AFolderThatCannotBeListedGivesNothing) {
  EXPECT_FALSE(ListFolder(dir_ / "missing"));
  EXPECT_FALSE(ListFolder(dir_ / "plain"));
  // IsFolder follows the link to the real folder.
  EXPECT_TRUE(IsFolder(dir_ / "folder-link"));
  EXPECT_FALSE(IsFolder(dir_ / "program"));
  EXPECT_FALSE(LookUp(dir_ / "missing"));
}

}  // namespace
}  // namespace platform
