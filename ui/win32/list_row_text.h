#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win32ui {

// A results row shows at most this many UTF-16 units, then an ellipsis. A
// match line can be as long as a block of its file (a megabyte, twice that
// escaped); the system's list box keeps a copy of every row, which must not
// hold such lines a second time in a 32-bit address space, and the list
// cannot be scrolled past its much smaller extent anyway.
inline constexpr std::size_t kLongestListRow = 1024;

// The text a list box row shows for a list item's bytes, which are in the
// code page `codePage` (the system's ANSI code page): every byte is shown
// the way the other front ends show it, a NUL or an escape as "^@" or "^[",
// a TAB kept for the tab stops, bytes that are no character as U+FFFD. A row
// longer than kLongestListRow shows its beginning.
std::wstring ListRowText(std::string_view bytes, unsigned codePage);

}  // namespace win32ui
