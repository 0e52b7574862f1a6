/*
 * Strict UTF-8 in both directions. DecodeUtf8 classifies the lead byte, folds in the continuation
 * bytes, then range-checks the result. IsValidUtf8 walks the text with it and fails at the first
 * zero length. AppendUtf8 writes the shortest form of a code point.
 */
#include "platform/text/utf8.h"

namespace platform {

std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& cp) {
  if (at >= bytes.size())
    return 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // This runs before any continuation byte is read, so a character cut off at the end of the view
  // returns 0 instead of reading past it.
  if (bytes.size() - at < length)
    return 0;
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = byte(at + k);
    if ((next & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // For example, E0 80 80 decodes to 0, below the 0x800 minimum, so it is rejected as overlong. ED
  // A0 80 gives 0xD800, a surrogate.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t at = 0;
  char32_t cp = 0;
  while (at < text.size()) {
    std::size_t length = DecodeUtf8(text, at, cp);
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    // For example, U+1F600 becomes F0 9F 98 80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace platform
