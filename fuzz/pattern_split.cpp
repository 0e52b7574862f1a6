// The pattern split: whatever the text, the list holds at most the limit of
// entries and its end marker, and the entries joined by single spaces give the
// text back (all of it when the limit was kept, a prefix of it otherwise).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/pattern_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::PatternList list;
  list.slots.emplace_back("left over from an earlier split");
  const bool withinLimit = engine::SplitPatterns(text, list);

  const std::size_t entries = list.slots.size() - 1;
  if (list.slots.empty() || !list.slots.back().empty() || entries < 1 ||
      entries > static_cast<std::size_t>(engine::PatternList::kMaxPatterns)) {
    std::abort();
  }
  std::string joined;
  for (std::size_t i = 0; i < entries; ++i) {
    if (list.slots[i].find(' ') != std::string::npos) {
      std::abort();
    }
    joined += (i > 0 ? " " : "") + list.slots[i];
  }
  std::size_t spaces = 0;
  for (char c : text) {
    spaces += c == ' ' ? 1 : 0;
  }
  const bool fits = spaces < static_cast<std::size_t>(engine::PatternList::kMaxPatterns);
  if (withinLimit != fits || (fits && joined != text) ||
      (!fits && (entries != static_cast<std::size_t>(engine::PatternList::kMaxPatterns) ||
                 text.substr(0, joined.size() + 1) != joined + " "))) {
    std::abort();
  }
  return 0;
}
