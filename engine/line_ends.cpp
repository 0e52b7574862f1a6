/*
 * Gives the text of the line holding a position, without its CR or LF, or an empty string at or
 * past dataEnd.
 */
#include "engine/line_ends.h"

namespace engine {

std::string GetLineText(const char* buffer, std::size_t position, std::size_t dataEnd) {
  if (position >= dataEnd) {
    return {};
  }
  const auto* data = reinterpret_cast<const unsigned char*>(buffer);
  const LineBounds line = LineEnds().Bounds(data, position, dataEnd);
  return std::string(buffer + line.start, line.end - line.start);
}

}  // namespace engine
