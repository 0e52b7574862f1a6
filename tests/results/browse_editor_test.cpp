// Edit File and Browse through scripted sessions: the editor is a small
// script that records how it was started.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/results/browse_session.h"

namespace {

using namespace browse_testing;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest()
      : record(tools / "record"),
        editor(RecorderAt("recorder")),
        passThroughTerminal(
            tools.Write("terminal/pass-through",
                        "#!/bin/sh\n[ \"$1\" = -e ] || exit 64\nshift\nexec \"$@\"\n")) {
    chmod(passThroughTerminal.c_str(), 0755);
  }

  // A terminal emulator that runs the editor it is given in place, so that a
  // terminal editor's arguments are recorded as any other's.
  testing_support::ScriptOptions WithTerminal() const {
    testing_support::ScriptOptions options;
    options.environment["TERMINAL"] = passThroughTerminal;
    return options;
  }

  // A recording editor at `relative` below the tools folder, so that it can
  // be named like a real editor. One printf per start: its argument count in
  // brackets, then each argument on a line of its own, appended in one write.
  std::string RecorderAt(const std::string& relative) const {
    std::string path = tools.Write(
        relative, "#!/bin/sh\nprintf '[%s]\\n' \"$#\" > \"" + record + ".$$\"\n" +
                      "printf '%s\\n' \"$@\" >> \"" + record + ".$$\"\n" + "cat \"" + record +
                      ".$$\" >> \"" + record + "\"\nrm -f \"" + record + ".$$\"\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  // The starts recorded so far, each its argument lines, once `count` have
  // arrived; fewer when they do not arrive within ten seconds.
  std::vector<std::vector<std::string>> WaitForStarts(std::size_t count) const {
    std::vector<std::vector<std::string>> starts;
    for (int attempt = 0; attempt < 500; ++attempt) {
      starts = Starts();
      if (starts.size() >= count)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return starts;
  }

  std::vector<std::vector<std::string>> Starts() const {
    std::vector<std::vector<std::string>> starts;
    std::ifstream in(record);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
        starts.emplace_back();
        int arguments = std::stoi(line.substr(1));
        for (int i = 0; i < arguments && std::getline(in, line); ++i)
          starts.back().push_back(line);
      }
    }
    return starts;
  }

  // The editor path a new session starts with, read back from the settings.
  std::string SavedEditor() const {
    ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.none", "") + "dump\n");
    return ButtonLine(run.LastDump(), kEditorPath);
  }

  BrowseSession session;
  TempDir tools;
  std::string record;
  std::string editor;
  std::string passThroughTerminal;
};

// Every kind of line names its file; the path stays one argument however many
// spaces it holds, and the list, the selection and the buttons stay as they were.
TEST_F(EditorTest, StartsTheEditorOnTheSelectedEntrysFileFromEveryKindOfLine) {
  std::string a = session.files.Write("with space/a  b.txt", NumberedLines(9, {4}));
  std::string c = session.files.Write("with space/c d.txt", "needle\n");
  std::string before = "select 1005 0\nclick 4\nselect 1005 1\nclick 1012\n";
  const struct {
    const char* kind;
    int index;
    std::string path;
  } lines[] = {
      {"expanded file line", 0, a}, {"before-context line", 1, a}, {"match line", 2, a},
      {"after-context line", 3, a}, {"collapsed file line", 4, c},
  };
  std::string script = SearchScript(session.files / "with space", "*.txt", "needle") + "run\n" +
                       before + "type 1008 " + editor + "\n";
  for (const auto& line : lines)
    script += "select 1005 " + std::to_string(line.index) + "\ndump\nclick 3\ndump\n";
  ScriptRun run = session.Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 2 * std::size(lines));
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(lines[i].kind);
    EXPECT_EQ(Results(dumps[2 * i + 1]), Results(dumps[2 * i]));
  }
  std::vector<std::vector<std::string>> expected;
  for (const auto& line : lines)
    expected.push_back({line.path});
  std::vector<std::vector<std::string>> starts = WaitForStarts(expected.size());
  // The editors run side by side, so their records may come in any order.
  std::sort(starts.begin(), starts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(starts, expected);
  EXPECT_EQ(SavedEditor(), "  edit 1008 " + Q(editor) + " enabled");
}

// Without a search string the line is the path itself; bytes a shell would
// read as syntax reach the editor untouched. The editor is found on PATH.
TEST_F(EditorTest, PlainPathLineIsThePathAndABareNameIsLookedUpOnPath) {
  std::string odd = session.files.Write("it's $HOME; `x` \"q\" & *.txt", "x\n");
  testing_support::ScriptOptions options;
  options.environment["PATH"] = tools.Path() + ":/usr/bin:/bin";
  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "") +
                                  "run\ntype 1008 recorder\nselect 1005 0\nclick 3\n",
                              options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(WaitForStarts(1), (std::vector<std::vector<std::string>>{{odd}}));
}

// Regression: a relative start directory named "+ y" or "- y" gave plain
// path lines that looked like file lines; the editor got the path cut by two
// characters and button 4 read "E&xpand". One beginning with five spaces
// looked like a content line and enabled Narrow and Widen.
TEST_F(EditorTest, PlainPathLinesAreWholePathsWhateverTheyBeginWith) {
  for (const std::string directory : {"+ y", "- y", "     a"}) {
    SCOPED_TRACE("'" + directory + "'");
    std::string relative = directory + "/a.txt";
    session.files.Write(relative, "x\n");
    std::remove(record.c_str());
    testing_support::ScriptOptions options;
    options.workingDirectory = session.files.Path();
    ScriptRun run = session.Run(SearchScript(directory, "*.txt", "") + "run\ntype 1008 " + editor +
                                    "\nselect 1005 0\ndump\nclick 3\n",
                                options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> dump = run.LastDump();
    EXPECT_EQ(ListItems(dump), std::vector<std::string>{Q(relative)});
    EXPECT_EQ(ButtonLine(dump, kExpand), "  button 4 \"&Contract\" disabled default");
    EXPECT_EQ(ButtonLine(dump, kNarrow), "  button 1011 \"&Narrow\" disabled");
    EXPECT_EQ(ButtonLine(dump, kWiden), "  button 1012 \"&Widen\" disabled");
    EXPECT_EQ(WaitForStarts(1), (std::vector<std::vector<std::string>>{{"./" + relative}}));
  }
}

// An editor known to take a line opens a content line's file at that line;
// its file line, and every line for an editor not in the table, open the
// file alone.
TEST_F(EditorTest, ContentLinesOpenAnEditorThatTakesALineAtThatLine) {
  std::string a = session.files.Write("a.txt", NumberedLines(9, {4}));
  std::string vim = RecorderAt("named/vim");
  std::string script = SearchScript(session.files.Path(), "*.txt", "needle") +
                       "run\nselect 1005 0\nclick 4\nselect 1005 1\nclick 1012\ntype 1008 " + vim +
                       "\n";
  for (int index : {0, 1, 2, 3})
    script += "select 1005 " + std::to_string(index) + "\ndump\nclick 3\ndump\n";
  script += "type 1008 " + editor + "\nselect 1005 2\nclick 3\n";
  ScriptRun run = session.Run(script, WithTerminal());
  ASSERT_EQ(run.exitCode, 0) << run.err;

  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 8u);
  EXPECT_EQ(ListItems(dumps[0]),
            (std::vector<std::string>{Q("- " + a), Q("     ; 3 line 3"),
                                      Q("     . 4 line 4 needle"), Q("     : 5 line 5")}));
  for (std::size_t i = 0; i < dumps.size(); i += 2)
    EXPECT_EQ(Results(dumps[i + 1]), Results(dumps[i])) << "Edit File changed the dialog";
  std::vector<std::vector<std::string>> expected = {{a}, {"+3", a}, {"+4", a}, {"+5", a}, {a}};
  std::vector<std::vector<std::string>> starts = WaitForStarts(expected.size());
  std::sort(starts.begin(), starts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(starts, expected);
}

// Regression: the "./" that keeps a relative path from being read as an option
// or a command belongs to the path alone, not to the line arguments; start
// directories "-x" and "+!touch RAN;" reach every editor as "./" + path.
TEST_F(EditorTest, RelativePathsGoWithDotSlashAndTheLineArgumentsAsThemselves) {
  std::string vim = RecorderAt("named/vim");
  std::string code = RecorderAt("named/code");
  for (const std::string directory : {"-x", "+!touch RAN;"}) {
    SCOPED_TRACE("'" + directory + "'");
    std::string relative = "./" + directory + "/a.c";
    session.files.Write(directory + "/a.c", "x\nneedle\n");
    std::remove(record.c_str());
    testing_support::ScriptOptions options = WithTerminal();
    options.workingDirectory = session.files.Path();
    ScriptRun run = session.Run(SearchScript(directory, "*.c", "needle") +
                                    "run\nselect 1005 0\nclick 4\nselect 1005 1\n" + "type 1008 " +
                                    vim + "\nclick 3\n" + "type 1008 " + code + "\nclick 3\n" +
                                    "type 1008 " + editor + "\nclick 3\nselect 1005 0\nclick 3\n",
                                options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::vector<std::string>> expected = {
        {"+2", relative}, {"-g", relative + ":2"}, {relative}, {relative}};
    std::vector<std::vector<std::string>> starts = WaitForStarts(expected.size());
    std::sort(starts.begin(), starts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(starts, expected);
  }
}

// Regression: an editor that could not be started left no trace, so the
// press read as success. The status line names it, nothing else changes, and
// the path is saved as before; the user's next action clears the line.
TEST_F(EditorTest, FailedStartIsNamedInTheStatusLineAndTheEditorIsSavedAnyway) {
  session.files.Write("a.txt", "needle\n");
  std::string plain = tools.Write("plain file", "text\n");
  const struct {
    std::string typed;
    std::string why;
  } cases[] = {
      {tools / "no such editor", "not found"},
      {"no-such-editor-anywhere", "not found"},
      {plain, "not executable"},
      {tools.Path(), "is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptRun run =
        session.Run(SearchScript(session.files.Path(), "*.txt", "needle") + "run\ntype 1008 " +
                    c.typed + "\nselect 1005 0\ndump\nclick 3\ndump\nselect 1005 0\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    std::vector<std::string> noted = Results(dumps[1]);
    std::string status =
        "  static 1014 " + Q("Cannot start editor: " + c.typed + ": " + c.why) + " enabled";
    EXPECT_EQ(testing_support::ControlLine(noted, kStatus), status);
    // Apart from that line, no message box and no change.
    std::vector<std::string> before = Results(dumps[0]);
    std::replace(noted.begin(), noted.end(), status, testing_support::ControlLine(before, kStatus));
    EXPECT_EQ(noted, before);
    EXPECT_EQ(dumps[1].size(), dumps[0].size()) << "another window opened";
    EXPECT_EQ(Results(dumps[2]), before) << "the next action clears the line";
    EXPECT_EQ(SavedEditor(), "  edit 1008 " + Q(c.typed) + " enabled");
  }
}

// While the search runs, the note keeps the status line that the search
// would overwrite at its next tick; the search goes on finding files, and the
// user's next action gives the line back to it.
TEST_F(EditorTest, AFailureNoteHoldsTheStatusLineWhileTheSearchGoesOn) {
  std::vector<std::string> files;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
    files.push_back(session.files.Write(name, "needle\n"));
  std::string missing = tools / "missing";
  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") +
                              "advance 20\ntype 1008 " + missing +
                              "\nselect 1005 0\nclick 3\nadvance 40\ndump\n"
                              "type 1008 " +
                              missing +
                              "x\ndump\nadvance 20\ndump\n"
                              "click 3\nrun\ndump\nselect 1005 0\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 5u);
  auto note = [](const std::string& named) {
    return "  static 1014 " + Q("Cannot start editor: " + named + ": not found") + " enabled";
  };
  EXPECT_EQ(ButtonLine(dumps[0], kStatus), note(missing));
  EXPECT_EQ(ListItems(dumps[0]).size(), 3u) << "files found while the note showed";
  EXPECT_EQ(ButtonLine(dumps[1], kStatus), "  static 1014 \"\" enabled");
  std::vector<std::string> shown;
  for (const std::string& file : files)
    shown.push_back("  static 1014 " + Q(file) + " enabled");
  EXPECT_NE(std::find(shown.begin(), shown.end(), ButtonLine(dumps[2], kStatus)), shown.end())
      << "the search shows its paths again: " << ButtonLine(dumps[2], kStatus);
  // A note left when the search ends stays until the next action too.
  EXPECT_EQ(ButtonLine(dumps[3], kStatus), note(missing + "x"));
  EXPECT_EQ(ButtonLine(dumps[3], 1013), "  button 1013 \"&STOP\" enabled destroyed");
  EXPECT_EQ(ListItems(dumps[3]).size(), 4u);
  EXPECT_EQ(ButtonLine(dumps[4], kStatus), "  static 1014 \"\" enabled");
}

// A terminal editor started detached would have no terminal and end at once:
// it starts inside the terminal emulator instead, at the line as before.
TEST_F(EditorTest, ATerminalEditorStartsInsideTheTerminalEmulator) {
  std::string a = session.files.Write("a.txt", NumberedLines(5, {2}));
  std::string vim = RecorderAt("named/vim");
  std::string emulator = RecorderAt("emulators/x-terminal-emulator");
  testing_support::ScriptOptions options;
  options.environment["PATH"] = tools / "emulators" + ":/usr/bin:/bin";
  std::string script = SearchScript(session.files.Path(), "*.txt", "needle") +
                       "run\nselect 1005 0\nclick 4\nselect 1005 1\ntype 1008 " + vim +
                       "\nclick 3\ntype 1008 " + editor + "\nclick 3\ndump\n";
  ScriptRun run = session.Run(script, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::vector<std::string>> expected = {{"-e", vim, "+2", a}, {a}};
  std::vector<std::vector<std::string>> starts = WaitForStarts(expected.size());
  std::sort(starts.begin(), starts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(starts, expected);
  EXPECT_EQ(ButtonLine(run.LastDump(), kStatus), "  static 1014 \"\" enabled");

  // $TERMINAL, where set, is the emulator.
  std::remove(record.c_str());
  options.environment["TERMINAL"] = RecorderAt("emulators/my-terminal");
  run = session.Run(script, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  starts = WaitForStarts(expected.size());
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, expected);
}

TEST_F(EditorTest, ATerminalEditorWithoutATerminalEmulatorIsNamedInTheStatusLine) {
  session.files.Write("a.txt", "needle\n");
  std::string vim = RecorderAt("named/vim");
  testing_support::ScriptOptions options;
  options.environment["PATH"] = tools / "named";
  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") +
                                  "run\ntype 1008 vim\nselect 1005 0\nclick 3\ndump\n",
                              options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(
      ButtonLine(run.LastDump(), kStatus),
      "  static 1014 " +
          Q("Cannot start editor: vim: needs a terminal, and x-terminal-emulator: not found") +
          " enabled");
  EXPECT_TRUE(Starts().empty()) << "the editor ran without a terminal";
}

// Typing a path enables Edit File before any line is selected.
TEST_F(EditorTest, EditFileWithNothingSelectedStartsAndSavesNothing) {
  std::string a = session.files.Write("a.txt", "needle\n");
  std::string saved = SavedEditor();
  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") +
                              "run\ntype 1008 " + editor + "\nclick 3\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(SavedEditor(), saved);

  // The same session with a line selected does start it, exactly once.
  run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") + "run\ntype 1008 " +
                    editor + "\nclick 3\nselect 1005 0\nclick 3\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(WaitForStarts(1), (std::vector<std::vector<std::string>>{{a}}));
}

// The chosen program goes into the field only; Edit File's state and the
// settings wait for the user's next action. The search goes on meanwhile.
TEST_F(EditorTest, BrowseFillsTheFieldOnOkAndKeepsItOnCancel) {
  session.files.Write("a.txt", "needle\n");
  session.files.Write("b.txt", "needle\n");
  std::string saved = SavedEditor();
  ScriptRun run = session.Run(SearchScript(session.files.Path(), "*.txt", "needle") +
                              "click 1009\nadvance 1000\nfile " + editor +
                              "\ndump\n"
                              "type 1008 /old/editor\nclick 1009\nfile-cancel\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto dumps = run.Dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(ButtonLine(dumps[0], kEditorPath), "  edit 1008 " + Q(editor) + " enabled");
  EXPECT_NE(ButtonLine(dumps[0], kEditFile).find(" disabled"), std::string::npos);
  EXPECT_EQ(ListItems(dumps[0]).size(), 2u) << "files found while the dialog was open";
  EXPECT_EQ(ButtonLine(dumps[1], kEditorPath), "  edit 1008 \"/old/editor\" enabled");
  EXPECT_EQ(SavedEditor(), saved);
}

}  // namespace
