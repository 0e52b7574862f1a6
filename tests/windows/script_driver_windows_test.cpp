// The program itself under Wine, driven through the script driver: the walk's
// Windows paths and order, the registry after a search, the editor default.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/script_runner.h"

namespace {

using testing_support::ItemsOf;
using testing_support::Quoted;
using testing_support::WindowLines;

// A path as a script's type command takes it: its backslashes escaped.
std::string Escaped(const std::string& path) {
  std::string text;
  for (char c : path) {
    text += c;
    if (c == '\\')
      text += '\\';
  }
  return text;
}

std::string SearchScript(const std::string& directory, const std::string& pattern) {
  return "type 1007 " + Escaped(directory) + "\nclick 1002\ntype 1001 " + pattern +
         "\nclick 1004\nrun\ndump\n";
}

const char kSection[] = "Software\\Quenlith\\morvel\\Find Files Dialog";

// Every value under the program's section: name and type.
std::map<std::string, DWORD> SectionValues() {
  std::map<std::string, DWORD> values;
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kSection, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return values;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD length = sizeof name;
    DWORD type = 0;
    if (::RegEnumValueA(key, index, name, &length, nullptr, &type, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    values[std::string(name, length)] = type;
  }
  ::RegCloseKey(key);
  return values;
}

// What the recording program wrote: the editor runs on its own, so this waits
// until the file is there.
std::vector<std::string> RecordedArguments(const std::string& recorded) {
  for (int i = 0; i < 600 && ::GetFileAttributesA(recorded.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    ::Sleep(50);
  ::Sleep(200);
  std::ifstream in(recorded, std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string line; std::getline(in, line);)
    arguments.push_back(line);
  return arguments;
}

class ScriptDriverWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quenlith\\morvel"); }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quenlith\\morvel"); }

  testing_support::ScriptRun Run(const std::string& script) {
    return testing_support::RunScript(script, {scratch_.Path(), {}, {}, {}});
  }

  testing_support::TempDir scratch_;
  testing_support::TempDir tree_;
};

TEST_F(ScriptDriverWindowsTest, SearchGivesWindowsPathsBreadthFirstAndSkipsPeriodFolders) {
  tree_.Write("sub\\deep\\d.c", "");
  tree_.Write("sub\\b.c", "");
  tree_.Write("old.src\\c.c", "");
  tree_.Write("a.c", "");
  auto run = Run(SearchScript(tree_.Path(), "*.c") + "key escape\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.Dumps().empty()) << "out: " << run.out << " err: " << run.err;
  EXPECT_EQ(ItemsOf(WindowLines(run.LastDump(), "131"), 1005),
            (std::vector<std::string>{Quoted(tree_ / "a.c"), Quoted(tree_ / "sub\\b.c"),
                                      Quoted(tree_ / "sub\\deep\\d.c")}));
}

TEST_F(ScriptDriverWindowsTest, OneSearchLeavesSixTypedValuesReadBackAtTheNextStart) {
  tree_.Write("a.c", "");
  ASSERT_EQ(Run(SearchScript(tree_.Path(), "*.c") + "key escape\n").exitCode, 0);
  EXPECT_EQ(SectionValues(), (std::map<std::string, DWORD>{{"Search Directory", REG_SZ},
                                                           {"Filename Search Pattern", REG_SZ},
                                                           {"Search Pattern", REG_SZ},
                                                           {"Subdirectory Flag", REG_DWORD},
                                                           {"Ignore Case Flag", REG_DWORD},
                                                           {"Saved directory #0", REG_SZ}}));

  auto again = Run("dump\nkey escape\n");
  const std::vector<std::string> criteria = WindowLines(again.LastDump(), "130");
  EXPECT_EQ(ItemsOf(criteria, 1007), std::vector<std::string>{Quoted(tree_.Path())});
  const std::string pattern = testing_support::ControlLine(criteria, 1001);
  EXPECT_NE(pattern.find(Quoted("*.c")), std::string::npos) << pattern;
}

TEST_F(ScriptDriverWindowsTest, EditorDefaultIsNotepadInTheWindowsDirectory) {
  tree_.Write("a.c", "");
  const char* windowsDirectory = std::getenv("WINDIR");
  ASSERT_NE(windowsDirectory, nullptr);
  auto run = Run(SearchScript(tree_.Path(), "*.c") + "key escape\n");
  const std::string editor = testing_support::ControlLine(WindowLines(run.LastDump(), "131"), 1008);
  EXPECT_NE(editor.find(Quoted(std::string(windowsDirectory) + "\\NOTEPAD.EXE")), std::string::npos)
      << editor;
}

TEST_F(ScriptDriverWindowsTest, EditFileHandsAPathWithSpacesOverAsOneArgument) {
  const std::string file = tree_.Write("with space\\a b.c", "");
  const std::string recorded = scratch_ / "argv.txt";
  auto run = testing_support::RunScript(SearchScript(tree_.Path(), "*.c") + "type 1008 " +
                                            Escaped(MORVEL_PRINT_ARGV) +
                                            "\nselect 1005 0\nclick 3\ndump\nkey escape\n",
                                        {scratch_.Path(), {{"MORVEL_ARGV_OUT", recorded}}, {}, {}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(RecordedArguments(recorded), std::vector<std::string>{file});
}

// An editor that cannot be started is named in the status line, here too.
TEST_F(ScriptDriverWindowsTest, AnEditorThatCannotStartIsNamedInTheStatusLine) {
  tree_.Write("a.c", "");
  auto run = Run(SearchScript(tree_.Path(), "*.c") +
                 "type 1008 C:\\\\no\\\\such\\\\editor.exe\nselect 1005 0\nclick 3\ndump\n"
                 "select 1005 0\ndump\nkey escape\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 3u) << run.out;
  EXPECT_EQ(testing_support::ControlLine(WindowLines(dumps[1], "131"), 1014),
            "  static 1014 " + Quoted("Cannot start editor: C:\\no\\such\\editor.exe: not found") +
                " enabled");
  EXPECT_EQ(testing_support::ControlLine(WindowLines(dumps[2], "131"), 1014),
            "  static 1014 \"\" enabled");
}

// Regression: a batch file as the editor ran through cmd.exe, which read a
// file named "x&mkdir;injected.c" as two commands and ran the second. Each
// name reaches the batch file whole; a name cmd.exe cannot carry ("%") is
// refused, and the status line says so.
TEST_F(ScriptDriverWindowsTest, ABatchFileEditorGetsEveryFileNameWholeOrNotAtAll) {
  char printArgv[MAX_PATH] = {};
  ::GetFullPathNameA(MORVEL_PRINT_ARGV, MAX_PATH, printArgv, nullptr);
  const std::string batch =
      scratch_.Write("editor.cmd", std::string("@echo off\r\n\"") + printArgv + "\" %*\r\n");
  for (const std::string name :
       {"x&mkdir;injected.c", "caret^x.c", "bang!x!.c", "two  spaces (1).c"}) {
    SCOPED_TRACE(name);
    testing_support::TempDir tree;
    const std::string file = tree.Write(name, "");
    const std::string recorded = scratch_ / "argv.txt";
    ::DeleteFileA(recorded.c_str());
    auto run = testing_support::RunScript(
        SearchScript(tree.Path(), "*.c") + "type 1008 " + Escaped(batch) +
            "\nselect 1005 0\nclick 3\ndump\nkey escape\n",
        {scratch_.Path(), {{"MORVEL_ARGV_OUT", recorded}}, scratch_.Path(), {}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RecordedArguments(recorded), std::vector<std::string>{file});
    EXPECT_EQ(testing_support::ControlLine(WindowLines(run.LastDump(), "131"), 1014),
              "  static 1014 \"\" enabled");
  }
  EXPECT_EQ(::GetFileAttributesA((scratch_ / "injected.c").c_str()), INVALID_FILE_ATTRIBUTES)
      << "a command ran";

  testing_support::TempDir tree;
  tree.Write("100%.c", "");
  auto run = Run(SearchScript(tree.Path(), "*.c") + "type 1008 " + Escaped(batch) +
                 "\nselect 1005 0\nclick 3\ndump\nkey escape\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing_support::ControlLine(WindowLines(run.LastDump(), "131"), 1014),
            "  static 1014 " +
                Quoted("Cannot start editor: " + batch +
                       ": a batch file cannot take %, \" or a line break") +
                " enabled");
}

// The Windows program takes no arguments: --version and --help are no answers there, and the
// windows come up as without them.
TEST_F(ScriptDriverWindowsTest, ArgumentsAreNotReadAndTheWindowsComeUp) {
  for (const char* argument : {"--version", "--help", "-x"}) {
    auto run =
        testing_support::RunScript("dump\nkey escape\n", {scratch_.Path(), {}, {}, {}}, {argument});
    EXPECT_EQ(run.exitCode, 0) << argument << run.err;
    EXPECT_EQ(run.err, "") << argument;
    EXPECT_FALSE(WindowLines(run.LastDump(), "130").empty()) << argument << run.out;
  }
}

}  // namespace
