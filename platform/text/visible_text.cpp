/*
 * Turns untrusted bytes into UTF-8 that can be shown. Printable ASCII is returned unchanged.
 * Otherwise each decoded character is copied or replaced by its escape, and each byte that starts
 * no valid character becomes U+FFFD.
 */
#include "platform/text/visible_text.h"

#include "platform/text/utf8.h"

namespace platform {

namespace {

bool IsBidiControl(char32_t cp) {
  return (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

bool IsPlainAscii(std::string_view bytes, bool keepTabs) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && !(keepTabs && c == '\t')) || byte >= 0x7F)
      return false;
  }
  return true;
}

}  // namespace

std::string VisibleEscape(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F)
    return {'^', cp == 0x7F ? '?' : static_cast<char>(cp + 0x40)};
  if ((cp >= 0x80 && cp <= 0x9F) || IsBidiControl(cp) || cp == 0x2028 || cp == 0x2029) {
    static const char kHex[] = "0123456789abcdef";
    std::string digits;
    for (char32_t rest = cp; rest != 0; rest >>= 4)
      digits.insert(digits.begin(), kHex[rest & 0xF]);
    return "\\u{" + digits + "}";
  }
  return {};
}

std::string ToVisibleText(std::string_view bytes, bool keepTabs) {
  if (IsPlainAscii(bytes, keepTabs))
    return std::string(bytes);
  std::string shown;
  shown.reserve(bytes.size() + 8);
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(bytes, i, cp);
    if (length == 0) {
      AppendUtf8(shown, 0xFFFD);
      // Only one byte is skipped, so a valid character right after a bad byte is still decoded and
      // kept.
      ++i;
      continue;
    }
    std::string escape = (cp == '\t' && keepTabs) ? std::string() : VisibleEscape(cp);
    if (escape.empty())
      shown.append(bytes.substr(i, length));
    else
      shown += escape;
    i += length;
  }
  return shown;
}

}  // namespace platform
