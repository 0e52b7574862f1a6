#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 as the program reads it: strict, so overlong forms, surrogates and
// anything above U+10FFFF are not UTF-8.

// A byte that continues a character rather than starting one.
constexpr bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Decodes the character at bytes[at] into `cp` and returns its length in
// bytes; returns 0 when the bytes there are not a valid encoding.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& cp);

// Whether every byte of `text` belongs to a valid character.
bool IsValidUtf8(std::string_view text);

// Appends the encoding of a code point; values past U+10FFFF add nothing.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
