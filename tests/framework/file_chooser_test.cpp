/*
 * Exercises FileChooser on a temporary folder built fresh for each test: listing, moving between
 * folders, typed names and the starting place. The fixture fills the folder with one entry of each
 * kind the chooser must sort out. ChooserIn builds the OpenFileRequest each test starts from.
 * Names turns the current entries into names, with folders marked by a trailing "/" so expected
 * lists can be compared directly.
 */
#include "framework/file_chooser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace framework {
namespace {

// A folder with a program, a text file, a folder, a hidden folder, links to
// each kind, a dangling link and a named pipe.
class FileChooserTest : public testing::Test {
 protected:
  void SetUp() override {
    // tool_ keeps the full path Write returns, which picks are compared against.
    tool_ = dir_.Write("tool", "#!/bin/sh\n");
    // Mode 0755 makes tool executable, so an executables-only chooser lists it and leaves out
    // notes.txt.
    ASSERT_EQ(::chmod(tool_.c_str(), 0755), 0);
    dir_.Write("notes.txt", "text");
    dir_.Write("sub/inner", "x");
    dir_.Write(".hidden/x", "x");
    // Link targets are relative, so they resolve inside the temporary folder.
    ASSERT_EQ(::symlink("sub", (dir_ / "sublink").c_str()), 0);
    ASSERT_EQ(::symlink("tool", (dir_ / "toollink").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir_ / "dangling").c_str()), 0);
    // The pipe is neither a file nor a folder to the chooser, so no case lists it.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0755), 0);
  }

  static std::vector<std::string> Names(const FileChooser& chooser) {
    std::vector<std::string> names;
    for (const FileChooser::Entry& entry : chooser.Entries())
      names.push_back(entry.isDirectory ? entry.name + "/" : entry.name);
    return names;
  }

  FileChooser ChooserIn(bool executablesOnly, std::vector<FileFilter> filters = {}) {
    OpenFileRequest request;
    // A trailing slash names the folder with no file in it, so Directory() is the folder itself.
    request.initialFileName = dir_.Path() + "/";
    request.executablesOnly = executablesOnly;
    request.filters = std::move(filters);
    return FileChooser(request);
  }

  testing_support::TempDir dir_;
  std::string tool_;
};

TEST_F(FileChooserTest, ListsFoldersAndTheFilesTheRequestAsksFor) {
  struct Case {
    bool executablesOnly;
    std::vector<FileFilter> filters;
    std::vector<std::string> names;
  } cases[] = {
      // Links count as what they point to; pipes and dangling links are not files.
      {true, {}, {"../", "sub/", "sublink/", "tool", "toollink"}},
      {false, {}, {"../", "sub/", "sublink/", "notes.txt", "tool", "toollink"}},
      {false, {{"Text", "*.TXT"}}, {"../", "sub/", "sublink/", "notes.txt"}},
      // Patterns are separated by ";" and may carry spaces round them.
      {false, {{"Text ", " *.md; *.txt"}}, {"../", "sub/", "sublink/", "notes.txt"}},
      {false, {{"Programs", "t??l"}, {"Text", "*.txt"}}, {"../", "sub/", "sublink/", "tool"}},
  };
  for (const Case& c : cases) {
    FileChooser chooser = ChooserIn(c.executablesOnly, c.filters);
    EXPECT_EQ(chooser.Directory(), dir_.Path());
    EXPECT_EQ(Names(chooser), c.names);
  }
}

TEST_F(FileChooserTest, EntersFoldersGoesUpAndPicksAFile) {
  FileChooser chooser = ChooserIn(true);
  // Index 0 is "../", so index 1 is sub.
  chooser.Select(1);  // sub
  // Activating a folder enters it and returns nothing. sub holds only a non-executable file, so
  // just "../" is listed.
  EXPECT_FALSE(chooser.Activate());
  EXPECT_EQ(chooser.Directory(), dir_.Path() + "/sub");
  EXPECT_EQ(Names(chooser), (std::vector<std::string>{"../"}));

  chooser.Select(0);
  EXPECT_FALSE(chooser.Activate());  // ".." goes up and selects the folder left
  EXPECT_EQ(chooser.Directory(), dir_.Path());
  // Coming up from sub selects sub again, at index 1.
  EXPECT_EQ(chooser.Selected(), 1);

  // Upper-case 'T' selects tool, which sorts before toollink.
  chooser.SelectByLetter('T');
  EXPECT_EQ(chooser.Activate(), tool_);
}

TEST_F(FileChooserTest, TypedNamesEnterFoldersOrPickFilesTheChooserWouldList) {
  FileChooser chooser = ChooserIn(true);
  // A typed name is accepted only if the chooser would list it; each refusal leaves the folder
  // unchanged.
  EXPECT_FALSE(chooser.Choose("notes.txt"));  // not a program
  EXPECT_FALSE(chooser.Choose("missing"));
  EXPECT_FALSE(chooser.Choose("pipe"));
  EXPECT_EQ(chooser.Directory(), dir_.Path());

  EXPECT_FALSE(chooser.Choose("sublink"));
  // Entering a link keeps the link's name in the path rather than its target.
  EXPECT_EQ(chooser.Directory(), dir_.Path() + "/sublink");
  // Relative names resolve against the current folder. An absolute path to a link comes back as
  // typed.
  EXPECT_EQ(chooser.Choose("../tool"), tool_);
  EXPECT_EQ(chooser.Choose(dir_ / "toollink"), dir_ / "toollink");
}

TEST_F(FileChooserTest, StartsAtTheInitialFileAndStopsAtTheRoot) {
  OpenFileRequest request;
  request.initialFileName = tool_;
  request.executablesOnly = true;
  FileChooser chooser(request);
  EXPECT_EQ(chooser.Directory(), dir_.Path());
  ASSERT_GE(chooser.Selected(), 0);
  EXPECT_EQ(chooser.Entries()[static_cast<std::size_t>(chooser.Selected())].name, "tool");

  ASSERT_TRUE(chooser.Enter("/"));
  ASSERT_FALSE(chooser.Entries().empty());
  // The root lists no "..", and going up from it stays there.
  EXPECT_NE(chooser.Entries().front().name, "..");
  chooser.GoUp();
  EXPECT_EQ(chooser.Directory(), "/");
  EXPECT_FALSE(chooser.Enter(dir_.Path() + "/no such folder"));
  EXPECT_EQ(chooser.Directory(), "/");
}

}  // namespace
}  // namespace framework
