// The Windows platform layer on a real system (Wine in CI): registry, walks,
// file reading and the editor's command line.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/directory_walker.h"
#include "platform/files/regular_file.h"
#include "platform/path/path.h"
#include "platform/process/default_editor.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"
#include "tests/platform/settings/stored_value_cases.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::TempTree;

std::vector<std::string> Walk(const std::string& directory, const std::string& pattern) {
  engine::CDirectoryWalker walker(directory, pattern);
  std::vector<std::string> paths;
  for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath())
    paths.push_back(path);
  return paths;
}

// ---- Settings in the registry

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    appKey_ = std::string("Software\\Quenlith\\morvel-test-") + info->name();
    section_ = appKey_ + "\\Find Files Dialog";
  }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, appKey_.c_str()); }

  bool KeyExists(const std::string& path) {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    ::RegCloseKey(key);
    return true;
  }
  DWORD ValueType(const std::string& name, std::string* data = nullptr) {
    DWORD type = 0;
    char buffer[256];
    DWORD size = sizeof buffer;
    if (::RegGetValueA(HKEY_CURRENT_USER, section_.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                       &type, buffer, &size) != ERROR_SUCCESS)
      return REG_NONE;
    if (data)
      data->assign(buffer, size);
    return type;
  }
  // Stores the bytes as they are. A nonzero byte follows them in the buffer:
  // RegSetValueExA counts in a string's terminating zero byte that the count
  // left out, when it finds one there.
  void Put(const std::string& name, DWORD type, const std::string& bytes) {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, section_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string buffer = bytes + 'X';
    EXPECT_EQ(
        ::RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(buffer.data()),
                         static_cast<DWORD>(bytes.size())),
        ERROR_SUCCESS)
        << name;
    ::RegCloseKey(key);
  }

  platform::SettingsStore store_{platform::SettingsStore::DefaultDatabasePath("Quenlith")};
  std::string appKey_;
  std::string section_;
};

TEST_F(RegistryTest, FirstReadCreatesTheSectionKeyWithoutValues) {
  ASSERT_FALSE(KeyExists(section_));
  EXPECT_EQ(store_.ReadString(section_, "Search Directory"), std::nullopt);
  EXPECT_EQ(store_.ReadInt(section_, "Subdirectory Flag"), std::nullopt);
  EXPECT_TRUE(KeyExists(section_));
  EXPECT_EQ(ValueType("Search Directory"), static_cast<DWORD>(REG_NONE));
}

TEST_F(RegistryTest, StringsAreRegSzAndIntegersRegDword) {
  ASSERT_TRUE(store_.WriteString(section_, "Search Directory", "C:\\work"));
  ASSERT_TRUE(store_.WriteInt(section_, "Ignore Case Flag", 1));
  std::string data;
  EXPECT_EQ(ValueType("Search Directory", &data), static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, std::string("C:\\work\0", 8));
  EXPECT_EQ(ValueType("Ignore Case Flag", &data), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, std::string("\1\0\0\0", 4));
  EXPECT_EQ(store_.ReadString(section_, "Search Directory"), "C:\\work");
  EXPECT_EQ(store_.ReadInt(section_, "Ignore Case Flag"), 1);
}

TEST_F(RegistryTest, WronglySizedIntegersGiveTheDefault) {
  Put("Short", REG_BINARY, std::string("\1\0", 2));
  Put("Text", REG_SZ, std::string("12\0", 3));
  EXPECT_EQ(store_.ReadInt(section_, "Short"), std::nullopt);
  EXPECT_EQ(store_.ReadInt(section_, "Text"), std::nullopt);
  // The type is not examined: four bytes are an integer whatever their type.
  Put("Four", REG_BINARY, std::string("\7\0\0\0", 4));
  EXPECT_EQ(store_.ReadInt(section_, "Four"), 7);
}

// The table the SQLite store is tested with, planted in the registry: both
// systems read a stored value by one rule.
TEST_F(RegistryTest, ValuesReadByTheRuleOfEverySystem) {
  for (const testing_support::StoredValueCase& c : testing_support::StoredValueCases()) {
    Put(c.what, static_cast<DWORD>(c.type), c.data);
    EXPECT_EQ(store_.ReadString(section_, c.what), c.asString) << c.what;
    EXPECT_EQ(store_.ReadInt(section_, c.what), c.asInt) << c.what;
  }
}

TEST_F(RegistryTest, WritingFewerValuesKeepsTheOthers) {
  for (int i = 0; i < 3; ++i)
    store_.WriteString(section_, "Saved directory #" + std::to_string(i), "d" + std::to_string(i));
  store_.WriteString(section_, "Saved directory #0", "new");
  EXPECT_EQ(store_.ReadString(section_, "Saved directory #0"), "new");
  EXPECT_EQ(store_.ReadString(section_, "Saved directory #2"), "d2");
}

// ---- Walks with find-first and find-next

TEST(WindowsWalk, BreadthFirstWithBackslashesAndNoDottedSubdirectory) {
  TempTree tree;
  tree.File("a.c");
  tree.Directory("src");
  tree.File("src\\b.c");
  tree.Directory("src\\deep");
  tree.File("src\\deep\\c.c");
  tree.Directory("old.src");
  tree.File("old.src\\x.c");
  tree.Directory("x.c");  // a directory that matches is no result
  std::string root = tree.Root();
  EXPECT_EQ(Walk(root, "*.c"), (std::vector<std::string>{root + "\\a.c", root + "\\src\\b.c",
                                                         root + "\\src\\deep\\c.c"}));
}

TEST(WindowsWalk, SystemWildcardsHiddenFilesAndNoPeriodNames) {
  TempTree tree;
  tree.File("README");
  tree.File("Hidden.TXT");
  ASSERT_TRUE(::SetFileAttributesA(tree.Path("Hidden.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::string root = tree.Root();
  std::vector<std::string> all = Walk(root, "*.*");
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(Walk(root, "*.txt"), std::vector<std::string>{root + "\\Hidden.TXT"});
  EXPECT_EQ(Walk(root, "READ??"), std::vector<std::string>{root + "\\README"});
  EXPECT_TRUE(Walk(root + "\\missing", "*.*").empty());
}

// A pattern ending in "." selects the names without a period, as Windows
// has it; Wine, which drops the final period, must find the same.
TEST(WindowsWalk, PatternEndingInAPeriodFindsNamesWithoutOne) {
  TempTree tree;
  tree.File("README");
  tree.File("a.txt");
  tree.File("y.c");
  tree.Directory("sub");
  tree.File("sub\\NOTES");
  tree.File("sub\\notes.txt");
  const std::string root = tree.Root();
  const struct {
    const char* pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {"*.", {root + "\\README", root + "\\sub\\NOTES"}},
      {"READ*.", {root + "\\README"}},
      {"notes.", {root + "\\sub\\NOTES"}},
      {"*.txt.", {}},
      {"*",
       {root + "\\README", root + "\\a.txt", root + "\\y.c", root + "\\sub\\NOTES",
        root + "\\sub\\notes.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> found = Walk(root, c.pattern);
    std::vector<std::string> expected = c.expected;
    // The system lists a folder's names in an order of its own.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

// The system would list the folder that a separator in the pattern names,
// and its names would be joined to the start directory: paths that do not
// exist, or files outside the tree.
TEST(WindowsWalk, PatternNamingAFolderFindsNothing) {
  TempTree tree;
  tree.Directory("start");
  tree.File("start\\y.c");
  tree.Directory("start\\sub");
  tree.File("start\\sub\\x.c");
  tree.File("outside.c");
  const std::string start = tree.Path("start");
  ASSERT_EQ(Walk(start, "*.c"), (std::vector<std::string>{start + "\\y.c", start + "\\sub\\x.c"}));
  for (const char* pattern : {"sub\\*.c", "sub/*.c", "sub\\x.c", "..\\*.c", "../*.c"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(Walk(start, pattern), std::vector<std::string>{});
  }
}

// ---- Paths

TEST(WindowsPaths, NormalizeDirectoryUsesBackslashes) {
  const struct {
    const char* typed;
    const char* normal;
  } cases[] = {{"c:/tmp//", "c:\\tmp"},           {"c:\\", "c:"}, {"\\", ""},
               {"c:/work/src/", "c:\\work\\src"}, {" \\ \\", ""}, {" a b \\ ", " a b"}};
  for (const auto& c : cases) {
    std::string directory = c.typed;
    platform::NormalizeDirectory(directory);
    EXPECT_EQ(directory, c.normal) << c.typed;
  }
  EXPECT_EQ(platform::kPathSeparator, '\\');
}

// ---- Files

TEST(WindowsFiles, ReadsAFileOpenForWritingElsewhereButNoDevice) {
  TempTree tree;
  tree.File("data.txt", "contents");
  HANDLE writer =
      ::CreateFileA(tree.Path("data.txt").c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  platform::RegularFile file(tree.Path("data.txt"));
  ::CloseHandle(writer);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 8);
  char buffer[16] = {};
  EXPECT_EQ(file.ReadAt(2, buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), "ntents");
  for (const char* device : {"CON", "NUL", "\\\\.\\pipe\\morvel-none"})
    EXPECT_FALSE(platform::RegularFile(device).IsOpen()) << device;
}

// ---- Processes and the editor

TEST(WindowsProcess, ApplicationNameAndDefaultEditor) {
  EXPECT_EQ(platform::ApplicationNameFromPath("C:\\Program Files\\MORVEL.EXE"), "MORVEL");
  EXPECT_EQ(platform::ApplicationNameFromPath(platform::ExecutablePath()), "morvel_windows_tests");
  char windir[MAX_PATH] = {};
  ::GetEnvironmentVariableA("WINDIR", windir, MAX_PATH);
  EXPECT_EQ(platform::DefaultEditor(false), std::string(windir) + "\\NOTEPAD.EXE");
}

using Launch = platform::StartResult (*)(const std::string&, const std::vector<std::string>&);

std::vector<std::string> ArgumentsSeenBy(const std::vector<std::string>& args,
                                         const std::string& program = MORVEL_PRINT_ARGV,
                                         Launch launch = platform::LaunchDetached) {
  TempTree tree;
  std::string out = tree.Path("argv.txt");
  ::SetEnvironmentVariableA("MORVEL_ARGV_OUT", out.c_str());
  _putenv_s("MORVEL_ARGV_OUT", out.c_str());
  if (!launch(program, args))
    return {"<not started>"};
  // The program is detached: wait for its file to be complete.
  for (int i = 0; i < 600; ++i) {
    HANDLE file = ::CreateFileA(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
      break;
    }
    ::Sleep(50);
  }
  std::ifstream in(out, std::ios::binary);
  std::vector<std::string> seen;
  for (std::string line; std::getline(in, line);)
    seen.push_back(line);
  return seen;
}

TEST(WindowsProcess, EachArgumentArrivesWhole) {
  const std::vector<std::string> args = {"C:\\My Files\\report one.txt",
                                         "plain",
                                         "say \"hi\"",
                                         "trailing\\",
                                         "dir with space\\",
                                         "back\\\\\"slash",
                                         std::string(300, 'x')};
  EXPECT_EQ(ArgumentsSeenBy(args), args);
}

TEST(WindowsProcess, APathNeverPassesAsAnOption) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\a\\b.c", "C:\\a\\b.c"}, {"\\\\server\\share\\b.c", "\\\\server\\share\\b.c"},
      {"\\a\\b.c", "\\a\\b.c"},     {"-x\\b.c", ".\\-x\\b.c"},
      {"/p\\b.c", "\\p\\b.c"},      {"", ""}};
  for (const auto& [path, argument] : cases)
    EXPECT_EQ(platform::SafePathArgument(path), argument) << path;
}

TEST(WindowsProcess, MissingProgramIsNotStarted) {
  platform::StartResult result = platform::LaunchDetached("C:\\no\\such\\editor.exe", {"x"});
  EXPECT_FALSE(result);
  EXPECT_EQ(result.whyNot, "not found");
}

// A console editor (vim.exe) started detached would have no console; one
// that needs a terminal gets a console window of its own.
TEST(WindowsProcess, AProgramThatNeedsATerminalGetsAConsoleOfItsOwn) {
  TempTree tree;
  const std::string console = tree.Path("console.txt");
  _putenv_s("MORVEL_CONSOLE_OUT", console.c_str());
  const std::vector<std::string> args = {"+12", "C:\\My Files\\a&b.txt"};
  const std::pair<Launch, const char*> cases[] = {{platform::LaunchInTerminal, "console"},
                                                  {platform::LaunchDetached, "none"}};
  for (const auto& [launch, expected] : cases) {
    SCOPED_TRACE(expected);
    ::DeleteFileA(console.c_str());
    EXPECT_EQ(ArgumentsSeenBy(args, MORVEL_PRINT_ARGV, launch), args);
    std::ifstream in(console);
    std::string seen;
    std::getline(in, seen);
    EXPECT_EQ(seen, expected);
  }
  _putenv_s("MORVEL_CONSOLE_OUT", "");
}

// A batch file that hands its arguments on to the recording program, as an
// editor's wrapper script does with %*.
class BatchEditorTest : public ::testing::Test {
 protected:
  std::string WriteBatch(const std::string& name) const {
    char printArgv[MAX_PATH] = {};
    ::GetFullPathNameA(MORVEL_PRINT_ARGV, MAX_PATH, printArgv, nullptr);
    tree_.File(name, std::string("@echo off\r\n\"") + printArgv + "\" %*\r\n");
    return tree_.Path(name);
  }

  TempTree tree_;
};

// Regression: cmd.exe read "&", "|", "<", ">", "^" and "!" in a batch file's
// arguments as its own syntax: a file named "x&winver" ran winver and the batch
// file received "...\\x". Each argument arrives whole, and nothing else runs.
TEST_F(BatchEditorTest, EveryArgumentArrivesWholeAndNoneIsACommand) {
  const std::string marker = tree_.Path("injected");
  // Unquoted, cmd.exe takes ";" as a blank: the second would run mkdir.
  const std::vector<std::string> args = {"C:\\My Files\\x&mkdir " + marker,
                                         "x&mkdir;" + marker,
                                         "a|b",
                                         "a<b",
                                         "a>b",
                                         "a^b^^",
                                         "a!b!",
                                         "two  spaces",
                                         "(parens) @at ;semi ,comma =eq",
                                         "+12",
                                         "C:\\dir with space\\",
                                         "",
                                         "\t tab"};
  for (const char* name : {"one.cmd", "TWO.BAT", "Three.Cmd"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ArgumentsSeenBy(args, WriteBatch(name)), args);
  }
  EXPECT_EQ(::GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "a command ran";
}

// What cmd.exe cannot carry inside quotes is refused: the start fails as any
// failed start does, and nothing runs.
TEST_F(BatchEditorTest, ArgumentsCmdCannotCarryAreRefused) {
  const std::string batch = WriteBatch("rec.cmd");
  const std::string out = tree_.Path("argv.txt");
  _putenv_s("MORVEL_ARGV_OUT", out.c_str());
  for (const std::string arg : {"100%", "%PATH%", "say \"hi\"", "line\nbreak", "cr\rreturn"}) {
    SCOPED_TRACE(arg);
    platform::StartResult result = platform::LaunchDetached(batch, {"+1", arg});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.whyNot, "a batch file cannot take %, \" or a line break");
  }
  // A batch file whose own path holds a "%" is refused the same way.
  EXPECT_FALSE(platform::LaunchDetached(WriteBatch("100%.cmd"), {"a.txt"}));
  EXPECT_EQ(::GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << "something started";
}

}  // namespace
