// The bytes a stored value holds, the same in the SQLite store and the
// registry: a string is its bytes up to the first zero byte and one zero byte;
// an integer is 4 bytes, little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline std::string StringData(std::string_view value) {
  std::string data(value.substr(0, value.find('\0')));
  data += '\0';
  return data;
}

inline std::string IntData(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  std::string data(4, '\0');
  for (std::size_t i = 0; i < 4; ++i)
    data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return data;
}

// Only data of exactly 4 bytes is an integer.
inline std::optional<std::int32_t> IntFromData(const std::string& data) {
  if (data.size() != 4)
    return std::nullopt;
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i)
    bits = (bits << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(bits);
}

}  // namespace platform
