#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/text/ascii_case.h"
#include "platform/text/utf8.h"
#include "platform/text/visible_text.h"

namespace platform {
namespace {

TEST(AsciiCaseTest, FoldsOnlyTheLettersAToZ) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  } cases[] = {
      {"C:\\Work", "c:\\wORK", true},
      {"@[`{", "@[`{", true},
      {"@", "`", false},  // 0x40 and 0x60 differ by 32 but are not letters
      {"[", "{", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: not ASCII, not folded
      {"ab", "abc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("Program Files", "PROG"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("Pro", "PROG"));
}

TEST(Utf8Test, DecodesOnlyStrictUtf8) {
  struct Case {
    std::string_view bytes;
    std::size_t length;  // 0: not valid here
    char32_t cp;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, 0xE9},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xC0\xAF", 0, 0},          // overlong "/"
      {"\xE0\x80\xAF", 0, 0},      // overlong, three bytes
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xE2\x82", 0, 0},          // cut short
      {"\x80", 0, 0},              // a stray continuation byte
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, cp), c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length != 0);
    // Every valid character decodes to its code point and encodes back to its own bytes.
    if (c.length != 0) {
      EXPECT_EQ(cp, c.cp);
      std::string encoded;
      AppendUtf8(encoded, cp);
      EXPECT_EQ(encoded, c.bytes);
    }
  }
  EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9t\xC3\xA9"));
  EXPECT_FALSE(IsValidUtf8("plain \xC3"));
  std::string none;
  AppendUtf8(none, 0x110000);
  EXPECT_TRUE(none.empty());
}

TEST(VisibleTextTest, WhatWouldActOnTheDisplayIsShownAsAnEscape) {
  struct Case {
    std::string_view bytes;
    bool keepTabs;
    std::string_view shown;
  } cases[] = {
      {"plain/path.txt", false, "plain/path.txt"},
      {"two\nlines\r", false, "two^Jlines^M"},
      {"a\tb", true, "a\tb"},
      {"a\tb", false, "a^Ib"},
      {"\x1b[31m\x7f", true, "^[[31m^?"},
      {"bad\xff\xc3", false, "bad\xef\xbf\xbd\xef\xbf\xbd"},
      {"c1 \xc2\x85 sep \xe2\x80\xa8 rlo \xe2\x80\xae", false,
       "c1 \\u{85} sep \\u{2028} rlo \\u{202e}"},
      {"caf\xc3\xa9 \xe6\x97\xa5", false, "caf\xc3\xa9 \xe6\x97\xa5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToVisibleText(c.bytes, c.keepTabs), c.shown) << c.bytes;
}

}  // namespace
}  // namespace platform
