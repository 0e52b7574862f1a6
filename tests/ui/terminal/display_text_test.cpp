/*
 * Checks that ToCells turns raw bytes into cells that carry widths and mark escapes, and that
 * JoinCells, CellsWidth, ElideStart and ParseMnemonic build on those cells. Outputs of the byte
 * tests also go through SafeToPrint, which rejects raw C0, DEL and C1 bytes and runs the output
 * through ToCells again to catch malformed UTF-8. The fixture sets a UTF-8 locale before each
 * test; the ellipsis test switches to "C" and back.
 */
#include "ui/terminal/display_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace terminal {
namespace {

class DisplayTextTest : public testing::Test {
 protected:
  // An ASSERT in SetUp ends the test at once if the UTF-8 locale is missing.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
};

const std::string kReplacementMark = "\xEF\xBF\xBD";

// True when the text holds nothing a terminal acts on: no C0 control, no
// DEL, no C1 control, and only well-formed UTF-8.
bool SafeToPrint(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F)
      return false;
    // In UTF-8 a C1 control is 0xC2 followed by a byte from 0x80 to 0x9F.
    if (byte == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F)
        return false;
    }
  }
  // A replacement cell that the text itself does not contain came from malformed bytes; when the
  // text already holds the mark, this check passes.
  std::vector<Cell> again = ToCells(text);
  for (const Cell& cell : again) {
    if (cell.text == kReplacementMark && text.find(kReplacementMark) == std::string::npos)
      return false;
  }
  return true;
}

TEST_F(DisplayTextTest, UntrustedBytesBecomeVisibleEscapes) {
  struct Case {
    std::string bytes;
    Tabs tabs;
    std::string shown;
  } cases[] = {
      {"plain name.txt", Tabs::Escape, "plain name.txt"},
      {"a\x1b[31mb", Tabs::Escape, "a^[[31mb"},
      {"\x1b]2;title\x07", Tabs::Escape, "^[]2;title^G"},
      {std::string("nul\0x", 5), Tabs::Escape, "nul^@x"},
      {"\x08\x7f\n\r", Tabs::Escape, "^H^?^J^M"},
      {"a\tb", Tabs::Escape, "a^Ib"},
      {"bad\xff", Tabs::Escape, "bad" + kReplacementMark},
      {"\xc0\xaf", Tabs::Escape, kReplacementMark + kReplacementMark},  // overlong "/"
      {"\xed\xa0\x80", Tabs::Escape, kReplacementMark + kReplacementMark + kReplacementMark},
      {"cut\xe2\x82", Tabs::Escape, "cut" + kReplacementMark + kReplacementMark},
      {"\xc2\x9b"
       "2J",
       Tabs::Escape, "\\u{9b}2J"},  // C1 CSI
      {"abc\xe2\x80\xae"
       "fdp.exe",
       Tabs::Escape, "abc\\u{202e}fdp.exe"},  // right-to-left override
      {"caf\xc3\xa9", Tabs::Escape, "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    // Each expectation names the case by its shown form, since the raw bytes may not print.
    std::string shown = JoinCells(ToCells(c.bytes, c.tabs));
    EXPECT_EQ(shown, c.shown) << "for the bytes of \"" << c.shown << "\"";
    EXPECT_TRUE(SafeToPrint(shown)) << c.shown;
  }
}

// All 65,536 two-byte inputs go through the default tab handling and must come out passing
// SafeToPrint.
TEST_F(DisplayTextTest, EverySingleByteAndBytePairComesOutSafe) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      std::string bytes{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_TRUE(SafeToPrint(JoinCells(ToCells(bytes)))) << first << " " << second;
    }
  }
}

// "1234567\tx" has its tab at column 7, so one space reaches column 8; "12345678\tx" is already at
// 8, so eight spaces reach 16.
TEST_F(DisplayTextTest, TabsExpandToEveryEighthColumnFromTheStartOfTheText) {
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"\tx", "        x"},
      {"ab\tc", "ab      c"},
      {"1234567\tx", "1234567 x"},
      {"12345678\tx", "12345678        x"},
      {"\x1b\tx", "^[      x"},                    // an escape takes its visible width
      {"\xe6\x97\xa5\tx", "\xe6\x97\xa5      x"},  // a wide character takes two
  };
  for (const Case& c : cases)
    EXPECT_EQ(JoinCells(ToCells(c.bytes, Tabs::Expand)), c.shown) << c.shown;
}

TEST_F(DisplayTextTest, CellsCarryWidthsAndMarkEscapes) {
  std::vector<Cell> wide = ToCells("\xe6\x97\xa5\xe6\x9c\xac");
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].width, 2);
  EXPECT_EQ(CellsWidth(wide), 4);

  // The combining accent joins the cell before it, so three code points make two cells of total
  // width 2.
  std::vector<Cell> combined = ToCells("e\xcc\x81x");  // e with a combining acute accent
  ASSERT_EQ(combined.size(), 2u);
  EXPECT_EQ(combined[0].text, "e\xcc\x81");
  EXPECT_EQ(CellsWidth(combined), 2);

  // An escape byte becomes the two cells of "^[", both marked, so "a" plus the escape makes three
  // cells.
  std::vector<Cell> escape = ToCells("a\x1b");
  ASSERT_EQ(escape.size(), 3u);
  EXPECT_FALSE(escape[0].escaped);
  EXPECT_TRUE(escape[1].escaped);
  EXPECT_TRUE(escape[2].escaped);
}

TEST_F(DisplayTextTest, ColumnLimitStopsEarlyOnHugeLines) {
  std::string huge(1'000'000, 'x');
  // Width stops near the limit of 100; an overshoot below 110 is allowed.
  std::vector<Cell> cells = ToCells(huge, Tabs::Expand, 100);
  EXPECT_GE(CellsWidth(cells), 100);
  EXPECT_LT(CellsWidth(cells), 110);
}

// ElideStart keeps the end of the text behind a one-column ellipsis. In width 30 that is the
// ellipsis plus the last 29 columns; in 1 only the ellipsis fits, and in 0 nothing. At width 10
// the ellipsis plus "]2;x/f.h" take 9, and the two columns of "^[" would make 11, so the escape is
// dropped.
TEST_F(DisplayTextTest, TextTooWideShowsItsEndBehindAnEllipsis) {
  const std::string kEllipsis = "\xE2\x80\xA6";
  struct Case {
    std::string bytes;
    int width;
    std::string shown;
  } cases[] = {
      {"/usr/include/sys/epoll.h", 24, "/usr/include/sys/epoll.h"},
      {"/usr/include/x86_64-linux-gnu/sys/epoll.h", 30,
       kEllipsis + "/x86_64-linux-gnu/sys/epoll.h"},
      {"/usr/include/x86_64-linux-gnu/sys/epoll.h", 2, kEllipsis + "h"},
      {"/usr/include/x86_64-linux-gnu/sys/epoll.h", 1, kEllipsis},
      {"/usr/include/x86_64-linux-gnu/sys/epoll.h", 0, ""},
      // A wide character that would stand half in the room is left out.
      {"/\xe6\x97\xa5\xe6\x9c\xac/a.h", 6, kEllipsis + "/a.h"},
      {"/\xe6\x97\xa5\xe6\x9c\xac/a.h", 7, kEllipsis + "\xe6\x9c\xac/a.h"},
      // An escape is shown whole or not at all.
      {"/dir/\x1b]2;x/f.h", 10, kEllipsis + "]2;x/f.h"},
      {"/dir/\x1b]2;x/f.h", 11, kEllipsis + "^[]2;x/f.h"},
      {"/dir/\xc2\x9b/f.h", 9, kEllipsis + "/f.h"},
      {"/dir/\xc2\x9b/f.h", 11, kEllipsis + "\\u{9b}/f.h"},
  };
  for (const Case& c : cases) {
    std::vector<Cell> shown = ElideStart(ToCells(c.bytes), c.width);
    EXPECT_EQ(JoinCells(shown), c.shown) << c.bytes << " in " << c.width;
    EXPECT_LE(CellsWidth(shown), c.width) << c.bytes << " in " << c.width;
  }
}

TEST_F(DisplayTextTest, TheEllipsisIsThreeDotsWhereTheLocaleCannotShowIt) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  std::string shown = JoinCells(ElideStart(ToCells("/usr/include/sys/epoll.h"), 11));
  // The locale is restored before the expectation runs, so the next check is not made under "C".
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(shown, ".../epoll.h");
}

// The index counts in the text left after the ampersands are removed, and the key is the lowercase
// letter; "&&" gives a literal ampersand with no mark, and a trailing ampersand marks nothing.
TEST_F(DisplayTextTest, MnemonicsMarkTheLetterAfterTheAmpersand) {
  struct Case {
    const char* caption;
    const char* text;
    int index;
    char key;
  } cases[] = {
      {"&Search", "Search", 0, 's'},
      {"E&xpand ", "Expand ", 1, 'x'},
      {"Support &Info...", "Support Info...", 8, 'i'},
      {"a&&b", "a&b", -1, 0},
      {"Cancel", "Cancel", -1, 0},
      {"end&", "end", -1, 0},
  };
  for (const Case& c : cases) {
    Mnemonic parsed = ParseMnemonic(c.caption);
    EXPECT_EQ(parsed.text, c.text) << c.caption;
    EXPECT_EQ(parsed.markedIndex, c.index) << c.caption;
    EXPECT_EQ(parsed.key, c.key) << c.caption;
  }
}

}  // namespace
}  // namespace terminal
