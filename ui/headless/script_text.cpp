/*
 * Converts between raw bytes and printable escaped text for scripts and dumps. UnescapeScriptText
 * turns backslash escapes into bytes. EscapeScriptText and AppendDumpText both go through
 * AppendEscaped, which copies long runs of printable bytes found by PlainRunEnd and escapes the
 * single bytes between them. Dump text also escapes double quotes and is wrapped in quotes. No
 * state is shared between calls.
 */
#include "ui/headless/script_text.h"

#include "platform/text/bytes16.h"

namespace headless {

namespace {

// Returns -1 for a character that is not a hex digit, so a caller can test both digits of \xHH
// before decoding them.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Whether the byte goes into a dump as it is.
bool IsPlain(unsigned char byte, bool escapeQuotes) {
  return byte >= 32 && byte <= 126 && byte != '\\' && !(escapeQuotes && byte == '"');
}

// The end of the run of plain bytes that starts at from, sixteen bytes at a time.
std::size_t PlainRunEnd(std::string_view text, std::size_t from, bool escapeQuotes) {
  using platform::Broadcast16;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const platform::Bytes16 space = Broadcast16(' ');
  const platform::Bytes16 tilde = Broadcast16('~');
  const platform::Bytes16 backslash = Broadcast16('\\');
  // When quotes are not escaped, this lane matches backslash a second time and adds nothing, so
  // both modes share one test expression.
  const platform::Bytes16 quote = Broadcast16(escapeQuotes ? '"' : '\\');
  std::size_t at = from;
  for (; at + platform::kBytes16 <= text.size(); at += platform::kBytes16) {
    const platform::Bytes16 chunk = platform::Load16(bytes + at);
    const platform::Bytes16 special = platform::AsBytes16((chunk < space) | (chunk > tilde) |
                                                          (chunk == backslash) | (chunk == quote));
    if (platform::Any(special))
      return at + platform::FirstSetByte(special);
  }
  // Handles the tail of fewer than sixteen bytes. It also handles all of a text shorter than
  // sixteen bytes, where the loop above never runs.
  while (at < text.size() && IsPlain(bytes[at], escapeQuotes))
    ++at;
  return at;
}

void AppendEscaped(std::string& out, std::string_view text, bool escapeQuotes) {
  static const char kHex[] = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain bytes, nearly all of a dump, are copied whole.
    const std::size_t run = PlainRunEnd(text, i, escapeQuotes);
    // For "ab\tc", the run ends at 2, so "ab" is copied, the tab becomes "\t", and the next pass
    // copies "c".
    out.append(text, i, run - i);
    if (run == text.size())
      break;
    const char c = text[run];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        // Any other byte becomes its hex value: 0x1b gives 1 and 11, written "\x1b".
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
        break;
    }
    i = run + 1;
  }
}

}  // namespace

std::string UnescapeScriptText(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      bytes.push_back(c);
      continue;
    }
    char next = text[i + 1];
    switch (next) {
      case '\\':
        bytes.push_back('\\');
        ++i;
        break;
      case 't':
        bytes.push_back('\t');
        ++i;
        break;
      case 'n':
        bytes.push_back('\n');
        ++i;
        break;
      case 'r':
        bytes.push_back('\r');
        ++i;
        break;
      case 'x':
        // Both hex digits must be present and valid: "\x41" gives 4*16+1 = 65. For "\x4" at the
        // end, or "\xg1", only the backslash is pushed, and the rest is copied as plain characters
        // on the following passes.
        if (i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
          bytes.push_back(static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3])));
          i += 3;
        } else {
          bytes.push_back(c);
        }
        break;
      default:
        bytes.push_back(c);
        break;
    }
  }
  return bytes;
}

std::string EscapeScriptText(std::string_view text) {
  std::string escaped;
  AppendEscaped(escaped, text, false);
  return escaped;
}

std::string QuoteDumpText(std::string_view text) {
  std::string quoted;
  // Two bytes for the quotes; escapes can still make the result longer.
  quoted.reserve(text.size() + 2);
  AppendDumpText(quoted, text);
  return quoted;
}

void AppendDumpText(std::string& out, std::string_view text) {
  out.push_back('"');
  AppendEscaped(out, text, true);
  out.push_back('"');
}

}  // namespace headless
