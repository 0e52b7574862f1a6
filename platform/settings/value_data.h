// The bytes a stored value holds, the same in the SQLite store and the
// registry, and the one rule by which both systems read them back: a string
// is its bytes up to the first zero byte and one zero byte; an integer is 4
// bytes, little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Value types, numbered as the registry numbers them (REG_SZ, REG_DWORD), so
// that the SQLite store's type column reads like the registry's.
constexpr int kStringValueType = 1;
constexpr int kIntegerValueType = 4;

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

// The bytes before the first zero byte, or the whole value when it holds none,
// as the registry's own readers return a string that was stored without its
// terminating zero byte. Whatever the value's type.
inline std::string StringFromData(std::string_view data) {
  return std::string(data.substr(0, data.find('\0')));
}

// Only data of exactly 4 bytes is an integer, whatever the value's type.
inline std::optional<std::int32_t> IntFromData(std::string_view data) {
  if (data.size() != 4)
    return std::nullopt;
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i)
    bits = (bits << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(bits);
}

}  // namespace platform
