// The program itself under Wine, driven through the script driver: the walk's
// Windows paths and order, the registry after a search, the editor default.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
// until the file is there and closed, which it is once no one else has it open.
std::vector<std::string> RecordedArguments(const std::string& recorded) {
  for (int i = 0; i < 600; ++i) {
    HANDLE file =
        ::CreateFileA(recorded.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
      break;
    }
    ::Sleep(50);
  }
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

// Files by their full wide names, with the "\\?\" prefix, so the test makes
// what the program is to find whatever the test's own code page and path
// length allow.
std::wstring LongName(const std::wstring& path) {
  return L"\\\\?\\" + path;
}

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

void MakeFolder(const std::wstring& path) {
  ASSERT_TRUE(::CreateDirectoryW(LongName(path).c_str(), nullptr)) << ::GetLastError();
}

void MakeFile(const std::wstring& path, const std::string& content) {
  HANDLE file = ::CreateFileW(LongName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD written = 0;
  ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::CloseHandle(file);
}

// The manifest that asks for both, in the program itself.
TEST(WindowsProgram, CarriesAManifestForLongPathsAndUtf8) {
  HMODULE program = ::LoadLibraryExA(MORVEL_BINARY, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << ::GetLastError();
  HRSRC resource = ::FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(resource, nullptr) << "no application manifest";
  HGLOBAL loaded = ::LoadResource(program, resource);
  const std::string manifest(static_cast<const char*>(::LockResource(loaded)),
                             ::SizeofResource(program, resource));
  ::FreeLibrary(program);
  for (const char* setting :
       {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
        "</longPathAware>",
        "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
        "</activeCodePage>"}) {
    EXPECT_NE(manifest.find(setting), std::string::npos) << setting << " in\n" << manifest;
  }
}

// With UTF-8 as the ANSI code page (the program's manifest asks for it, and
// Wine gives it), a name outside every single-byte code page is found and
// opened. Before, it came back as "??.txt", which no file is.
TEST_F(ScriptDriverWindowsTest, NamesOutsideTheAnsiCodePageAreFoundAndOpened) {
  // The test carries the program's manifest: its code page is the program's.
  if (::GetACP() != CP_UTF8)
    GTEST_SKIP() << "this system keeps its own ANSI code page, " << ::GetACP();
  MakeFile(Wide(tree_.Path()) + L"\\\u65E5\u672C.txt", "needle \xE6\x97\xA5\xE6\x9C\xAC\n");
  MakeFile(Wide(tree_.Path()) + L"\\\u0436\u00E9.txt", "x\r\nneedle\r\n");
  auto run = Run("type 1007 " + Escaped(tree_.Path()) +
                 "\ntype 1001 *.txt\ntype 1003 needle\nclick 1004\nrun\n"
                 "select 1005 1\nclick 4\nselect 1005 0\nclick 4\ndump\nkey escape\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.Dumps().empty()) << "out: " << run.out << " err: " << run.err;
  EXPECT_EQ(ItemsOf(WindowLines(run.LastDump(), "131"), 1005),
            (std::vector<std::string>{Quoted("- " + (tree_ / "\xD0\xB6\xC3\xA9.txt")),
                                      Quoted("     . 2 needle"),
                                      Quoted("- " + (tree_ / "\xE6\x97\xA5\xE6\x9C\xAC.txt")),
                                      Quoted("     . 1 needle \xE6\x97\xA5\xE6\x9C\xAC")}));
}

// Paths past 260 characters are searched where the system takes them from
// the ANSI functions (Windows 10 1607 and later, with long paths enabled,
// for a program whose manifest says it is aware of them); Wine does not.
// A folder whose search path would pass 499 characters is never listed, and
// the walk goes on past both.
TEST_F(ScriptDriverWindowsTest, LongPathsAsFarAsTheSystemTakesThemAndNoFurther) {
  using AreLongPathsEnabled = BOOLEAN(WINAPI*)();
  auto enabled = reinterpret_cast<AreLongPathsEnabled>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "RtlAreLongPathsEnabled")));
  const bool longPaths = enabled != nullptr && enabled();

  // Three folders, each below the one before: the search path of the first
  // (its path, "\\" and "*.c") is under 260 characters, the second's between
  // 260 and 499 (in more than 499 bytes of UTF-8: characters count), the
  // third's past 499.
  const std::string start = tree_.Path();
  const std::size_t rest = std::string("\\*.c").size();
  const std::string first = start + "\\" + std::string(250 - start.size() - 1, 'a');
  std::string cyrillic;
  // 250 bytes: Wine keeps the name on a Linux file system, which takes 255.
  for (int i = 0; i < 125; ++i)
    cyrillic += "\xD0\xB6";
  const std::string second = first + "\\" + cyrillic;
  ASSERT_LT(first.size() + rest, 260u);
  ASSERT_GT(second.size() + rest, 499u);
  const std::wstring wideFirst = Wide(first);
  const std::wstring wideSecond = wideFirst + L"\\" + std::wstring(125, L'\u0436');
  const std::wstring wideThird = wideSecond + L"\\" + std::wstring(150, L'c');
  ASSERT_GT(wideSecond.size() + rest, 260u);
  ASSERT_LE(wideSecond.size() + rest, 499u);
  ASSERT_GT(wideThird.size() + rest, 499u);
  for (const std::wstring& folder : {wideFirst, wideSecond, wideThird})
    MakeFolder(folder);
  MakeFile(Wide(start + "\\top.c"), "needle\n");
  MakeFile(wideFirst + L"\\one.c", "needle\n");
  MakeFile(wideSecond + L"\\two.c", "needle\n");
  MakeFile(wideThird + L"\\three.c", "needle\n");

  const std::string script = "type 1007 " + Escaped(start) +
                             "\nclick 1002\ntype 1001 *.c\ntype 1003 needle\n"
                             "click 1004\nrun\ndump\nkey escape\n";
  auto run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected = {Quoted("+ " + start + "\\top.c"),
                                       Quoted("+ " + first + "\\one.c")};
  // The second folder's name comes back whole only where UTF-8 is the code page.
  if (longPaths && ::GetACP() == CP_UTF8)
    expected.push_back(Quoted("+ " + second + "\\two.c"));
  std::vector<std::string> found = ItemsOf(WindowLines(run.LastDump(), "131"), 1005);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected) << (longPaths ? "long paths enabled" : "no long paths");
}

}  // namespace
