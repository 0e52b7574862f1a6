/*
 * Checks the documents' examples against the program. One test parses every document and fails on
 * each reported problem, on a shell or script name used twice, on a dump that names no run and on
 * a run that no dump shows. Another runs each shell and script example over a StandInTree and
 * looks for each dump excerpt in the matching dump of the run. The rest check the parser and
 * ShowsExcerpt on made-up input, and the tree's path length and its swaps.
 */
#include "tests/docs/doc_examples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "tests/support/script_runner.h"

namespace docs_testing {
namespace {

using testing_support::RunScript;
using testing_support::ScriptOptions;
using testing_support::ScriptRun;
using testing_support::TempDir;

// Each line ends in a newline; it is used for failure messages and to rejoin dumps.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// Runs a shell or script example over the stand-in tree, with settings and a
// home of its own, so that it starts as it would for a new user.
ScriptRun RunExample(const Example& example, const StandInTree& tree, const TempDir& scratch) {
  ScriptOptions options;
  options.configHome = scratch.MakeDir("config");
  if (example.kind == "script")
    return RunScript(tree.Into(example.Text()), options);
  // The command line as a reader types it: `morvel` found on PATH, and the
  // choice of interface and settings left to what the command itself says.
  std::string programFolder = std::filesystem::path(MORVEL_BINARY).parent_path().string();
  const char* path = std::getenv("PATH");
  options.binary = "/bin/sh";
  options.workingDirectory = scratch.Path();
  options.environment = {
      {"PATH", programFolder + ":" + (path ? path : "/usr/bin:/bin")},
      {"HOME", scratch.MakeDir("home")},
      {"TMPDIR", scratch.MakeDir("tmp")},
      {"MORVEL_UI", "\x01unset"},
      {"XDG_CONFIG_HOME", "\x01unset"},
  };
  return RunScript("", options, {"-c", tree.Into(example.Text())});
}

// The dumps of a run, each with its closing "end" and /usr/include in place
// of the stand-in tree.
std::vector<std::vector<std::string>> DumpsOf(const ScriptRun& run, const StandInTree& tree) {
  std::vector<std::vector<std::string>> dumps;
  for (const std::vector<std::string>& dump : run.Dumps()) {
    dumps.push_back(SplitLines(tree.OutOf(Joined(dump))));
    dumps.back().push_back("end");
  }
  return dumps;
}

// `runs` maps each shell or script name to where it is written; emplace refuses a second one, and
// the message then names both places.
TEST(DocExamplesTest, EveryExampleIsMarkedAndEveryRunIsCompared) {
  std::map<std::string, std::string> runs;  // name -> where
  std::vector<Example> excerpts;
  for (const std::string& document : Documents()) {
    ParsedDocument parsed = ParseDocument(document, ReadDocument(document));
    for (const std::string& problem : parsed.problems)
      ADD_FAILURE() << problem;
    for (const Example& example : parsed.examples) {
      if (example.kind == "shell" || example.kind == "script") {
        auto [earlier, added] = runs.emplace(example.name, example.Where());
        EXPECT_TRUE(added) << example.Where() << ": the name " << example.name << " is taken at "
                           << earlier->second;
      } else if (example.kind == "dump") {
        excerpts.push_back(example);
      }
    }
  }
  // With no runs, the checks below would prove nothing, so the test stops here.
  ASSERT_FALSE(runs.empty()) << "the docs show no example a script can run";
  std::set<std::string> compared;
  for (const Example& excerpt : excerpts) {
    EXPECT_TRUE(runs.count(excerpt.name))
        << excerpt.Where() << ": no shell or script example is named " << excerpt.name;
    compared.insert(excerpt.name);
  }
  for (const auto& [name, where] : runs) {
    EXPECT_TRUE(compared.count(name))
        << where << ": the example " << name << " runs, but no dump shows what it gives";
  }
}

// The tree is shared, but each example gets its own scratch folder, so no run sees another's
// settings. A dump number beyond the run's dumps fails through ASSERT_LE, which ends the whole
// test, and the later examples go unchecked.
TEST(DocExamplesTest, ShellAndScriptExamplesGiveTheDumpsTheDocsShow) {
  StandInTree tree;
  std::vector<Example> examples = AllExamples();
  for (const Example& example : examples) {
    if (example.kind != "shell" && example.kind != "script")
      continue;
    SCOPED_TRACE(example.Where() + ", example " + example.name);
    TempDir scratch;
    ScriptRun run = RunExample(example, tree, scratch);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::vector<std::string>> dumps = DumpsOf(run, tree);
    for (const Example& excerpt : examples) {
      if (excerpt.kind != "dump" || excerpt.name != example.name)
        continue;
      SCOPED_TRACE(excerpt.Where() + ", dump " + std::to_string(excerpt.dumpNumber));
      ASSERT_LE(static_cast<std::size_t>(excerpt.dumpNumber), dumps.size()) << run.out;
      // Dump numbers count from 1.
      EXPECT_TRUE(ShowsExcerpt(dumps[excerpt.dumpNumber - 1], excerpt.lines))
          << "the docs show:\n"
          << excerpt.Text() << "the program wrote:\n"
          << Joined(dumps[excerpt.dumpNumber - 1]);
    }
  }
}

// The reading of the documents, on small made-up ones: a test over the real
// docs only means something if a missing marker or a wrong line is caught.
TEST(DocExamplesTest, ReadsMarkedBlocksAndFlagsUnmarkedOnes) {
  // The numbers of examples and problems that ParseDocument must find in `text`.
  struct Case {
    const char* name;
    const char* document;
    const char* text;
    std::size_t examples;
    std::size_t problems;
  };
  // "unknown kind" gives two problems, its marker and then the unmarked "run" block. "dump format"
  // is no example, because "window ID" does not start with "window 1" and its four words are too
  // many for the window command. In "unknown roff escape" the example is still kept beside its one
  // problem.
  const Case cases[] = {
      {"marked script", "a.md", "<!-- example script s -->\n```\ntype 1001 *.h\nrun\n```\n", 1, 0},
      {"unmarked script", "a.md", "```\ntype 1001 *.h\nclick 1004\nrun\n```\n", 0, 1},
      {"unmarked command line", "a.md", "```sh\necho run | MORVEL_UI=script morvel\n```\n", 0, 1},
      {"unmarked dump", "a.md", "```\nwindow 131 \"Files\" shown\nend\n```\n", 0, 1},
      {"unmarked screen", "a.md", "```\n\u250c\u2500 Morvel\n```\n", 0, 1},
      {"dump format", "a.md", "```\nwindow ID \"CAPTION\" shown|hidden\n```\n", 0, 0},
      {"prose in a block", "a.md", "```\nrun the tests, then type make\n```\n", 0, 0},
      {"marker without block", "a.md", "<!-- example script s -->\ntext\n", 0, 1},
      // The marker is wrong, and so the script after it goes untested.
      {"unknown kind", "a.md", "<!-- example movie s -->\n```\nrun\n```\n", 0, 2},
      {"dump without number", "a.md", "<!-- example dump s -->\n```\nend\n```\n", 0, 1},
      {"man page example", "a.1.in",
       ".\\\" example shell m\n.RS\n.nf\nprintf \\(aq%s\\en\\(aq run |\n.fi\n", 1, 0},
      {"unmarked man page example", "a.1.in", ".nf\nMORVEL_UI=script morvel\n.fi\n", 0, 1},
      {"unknown roff escape", "a.1.in", ".\\\" example shell m\n.nf\n\\fBrun\\fR\n.fi\n", 1, 1},
  };
  for (const Case& c : cases) {
    ParsedDocument parsed = ParseDocument(c.document, c.text);
    EXPECT_EQ(parsed.examples.size(), c.examples) << c.name;
    EXPECT_EQ(parsed.problems.size(), c.problems) << c.name;
  }
  // cases[10] is the man page example: .RS may stand between marker and block, and the escapes are
  // decoded.
  ParsedDocument man = ParseDocument("a.1.in", cases[10].text);
  ASSERT_EQ(man.examples.size(), 1u);
  EXPECT_EQ(man.examples[0].lines, std::vector<std::string>{"printf '%s\\n' run |"});
  // The example's line is the marker's line, not the block's.
  EXPECT_EQ(man.examples[0].line, 1);
}

// The excerpt with two "window 131" lines fails because the dump holds only one, and "  ..."
// before a missing line still fails.
TEST(DocExamplesTest, ExcerptsMatchLinesInOrderWithGaps) {
  const std::vector<std::string> dump = {"window 131", "  list",     "    \"a\"",
                                         "    \"b\"",  "  button 4", "end"};
  struct Case {
    std::vector<std::string> excerpt;
    bool shown;
  };
  const Case cases[] = {
      {{"  list", "    \"a\"", "    \"b\""}, true},
      {{"window 131", "  ...", "  button 4", "end"}, true},
      {{"window 131", "...", "window 131"}, false},
      {{"  list", "    \"b\""}, false},  // lines that follow each other, unless a gap says not
      {{"  list", "  ...", "    \"b\""}, true},
      {{"  ...", "    \"c\""}, false},
      {{"    \"b\"", "    \"a\""}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowsExcerpt(dump, c.excerpt), c.shown) << Joined(c.excerpt);
}

TEST(DocExamplesTest, StandInTreeTakesTheExampleFoldersPlace) {
  StandInTree tree;
  EXPECT_EQ(tree.Path().size(), std::string(kExampleFolder).size());
  EXPECT_TRUE(std::filesystem::is_regular_file(tree.Path() + "/stdlib.h"));
  std::string text = "+ /usr/include/stdlib.h and /usr/include";
  EXPECT_EQ(tree.Into(text), "+ " + tree.Path() + "/stdlib.h and " + tree.Path());
  EXPECT_EQ(tree.OutOf(tree.Into(text)), text);
}

}  // namespace
}  // namespace docs_testing
