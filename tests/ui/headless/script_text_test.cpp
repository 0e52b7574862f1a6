/*
 * Checks the script text functions: UnescapeScriptText turns script escapes into bytes,
 * EscapeScriptText writes text back as plain ASCII that unescapes to the same bytes, and
 * QuoteDumpText wraps text in quotes for dumps, also escaping the quote itself.
 */
#include "ui/headless/script_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptTextTest, UnescapesArguments) {
  struct Case {
    const char* script;
    std::string bytes;
  };
  // An escape that is unknown, has no hex digits after x, or ends the text is kept as written.
  const Case cases[] = {
      {"plain text", "plain text"}, {"a\\\\b", "a\\b"},
      {"tab\\there", "tab\there"},  {"\\n\\r", "\n\r"},
      {"\\x1b[31m", "\x1b[31m"},    {"\\x00z", std::string("\0z", 2)},
      {"\\xZZ", "\\xZZ"},           {"\\q", "\\q"},
      {"end\\", "end\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(headless::UnescapeScriptText(c.script), c.bytes) << c.script;
}

TEST(ScriptTextTest, EscapesToPlainAsciiThatUnescapesBack) {
  struct Case {
    std::string text;
    const char* escaped;
  };
  // EscapeScriptText leaves a quote as it is, unlike QuoteDumpText.
  const Case cases[] = {
      {"say \"hi\"", "say \"hi\""},
      {"\\x1b", "\\\\x1b"},
      {"\x1b]0;t\x07\t\n\r", "\\x1b]0;t\\x07\\t\\n\\r"},
      {std::string("\0\xff", 2), "\\x00\\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(headless::EscapeScriptText(c.text), c.escaped);
    EXPECT_EQ(headless::UnescapeScriptText(headless::EscapeScriptText(c.text)), c.text);
  }
}

// Long texts are escaped sixteen bytes at a time: a byte that needs escaping
// is caught at every offset of a chunk and in the tail after the last chunk.
TEST(ScriptTextTest, EscapesEveryOffsetOfLongTexts) {
  // Forty bytes: two sixteen-byte chunks cover offsets 0 to 31, and the tail covers 32 to 39.
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  // Space and tilde are the ends of the range left as it is; 0x1f and 0x7f just outside it, and
  // 0x80, come out as hex escapes.
  const struct {
    char byte;
    const char* escaped;
    const char* quoted;
  } specials[] = {{'\\', "\\\\", "\\\\"},
                  {'"', "\"", "\\\""},
                  {'\x1f', "\\x1f", "\\x1f"},
                  {'\x7f', "\\x7f", "\\x7f"},
                  {'\x80', "\\x80", "\\x80"},
                  {' ', " ", " "},
                  {'~', "~", "~"}};
  for (const auto& special : specials) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = special.byte;
      const std::string before = plain.substr(0, at);
      const std::string after = plain.substr(at + 1);
      EXPECT_EQ(headless::EscapeScriptText(text), before + special.escaped + after) << at;
      EXPECT_EQ(headless::QuoteDumpText(text), '"' + before + special.quoted + after + '"') << at;
    }
  }
}

TEST(ScriptTextTest, QuotesDumpsAsPlainAscii) {
  struct Case {
    std::string text;
    const char* quoted;
  };
  // Bytes at or above 0x80 are escaped one by one, so a multi-byte character becomes several
  // escapes.
  const Case cases[] = {
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"\t\n\r", "\"\\t\\n\\r\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {"caf\xc3\xa9\x7f", "\"caf\\xc3\\xa9\\x7f\""},
      {std::string("\0", 1), "\"\\x00\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(headless::QuoteDumpText(c.text), c.quoted);
}

}  // namespace
