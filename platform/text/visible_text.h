#pragma once

#include <string>
#include <string_view>

namespace platform {

// File names and file contents are shown, never obeyed: a character that
// would act on the display (break a line, reorder text) is shown as an escape.

// The escape for such a character, or empty for one that may be shown as
// itself: "^J" for C0 controls and "^?" for DEL; "\u{85}" for C1 controls,
// bidirectional controls and the line and paragraph separators.
std::string VisibleEscape(char32_t cp);

// The text to show for untrusted bytes, as UTF-8: invalid UTF-8 becomes
// U+FFFD one byte at a time and the characters above become their escapes.
// A TAB stays when `keepTabs` holds, for views that draw tab stops.
std::string ToVisibleText(std::string_view bytes, bool keepTabs);

}  // namespace platform
