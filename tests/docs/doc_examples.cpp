/*
 * Reads the examples out of the README, the guides and the man page. Each document is split into
 * lines and parsed with the Markdown or the man-page Syntax, chosen by its name's ending. A marker
 * line that reads well becomes a pending Example, and the next block gives it its lines. Markers,
 * blocks and escapes that fit no example become problems. ShowsExcerpt matches a dump excerpt
 * against a run's output, with "..." gaps, and StandInTree writes a small header tree into a fresh
 * folder and swaps its path with /usr/include in text, both ways.
 */
#include "tests/docs/doc_examples.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace docs_testing {

namespace {

// A text shorter than `start` compares unequal, since compare clips the range at the text's end;
// an empty `start` matches every text.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The size check comes first so that the subtraction cannot wrap; an empty `end` matches every
// text, which the man page's empty marker end relies on.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits on runs of whitespace, so leading, trailing or doubled blanks give no empty words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;)
    words.push_back(word);
  return words;
}

// Reads the words after a marker into an example; false when they do not make one.
bool ReadMarker(const std::string& words, Example& example) {
  std::vector<std::string> parts = Words(words);
  if (parts.size() < 2)
    return false;
  example.kind = parts[0];
  example.name = parts[1];
  if (example.kind == "dump") {
    if (parts.size() != 3)
      return false;
    example.dumpNumber = std::atoi(parts[2].c_str());
    return example.dumpNumber > 0;
  }
  return parts.size() == 2 &&
         (example.kind == "shell" || example.kind == "script" || example.kind == "terminal");
}

// The arguments each script command takes, as the script driver reads them: a
// block made only of such lines is a script, whatever else it might be.
bool IsScriptCommand(const std::string& line) {
  // The least and most word counts, the command word included: "click 1004" is two words and fits
  // {2, 2}, and "type 1001 *.h" is three and fits {2, 99}.
  static const std::map<std::string, std::pair<std::size_t, std::size_t>> kArity = {
      {"type", {2, 99}}, {"click", {2, 2}},       {"select", {3, 3}},  {"dblclick", {3, 3}},
      {"key", {2, 2}},   {"window", {2, 2}},      {"advance", {2, 2}}, {"run", {1, 1}},
      {"file", {2, 99}}, {"file-cancel", {1, 1}}, {"dump", {1, 1}},
  };
  std::vector<std::string> words = Words(line);
  if (words.empty())
    return false;
  // A line whose first word is no command is not a script line.
  auto arity = kArity.find(words[0]);
  return arity != kArity.end() && words.size() >= arity->second.first &&
         words.size() <= arity->second.second;
}

// A block that a reader could run or compare with the program: a command line
// that drives it, a script, a window of a dump (a real id, not the format's
// "ID") or a terminal screen.
bool LooksLikeExample(const std::vector<std::string>& lines) {
  // Any one telling line makes the block an example at once: "window 1" matches ids such as
  // "window 131" but not "window ID". Otherwise blank and "#" lines are skipped, and the block
  // counts only with at least one script line and no other line. "run the tests, then type make"
  // is six words, too many for "run", so it counts as other text.
  bool script = false;
  bool other = false;
  for (const std::string& line : lines) {
    if (line.find("MORVEL_UI=script") != std::string::npos || StartsWith(line, "window 1") ||
        StartsWith(line, "window message ") || line.find("\u250c") != std::string::npos) {
      return true;
    }
    if (line.empty() || StartsWith(line, "#"))
      continue;
    (IsScriptCommand(line) ? script : other) = true;
  }
  return script && !other;
}

// The man page's escapes that its examples use; any other one is a problem to
// report rather than a text to compare.
bool DecodeRoff(const std::string& line, std::string& decoded) {
  // Escapes are tried in table order at each backslash. For example `printf \(aq%s\en\(aq` decodes
  // to `printf '%s\n'`. A backslash that starts none of them, a trailing one included, ends the
  // decoding with false.
  static const std::pair<const char*, const char*> kEscapes[] = {
      {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\e", "\\"}, {"\\-", "-"}, {"\\&", ""}};
  decoded.clear();
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '\\') {
      decoded += line[i++];
      continue;
    }
    bool known = false;
    for (const auto& [escape, text] : kEscapes) {
      if (line.compare(i, std::char_traits<char>::length(escape), escape) == 0) {
        decoded += text;
        i += std::char_traits<char>::length(escape);
        known = true;
        break;
      }
    }
    if (!known)
      return false;
  }
  return true;
}

// How a kind of document writes its markers and its blocks.
struct Syntax {
  // The text before and after a marker's words, stripped before ReadMarker reads them.
  const char* markerStart;
  const char* markerEnd;
  // Tests for a block's opening and closing line.
  bool (*opens)(const std::string& line);
  bool (*closes)(const std::string& line);
  // Markdown: the fence is on the line right after the marker; a man page
  // has .RS or .PP between them.
  bool blockRightAfterMarker;
  // Whether each block line goes through DecodeRoff.
  bool roff;
};

bool IsFence(const std::string& line) {
  return StartsWith(line, "```");
}

// One test serves as both opener and closer, so a fence with an info string such as ```sh opens a
// block.
const Syntax kMarkdown = {"<!-- example ", " -->", IsFence, IsFence, true, false};
const Syntax kManPage = {".\\\" example ",
                         "",
                         [](const std::string& line) { return line == ".nf"; },
                         [](const std::string& line) { return line == ".fi"; },
                         false,
                         true};

// A good marker waits in `pending` until the next block opens, and that block becomes its lines.
// In Markdown the fence must be the very next line, or the marker is a problem. A block opened
// with nothing pending is only reported when it looks like an example. A block that never closes
// runs to the document's end.
void Parse(const Syntax& syntax, const std::string& document, const std::vector<std::string>& lines,
           ParsedDocument& parsed) {
  std::optional<Example> pending;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Line numbers in messages count from 1.
    std::string where = document + ":" + std::to_string(i + 1);
    if (StartsWith(line, syntax.markerStart)) {
      Example example;
      example.document = document;
      example.line = static_cast<int>(i + 1);
      // For example "<!-- example dump s 2 -->" leaves "dump s 2 -->", and stripping " -->" leaves
      // "dump s 2".
      std::string words = line.substr(std::char_traits<char>::length(syntax.markerStart));
      if (!EndsWith(words, syntax.markerEnd) ||
          !ReadMarker(
              words.substr(0, words.size() - std::char_traits<char>::length(syntax.markerEnd)),
              example)) {
        parsed.problems.push_back(where + ": a marker that names no example: " + line);
      } else if (syntax.blockRightAfterMarker &&
                 (i + 1 >= lines.size() || !syntax.opens(lines[i + 1]))) {
        parsed.problems.push_back(where + ": a marker not followed by its block");
      } else {
        pending = example;
      }
      continue;
    }
    if (!syntax.opens(line))
      continue;
    std::vector<std::string> block;
    std::size_t end = i + 1;
    // Collects the lines between the opener and the closer, neither included.
    for (; end < lines.size() && !syntax.closes(lines[end]); ++end) {
      std::string decoded = lines[end];
      if (syntax.roff && !DecodeRoff(lines[end], decoded)) {
        parsed.problems.push_back(document + ":" + std::to_string(end + 1) +
                                  ": an escape the test does not read: " + lines[end]);
      }
      block.push_back(decoded);
    }
    // The block goes to the waiting marker even when it is empty.
    if (pending) {
      pending->lines = block;
      parsed.examples.push_back(*pending);
      pending.reset();
    } else if (LooksLikeExample(block)) {
      parsed.problems.push_back(where + ": an example that no marker names, so no test runs it");
    }
    // Together with the loop's ++i, this moves past the closing line.
    i = end;
  }
  // A marker still waiting at the end had no block after it.
  if (pending)
    parsed.problems.push_back(pending->Where() + ": a marker not followed by its block");
}

// A file of `count` lines, empty but for those given.
std::string FileWithLines(int count, const std::map<int, std::string>& lines) {
  std::string text;
  for (int number = 1; number <= count; ++number) {
    auto line = lines.find(number);
    if (line != lines.end())
      text += line->second;
    text += '\n';
  }
  return text;
}

// The search resumes after the inserted text, so a `to` that holds `from` is not replaced again.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// The document name and the marker's line, counted from 1.
std::string Example::Where() const {
  return document + ":" + std::to_string(line);
}

// Each row ends in a newline, the last one too; no rows gives "".
std::string Example::Text() const {
  std::string text;
  for (const std::string& row : lines)
    text += row + "\n";
  return text;
}

// getline drops each '\n', so a final newline adds no empty line, while "a\n\nb" gives "a", "",
// "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

// Paths relative to MORVEL_SOURCE_DIR, in the order AllExamples returns their examples.
const std::vector<std::string>& Documents() {
  static const std::vector<std::string> kDocuments = {
      "README.md", "docs/scripting.md", "docs/terminal.md", "docs/windows.md", "docs/morvel.1.in"};
  return kDocuments;
}

// Read in binary so the bytes reach the parser as they are; a file that cannot be opened throws.
std::string ReadDocument(const std::string& document) {
  std::ifstream file(std::string(MORVEL_SOURCE_DIR) + "/" + document, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + document);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Names ending in ".md" are read as Markdown, and any other one, such as "a.1.in", as a man page.
ParsedDocument ParseDocument(const std::string& document, const std::string& text) {
  ParsedDocument parsed;
  std::vector<std::string> lines = SplitLines(text);
  Parse(EndsWith(document, ".md") ? kMarkdown : kManPage, document, lines, parsed);
  return parsed;
}

// Problems are dropped here; the test that parses each document reports them.
std::vector<Example> AllExamples() {
  std::vector<Example> all;
  for (const std::string& document : Documents()) {
    ParsedDocument parsed = ParseDocument(document, ReadDocument(document));
    all.insert(all.end(), parsed.examples.begin(), parsed.examples.end());
  }
  return all;
}

// A gap line may be indented, as in "  ..."; a line of blanks only is not a gap, since
// find_first_not_of then gives npos.
bool ShowsExcerpt(const std::vector<std::string>& lines, const std::vector<std::string>& excerpt) {
  auto isGap = [](const std::string& line) {
    return line.find_first_not_of(' ') != std::string::npos &&
           line.substr(line.find_first_not_of(' ')) == "...";
  };
  // matches(e, l): excerpt[e...] matches lines[l...] up to the excerpt's end.
  auto matches = [&](auto& self, std::size_t e, std::size_t l) -> bool {
    if (e == excerpt.size())
      return true;
    if (isGap(excerpt[e])) {
      for (std::size_t next = l; next <= lines.size(); ++next) {
        if (self(self, e + 1, next))
          return true;
      }
      return false;
    }
    return l < lines.size() && lines[l] == excerpt[e] && self(self, e + 1, l + 1);
  };
  // Tries each start line in turn; empty `lines` never match, not even an empty excerpt.
  for (std::size_t start = 0; start < lines.size(); ++start) {
    if (matches(matches, 0, start))
      return true;
  }
  return false;
}

// A path of another length would shift the columns of every screen that Into or OutOf rewrites, so
// the constructor refuses it. Each file gets a fixed count of lines, with text only at the line
// numbers given.
StandInTree::StandInTree() {
  if (Path().size() != std::char_traits<char>::length(kExampleFolder))
    throw std::logic_error("the stand-in for " + std::string(kExampleFolder) + " is " + Path());
  // Headers whose names begin with "std" in each of its levels, some holding
  // uint32_t and some not, and one that holds it under another name.
  const std::map<std::string, std::string> files = {
      {"stdio.h", FileWithLines(90, {{27, "#include <bits/libc-header-start.h>"}})},
      {"stdint.h", FileWithLines(60, {{37, "#include <bits/stdint-uintn.h>"}})},
      {"stdlib.h", FileWithLines(1050, {{538, "extern __uint32_t arc4random (void)"},
                                        {547,
                                         "extern __uint32_t arc4random_uniform "
                                         "(__uint32_t __upper_bound)"}})},
      {"elf.h", FileWithLines(40, {{30, "typedef uint32_t Elf32_Word;"}})},
      {"c++/12/stdatomic.h", FileWithLines(130, {{71, "using std::atomic_uint32_t;"}})},
      {"x86_64-linux-gnu/bits/stdint-intn.h",
       FileWithLines(29, {{26, "typedef __int32_t int32_t;"}})},
      {"x86_64-linux-gnu/bits/stdint-uintn.h",
       FileWithLines(29, {{1, "/* Unsigned integer types of exact widths."},
                          {17, "   <https://www.gnu.org/licenses/>.  */"},
                          {19, "#ifndef _BITS_STDINT_UINTN_H"},
                          {20, "#define _BITS_STDINT_UINTN_H\t1"},
                          {22, "#include <bits/types.h>"},
                          {24, "typedef __uint8_t uint8_t;"},
                          {25, "typedef __uint16_t uint16_t;"},
                          {26, "typedef __uint32_t uint32_t;"},
                          {27, "typedef __uint64_t uint64_t;"},
                          {29, "#endif /* bits/stdint-uintn.h */"}})},
  };
  for (const auto& [relative, content] : files) {
    std::filesystem::path file = std::filesystem::path(Path()) / relative;
    // Makes the subfolders that the relative names hold, such as "c++/12", before writing.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
}

// Both paths have the same length, so each line keeps its width.
std::string StandInTree::Into(const std::string& text) const {
  return ReplaceAll(text, kExampleFolder, Path());
}

std::string StandInTree::OutOf(const std::string& text) const {
  return ReplaceAll(text, Path(), kExampleFolder);
}

}  // namespace docs_testing
