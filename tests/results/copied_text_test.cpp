// What Ctrl+C copies from each kind of results line.
#include "results/copied_text.h"

#include <gtest/gtest.h>

namespace {

// File lines copy their path without the "+ " or "- " prefix; content lines copy only the text
// after the indent, marker and number, so a NUL byte or leading digits in that text survive.
TEST(CopiedTextTest, FileLinesGiveTheirPathContentLinesTheFilesText) {
  ListLineFormat format("needle");
  const struct {
    const char* name;
    // The entry as the results list shows it; the NUL case builds it with an explicit length so
    // the byte is kept.
    std::string line;
    std::string copied;
  } cases[] = {
      {"collapsed file line", ListLineFormat::CollapsedFileLine("/src/a b.c"), "/src/a b.c"},
      {"expanded file line", ListLineFormat::ExpandedFileLine("/src/+ x.c"), "/src/+ x.c"},
      {"match line", "     . 12 int needle = 0;", "int needle = 0;"},
      {"before-context line", "     ; 9 \tindented", "\tindented"},
      {"after-context line", "     : 2147483649 past 2^31", "past 2^31"},
      // The text's own leading digits and spaces are the file's, not the number's.
      {"text that starts with a number", "     . 7 42  needle", "42  needle"},
      {"empty line of the file", "     : 13 ", ""},
      {"text holding a NUL byte", std::string("     . 1 before\0after", 21),
       std::string("before\0after", 12)},
      {"indent alone", "     ", ""},
  };
  for (const auto& c : cases) {
    // Names the failing case in the report, since every case shares one loop.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopiedText(format, c.line), c.copied);
  }
}

TEST(CopiedTextTest, WithoutASearchStringEveryLineIsAPath) {
  ListLineFormat plain("");
  // Without a search string the format treats every line as a plain path, so text shaped like a
  // file or content line is copied whole.
  for (std::string path : {"/tmp/+ plus", "     . 12 spaces first", "- dash"})
    EXPECT_EQ(CopiedText(plain, path), path);
}

}  // namespace
