// The wildcard matcher, both its forms, against a plain reading of the rules.
// Input: the pattern, a zero byte, the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/directory/wildcard.h"

namespace {

// Start offsets of the text's characters when it is valid UTF-8 (no overlong
// forms, no surrogates, nothing past U+10FFFF); false otherwise.
bool DecodeUtf8(std::string_view text, std::vector<std::size_t>& starts) {
  starts.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) {
      return false;
    }
    std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3Fu);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || point < smallest[length] || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    starts.push_back(i);
    i += length;
  }
  return true;
}

// Start offsets of the name's characters: code points when the whole name is
// valid UTF-8, otherwise single bytes. The name's size closes the list.
std::vector<std::size_t> CharacterStarts(std::string_view name) {
  std::vector<std::size_t> starts;
  if (!DecodeUtf8(name, starts)) {
    starts.clear();
    for (std::size_t k = 0; k < name.size(); ++k) {
      starts.push_back(k);
    }
  }
  starts.push_back(name.size());
  return starts;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Which name offsets each pattern prefix can reach. A step goes from a
// character's start to the next one, and one byte from inside a character
// (where a literal byte of the pattern stopped): `*` goes on by any number of
// steps, `?` by one; any other byte matches one byte of the name, ASCII letters
// in either case.
bool MatchBody(std::string_view pattern, std::string_view name) {
  std::vector<bool> isStart(name.size() + 1, false);
  for (std::size_t s : CharacterStarts(name)) {
    isStart[s] = true;
  }
  auto step = [&](std::size_t at) {
    std::size_t next = at + 1;
    while (isStart[at] && !isStart[next]) {
      ++next;
    }
    return next;
  };
  std::vector<bool> reached(name.size() + 1, false);
  reached[0] = true;
  for (char p : pattern) {
    std::vector<bool> next(name.size() + 1, false);
    bool earlier = false;  // a reached offset lies before this one
    bool inside = false;   // ... from which single bytes lead here inside a character
    for (std::size_t at = 0; at <= name.size(); ++at) {
      if (p == '*') {
        next[at] = reached[at] || (earlier && (isStart[at] || inside));
        earlier = earlier || reached[at];
        inside = !isStart[at] && (inside || reached[at]);
      } else if (reached[at] && at < name.size()) {
        if (p == '?') {
          next[step(at)] = true;
        } else if (Lower(p) == Lower(name[at])) {
          next[at + 1] = true;
        }
      }
    }
    reached.swap(next);
  }
  return reached[name.size()];
}

bool ReferenceMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty()) {
    return false;
  }
  const bool hasPeriod = name.find('.') != std::string_view::npos;
  if (pattern.back() == '.') {
    while (!pattern.empty() && pattern.back() == '.') {
      pattern.remove_suffix(1);
    }
    return !hasPeriod && MatchBody(pattern, name);
  }
  if (pattern.ends_with(".*") && !hasPeriod) {
    return MatchBody(pattern.substr(0, pattern.size() - 2), name);
  }
  return MatchBody(pattern, name);
}

// A pattern byte can match part of a character only when the name holds
// characters of several bytes and the pattern is not valid UTF-8.
bool IsSplittable(std::string_view pattern, std::string_view name) {
  const bool nameHasLongCharacters = CharacterStarts(name).size() < name.size() + 1;
  std::vector<std::size_t> patternStarts;
  return nameHasLongCharacters && !DecodeUtf8(pattern, patternStarts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  if (zero == std::string_view::npos) {
    return 0;
  }
  const std::string_view pattern = input.substr(0, zero);
  const std::string_view name = input.substr(zero + 1);
  // A pattern byte that matches part of a character leaves `?` and `*` inside
  // it, where the rules say nothing; the matcher's one remembered star then
  // misses some matches (pattern "*\xE2*\x82?", name "\xE2\x82\xAC" twice).
  // Valid UTF-8 patterns, and names that are not, never split a character.
  if (IsSplittable(pattern, name)) {
    return 0;
  }
  const bool expected = ReferenceMatch(pattern, name);
  if (platform::WildcardMatch(pattern, name) != expected ||
      platform::WildcardPattern(pattern).Matches(name) != expected) {
    std::abort();
  }
  return 0;
}
