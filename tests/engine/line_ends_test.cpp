/*
 * Checks that LineEnds::Bounds gives the start and end of the line around a position, cut at
 * dataEnd, and that IsLineEnd accepts only LF and CR.
 */
#include "engine/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of the line that holds `position`, without its line end.
std::string LineAt(const std::string& buffer, std::size_t position, std::size_t dataEnd) {
  const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
  const engine::LineBounds line = engine::LineEnds().Bounds(data, position, dataEnd);
  return buffer.substr(line.start, line.end - line.start);
}

TEST(LineEndsTest, BoundsAreThoseOfTheLineHoldingThePosition) {
  // A position on a line end yields the line after it: position 2, the LF after "ab", gives "cd".
  // CR LF counts as one end, and dataEnd 9 cuts the last line to "e".
  const std::string buffer = "ab\ncd\r\n\nef";
  const struct {
    std::size_t position;
    std::size_t dataEnd;
    std::string expected;
  } cases[] = {
      {0, 10, "ab"}, {1, 10, "ab"}, {2, 10, "cd"}, {4, 10, "cd"}, {5, 10, ""},
      {6, 10, ""},   {8, 10, "ef"}, {9, 10, "ef"}, {8, 9, "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(LineAt(buffer, c.position, c.dataEnd), c.expected);
  }
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(engine::IsLineEnd(static_cast<char>(c)), c == 10 || c == 13) << c;
  }
}

}  // namespace
