// What a results row shows on Windows: every byte of the item, escaped as the
// other front ends escape it, read in the system's code page, and a row too
// long to draw cut to its beginning.
#include "ui/win32/list_row_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using win32ui::kLongestListRow;
using win32ui::ListRowText;

TEST(ListRowText, ShowsEveryByteEscapedInTheCodePage) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    unsigned codePage;
    std::wstring shown;
  } cases[] = {
      // A NUL no longer ends the row.
      {"     . 1 before\0after needle"s, CP_UTF8, L"     . 1 before^@after needle"},
      {"     . 1 before\0after needle"s, 1252, L"     . 1 before^@after needle"},
      {"a\tb", CP_UTF8, L"a\tb"},  // the list box's tab stops show it
      {"\x1b[31mred\x7f", CP_UTF8, L"^[[31mred^?"},
      {"\x1b[31mred\x7f", 1252, L"^[[31mred^?"},
      {"line\rbreak\n", CP_UTF8, L"line^Mbreak^J"},
      {"caf\xC3\xA9", CP_UTF8, L"caf\u00E9"},
      {"caf\xC3\xA9", 1252, L"caf\u00C3\u00A9"},  // the same bytes read as Windows-1252
      {"caf\xE9", 1252, L"caf\u00E9"},
      {"caf\xE9", CP_UTF8, L"caf\uFFFD"},  // no character in UTF-8
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", CP_UTF8, L"\u65E5\u672C.txt"},
      {"\xF0\x9F\x98\x80", CP_UTF8, L"\U0001F600"},
      // Controls that act on the display: C1 and bidirectional ones.
      {"\xC2\x85", CP_UTF8, L"\\u{85}"},
      {"abc\xE2\x80\xAE"
       "def",
       CP_UTF8, L"abc\\u{202e}def"},
      {"", CP_UTF8, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", bytes " << c.bytes.size());
    EXPECT_EQ(ListRowText(c.bytes, c.codePage), c.shown);
  }
}

TEST(ListRowText, ALongRowShowsItsBeginning) {
  const std::string prefix = "     . 1 ";
  const std::wstring widePrefix = L"     . 1 ";
  const std::wstring ellipsis = L"\u2026";
  std::wstring nulEscapes;
  while (nulEscapes.size() < kLongestListRow)
    nulEscapes += L"^@";
  const struct {
    const char* name;
    std::string bytes;
    std::wstring shown;
  } cases[] = {
      {"a megabyte of text", prefix + std::string(1 << 20, 'x'),
       widePrefix + std::wstring(kLongestListRow - widePrefix.size(), L'x') + ellipsis},
      {"a megabyte of NUL bytes", prefix + std::string(1 << 20, '\0'),
       (widePrefix + nulEscapes).substr(0, kLongestListRow) + ellipsis},
      {"exactly a row", std::string(kLongestListRow, 'y'), std::wstring(kLongestListRow, L'y')},
      {"one unit more", std::string(kLongestListRow + 1, 'y'),
       std::wstring(kLongestListRow, L'y') + ellipsis},
      // A character of two units is not cut in half.
      {"a character across the end",
       std::string(kLongestListRow - 1, 'z') + "\xF0\x9F\x98\x80" + "tail",
       std::wstring(kLongestListRow - 1, L'z') + ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned codePage : {unsigned(CP_UTF8), 1252u}) {
      SCOPED_TRACE(codePage);
      if (codePage != CP_UTF8 && c.bytes.find('\xF0') != std::string::npos)
        continue;  // that case is UTF-8 only
      EXPECT_EQ(ListRowText(c.bytes, codePage), c.shown);
    }
  }
}

}  // namespace
