#include "ui/win32/list_row_text.h"

#include <windows.h>

#include "platform/text/visible_text.h"

namespace win32ui {
namespace {

std::wstring Widen(std::string_view bytes, unsigned codePage) {
  if (bytes.empty())
    return {};
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0)
    return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string ToUtf8(const std::wstring& wide) {
  if (wide.empty())
    return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::wstring ListRowText(std::string_view bytes, unsigned codePage) {
  // Every character takes at most four bytes and shows as at least one unit,
  // so this many bytes fill a whole row and a character cut at their end
  // falls past it.
  constexpr std::size_t kBytesForARow = 4 * (kLongestListRow + 2);
  bool cut = bytes.size() > kBytesForARow;
  if (cut)
    bytes = bytes.substr(0, kBytesForARow);
  // The escapes are made on UTF-8, as every front end makes them; text in
  // another code page is read in that code page first.
  std::string utf8 = codePage == CP_UTF8 ? std::string(bytes) : ToUtf8(Widen(bytes, codePage));
  std::wstring shown = Widen(platform::ToVisibleText(utf8, true), CP_UTF8);
  if (shown.size() > kLongestListRow) {
    std::size_t keep = kLongestListRow;
    // Not between the two halves of a character beyond the 16-bit range.
    if (shown[keep] >= 0xDC00 && shown[keep] <= 0xDFFF)
      --keep;
    shown.resize(keep);
    cut = true;
  }
  if (cut)
    shown += L'\u2026';
  return shown;
}

}  // namespace win32ui
