// Stored values and what the typed reads make of them: one table for every
// system, each test planting the bytes its own way (a row in the SQLite
// store, a value in the registry). The stored type is never examined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct StoredValueCase {
  const char* what;
  int type;  // 1 string, 3 bytes, 4 integer, as the registry numbers them
  std::string data;
  std::optional<std::string> asString;
  std::optional<std::int32_t> asInt;
};

inline std::vector<StoredValueCase> StoredValueCases() {
  using std::string;
  return {
      {"a string and its zero byte", 1, string("C:\\work\0", 8), "C:\\work", std::nullopt},
      {"a string without a zero byte is the whole value", 1, "no zero byte", "no zero byte",
       std::nullopt},
      {"an empty value is an empty string", 1, "", "", std::nullopt},
      {"a string ends at its first zero byte", 1, string("abc\0def", 7), "abc", std::nullopt},
      {"four bytes are an integer whatever the type", 1, string("ab\0\0", 4), "ab", 0x6261},
      {"an integer", 4, string("\x05\x00\x00\x00", 4), "\x05", 5},
      {"three bytes are no integer", 4, string("\x01\x02\x03", 3), string("\x01\x02\x03", 3),
       std::nullopt},
      {"five bytes are no integer", 4, string("\x01\x00\x00\x00\x00", 5), "\x01", std::nullopt},
      {"bytes of another type", 3, string("\xFF\xFF\xFF\xFF", 4), string("\xFF\xFF\xFF\xFF", 4),
       -1},
  };
}

}  // namespace testing_support
