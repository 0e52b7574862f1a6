#include "results/editor_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Each family with a content line, named by a full path, a bare name, with
// ".exe" and in other case; every other editor and every file line gets the
// path alone.
TEST(EditorArgumentsTest, EditorsThatTakeALineGetItInTheirOwnForm) {
  const struct {
    const char* editor;
    std::int64_t line;
    Arguments expected;
  } cases[] = {
      {"/usr/bin/vi", 12, {"+12", "./rel/a.c"}},
      {"vim", 12, {"+12", "./rel/a.c"}},
      {"/opt/nvim/bin/nvim", 1, {"+1", "./rel/a.c"}},
      {"view", 12, {"+12", "./rel/a.c"}},
      {"/bin/nano", 12, {"+12", "./rel/a.c"}},
      {"emacs", 12, {"+12", "./rel/a.c"}},
      {"kak", 12, {"+12", "./rel/a.c"}},
      {"gedit", 12, {"+12", "./rel/a.c"}},
      {"/usr/bin/kate", 12, {"--line", "12", "./rel/a.c"}},
      {"code", 12, {"-g", "./rel/a.c:12"}},
      {"codium", 2147483647, {"-g", "./rel/a.c:2147483647"}},
      // Past what an int holds: a file of a few gigabytes has such lines.
      {"vim", 2147483649, {"+2147483649", "./rel/a.c"}},
      {"kate", 4294967297, {"--line", "4294967297", "./rel/a.c"}},
      {"/usr/bin/code-oss", 12, {"-g", "./rel/a.c:12"}},
      {"subl", 12, {"./rel/a.c:12"}},
      {"C:\\Program Files\\Notepad++\\notepad++.exe", 12, {"-n12", "./rel/a.c"}},
      {"C:\\Vim\\VIM.EXE", 12, {"+12", "./rel/a.c"}},
      {"/usr/bin/Vim.Exe", 12, {"+12", "./rel/a.c"}},
      {"CODE", 12, {"-g", "./rel/a.c:12"}},
      // Known only by the whole last component.
      {"/usr/bin/vim.tiny", 12, {"./rel/a.c"}},
      {"/usr/bin/gvim", 12, {"./rel/a.c"}},
      {"/opt/vim/editor", 12, {"./rel/a.c"}},
      {"vim/", 12, {"./rel/a.c"}},
      {".exe", 12, {"./rel/a.c"}},
      {"xdg-open", 12, {"./rel/a.c"}},
      {"C:\\WINDOWS\\NOTEPAD.EXE", 12, {"./rel/a.c"}},
      {"", 12, {"./rel/a.c"}},
      // A file line has no line number.
      {"vim", 0, {"./rel/a.c"}},
      {"kate", 0, {"./rel/a.c"}},
      {"code", 0, {"./rel/a.c"}},
      {"subl", 0, {"./rel/a.c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditorArguments(c.editor, "./rel/a.c", c.line), c.expected)
        << "'" << c.editor << "' line " << c.line;
  }
}

// The path is handed on whole whatever it holds, in every form.
TEST(EditorArgumentsTest, ThePathStaysOneArgumentWhateverItHolds) {
  const std::string path = "/a b/+!touch RAN;/-x:3.c";
  EXPECT_EQ(EditorArguments("vim", path, 4), (Arguments{"+4", path}));
  EXPECT_EQ(EditorArguments("kate", path, 4), (Arguments{"--line", "4", path}));
  EXPECT_EQ(EditorArguments("code", path, 4), (Arguments{"-g", path + ":4"}));
  EXPECT_EQ(EditorArguments("subl", path, 4), (Arguments{path + ":4"}));
  EXPECT_EQ(EditorArguments("notepad++", path, 4), (Arguments{"-n4", path}));
  EXPECT_EQ(EditorArguments("recorder", path, 4), (Arguments{path}));
}

// Editors that draw on a terminal, known by name as above; graphical builds
// and every other program are not.
TEST(EditorArgumentsTest, TerminalEditorsAreKnownByName) {
  const std::pair<const char*, bool> cases[] = {
      {"/usr/bin/vi", true},
      {"vim", true},
      {"/opt/bin/nvim", true},
      {"view", true},
      {"/bin/nano", true},
      {"kak", true},
      {"/usr/bin/emacs", true},
      {"C:\\Vim\\VIM.EXE", true},
      {"NANO", true},
      {"/usr/bin/gvim", false},
      {"/usr/bin/emacs-gtk", false},
      {"/usr/bin/vim.tiny", false},
      {"gedit", false},
      {"code", false},
      {"xdg-open", false},
      {"vim/", false},
      {"", false},
  };
  for (const auto& [editor, needsTerminal] : cases)
    EXPECT_EQ(EditorNeedsTerminal(editor), needsTerminal) << "'" << editor << "'";
}

}  // namespace
