#include "results/list_lines.h"

#include <limits>

namespace {

// The white space atoi skips.
bool IsAtoiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ListLineFormat::ListLineFormat(std::string_view searchString) : plainPaths_(searchString.empty()) {}

std::string ListLineFormat::FoundFileLine(std::string_view path) const {
  return plainPaths_ ? std::string(path) : CollapsedFileLine(path);
}

std::string ListLineFormat::CollapsedFileLine(std::string_view path) {
  return std::string(kFilePrefix) + std::string(path);
}

std::string ListLineFormat::ExpandedFileLine(std::string_view path) {
  return std::string(kExpandedPrefix) + std::string(path);
}

bool ListLineFormat::IsCollapsedFileLine(std::string_view text) const {
  return !plainPaths_ && text.starts_with(kFilePrefix);
}

bool ListLineFormat::IsExpandedFileLine(std::string_view text) const {
  return !plainPaths_ && text.starts_with(kExpandedPrefix);
}

bool ListLineFormat::IsFileLine(std::string_view text) const {
  return IsCollapsedFileLine(text) || IsExpandedFileLine(text);
}

bool ListLineFormat::IsContentLine(std::string_view text) const {
  return !plainPaths_ && text.starts_with(kContentIndent);
}

bool ListLineFormat::HasMarker(std::string_view text, std::string_view marker) const {
  return IsContentLine(text) && text.substr(kMarkerColumn, marker.size()) == marker;
}

bool ListLineFormat::IsMatchLine(std::string_view text) const {
  return HasMarker(text, kMatchMarker);
}

bool ListLineFormat::IsBeforeLine(std::string_view text) const {
  return HasMarker(text, kBeforeMarker);
}

bool ListLineFormat::IsAfterLine(std::string_view text) const {
  return HasMarker(text, kAfterMarker);
}

std::int64_t ListLineFormat::LineNumberOf(std::string_view text) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  if (text.size() <= kNumberColumn)
    return 0;
  std::string_view rest = text.substr(kNumberColumn);
  std::size_t i = 0;
  while (i < rest.size() && IsAtoiSpace(rest[i]))
    ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
    negative = rest[i] == '-';
    ++i;
  }
  // Accumulated as a negative number so that the lowest value fits; saturates
  // rather than overflowing on absurdly long digit runs.
  std::int64_t value = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    const int digit = rest[i] - '0';
    if (value < (kLowest + digit) / 10)
      return negative ? kLowest : kHighest;
    value = value * 10 - digit;
  }
  if (negative)
    return value;
  return value < -kHighest ? kHighest : -value;
}

std::string_view ListLineFormat::FileTextOf(std::string_view text) {
  // The number has no fixed width: the text begins after its digits.
  std::size_t at = kNumberColumn;
  if (at > text.size())
    return {};
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    ++at;
  if (at < text.size() && text[at] == ' ')
    ++at;
  return text.substr(at);
}

std::string ListLineFormat::PathOfFileLine(std::string_view text) const {
  return std::string(PathViewOf(text));
}

std::string_view ListLineFormat::PathViewOf(std::string_view text) const {
  if (IsCollapsedFileLine(text))
    return text.substr(kFilePrefix.size());
  if (IsExpandedFileLine(text))
    return text.substr(kExpandedPrefix.size());
  return text;
}

std::optional<std::string_view> ListLineFormat::SortKeyOf(std::string_view text) const {
  if (IsContentLine(text))
    return std::nullopt;
  if (IsCollapsedFileLine(text))
    return text.substr(kFilePrefix.size());
  if (IsExpandedFileLine(text))
    return text.substr(kExpandedPrefix.size());
  return text;
}

int ListLineFormat::FindFileLine(const LineSource& lines, int index) const {
  std::string_view text = lines.TextAt(index);
  if (IsFileLine(text) || !IsContentLine(text))
    return index;
  // Content lines always sit below their expanded file line; the top of the
  // list ends the walk should that ever not hold.
  while (index > 0 && !IsFileLine(lines.TextAt(index)))
    --index;
  return index;
}

int ListLineFormat::FindMatchLine(const LineSource& lines, int index) const {
  std::string_view text = lines.TextAt(index);
  if (IsMatchLine(text))
    return index;
  if (IsBeforeLine(text)) {
    int last = lines.Count() - 1;
    while (index < last && !IsMatchLine(lines.TextAt(index)))
      ++index;
    return index;
  }
  if (IsAfterLine(text)) {
    while (index > 0 && !IsMatchLine(lines.TextAt(index)))
      --index;
    return index;
  }
  return index;
}

int ListLineFormat::FindGroupStart(const LineSource& lines, int index) const {
  int i = IsMatchLine(lines.TextAt(index)) ? index - 1 : index;
  while (i >= 0 && IsBeforeLine(lines.TextAt(i)))
    --i;
  return i + 1;
}

int ListLineFormat::FindGroupEnd(const LineSource& lines, int index) const {
  int last = lines.Count() - 1;
  if (index >= last)
    return index;
  int i = index + 1;
  while (IsAfterLine(lines.TextAt(i)) && i != last)
    ++i;
  return IsAfterLine(lines.TextAt(i)) ? i : i - 1;
}

ListLineFormat::WiderContext ListLineFormat::WidenedContext(const LineSource& lines,
                                                            int index) const {
  WiderContext context;
  const int match = FindMatchLine(lines, index);
  context.first = FindGroupStart(lines, match);
  context.last = FindGroupEnd(lines, match);

  // Before side. The entry above the group is the previous group's last line
  // or the file line; the file line shows no file line of its own, so it
  // stands for line 0 whatever digits its path holds.
  const std::int64_t top = LineNumberOf(lines.TextAt(context.first));
  const std::string_view aboveText = context.first > 0 ? lines.TextAt(context.first - 1) : "";
  const std::int64_t above = IsContentLine(aboveText) ? LineNumberOf(aboveText) : 0;
  if (top > 1 && above < top - 1)
    context.before = top - 1;

  // After side. The entry below is the next group's first line, which may
  // show that line already, or the next file's line, or nothing.
  const std::int64_t bottom = LineNumberOf(lines.TextAt(context.last));
  if (bottom >= 0 && bottom < std::numeric_limits<std::int64_t>::max()) {
    const std::int64_t down = bottom + 1;
    const bool lastInList = context.last == lines.Count() - 1;
    if (lastInList || !IsContentLine(lines.TextAt(context.last + 1)) ||
        LineNumberOf(lines.TextAt(context.last + 1)) > down) {
      context.after = down;
    }
  }
  return context;
}
