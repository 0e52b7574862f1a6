#pragma once

#include <cstdint>
#include <limits>

namespace engine {

// Which of its three jobs ScanFile does with a file. The number underneath is
// the one ScanFile is described with: 0 tests whether the file holds the
// search text, 1 lists its match lines, -T inserts its line T as a context
// line; any other number does nothing.
class ScanMode {
 public:
  constexpr explicit ScanMode(std::int64_t value) : value_(value) {}

  static constexpr ScanMode Test() { return ScanMode(0); }
  static constexpr ScanMode ListMatches() { return ScanMode(1); }
  // Lines are numbered from 1; a lower number names a line no file has.
  static constexpr ScanMode ContextLine(std::int64_t line) {
    return ScanMode(line >= 1 ? -line : kNoLine);
  }

  constexpr std::int64_t Value() const { return value_; }
  constexpr bool IsTest() const { return value_ == 0; }
  constexpr bool IsListMatches() const { return value_ == 1; }
  constexpr bool IsContextLine() const { return value_ < 0; }
  // The line a context mode asks for; none for the lowest number, which has
  // no line number of its own.
  constexpr std::int64_t Line() const { return value_ == kNoLine ? 0 : -value_; }

 private:
  static constexpr std::int64_t kNoLine = std::numeric_limits<std::int64_t>::min();

  std::int64_t value_;
};

}  // namespace engine
