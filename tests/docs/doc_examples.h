#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

// The examples of the README, the guides and the man page, read from the
// documents themselves so that a test can run each one as it is printed.
//
// An example is a block that a marker line names, right before it:
//
//   Markdown:  <!-- example KIND NAME [N] -->   then a fenced block
//   man page:  .\" example KIND NAME [N]        then a .nf ... .fi block
//
// KIND says what the block is:
//   shell     a command line, run by sh with the built program first on PATH
//   script    script-driver commands, run with a settings folder of their own
//   dump      what dump N (from 1) of the shell or script example NAME shows:
//             lines that follow each other in it, where a line "..." stands
//             for any run of lines
//   terminal  the terminal's screen after the steps the test names NAME
//
// Examples are written over /usr/include. The test builds a small tree of the
// same shape instead (StandInTree), so that what they show is exact here.
namespace docs_testing {

struct Example {
  std::string document;  // as named in Documents()
  int line = 0;          // of the marker, from 1
  std::string kind;
  std::string name;
  int dumpNumber = 0;  // for kind "dump"
  std::vector<std::string> lines;
  // "document:line", for messages.
  std::string Where() const;
  std::string Text() const;
};

// The documents read for examples (and for blocks that should be one),
// relative to the source tree.
const std::vector<std::string>& Documents();
std::string ReadDocument(const std::string& document);

struct ParsedDocument {
  std::vector<Example> examples;
  // Markers that name no block or an unknown kind, blocks that look like an
  // example but carry no marker, and man-page escapes that cannot be read.
  std::vector<std::string> problems;
};
ParsedDocument ParseDocument(const std::string& document, const std::string& text);
std::vector<Example> AllExamples();

// Whether `excerpt` shows up in `lines`: its lines one after another, where a
// line holding only "..." stands for any run of lines, none included.
bool ShowsExcerpt(const std::vector<std::string>& lines, const std::vector<std::string>& excerpt);

// The folder the examples search.
constexpr const char* kExampleFolder = "/usr/include";

// A small tree with the shape that the examples show of /usr/include, in a
// fresh folder under /tmp whose path is exactly as long, so that a terminal
// screen keeps its columns when one path is put for the other. Removed when
// the object dies.
class StandInTree {
 public:
  StandInTree();

  const std::string& Path() const { return folder_.Path(); }
  // Every /usr/include in `text` put as Path(), and back.
  std::string Into(const std::string& text) const;
  std::string OutOf(const std::string& text) const;

 private:
  // "/tmp/m" and six letters: as long as /usr/include.
  testing_support::TempDir folder_{"m"};
};

std::vector<std::string> SplitLines(const std::string& text);

}  // namespace docs_testing
