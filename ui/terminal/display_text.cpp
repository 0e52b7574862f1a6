/*
 * Turns raw bytes into terminal cells that a terminal cannot act on, and measures and moves
 * through text in the same terms. ToCells decodes one code point at a time, keeping a running
 * column so that TABs expand to the right stop and a column limit can end the work early.
 * ElideStart, ColumnOf and OffsetAtColumn all measure through ToCells, so their numbers match what
 * is drawn. The boundary helpers step over UTF-8 continuation bytes, and ParseMnemonic strips the
 * "&" markers from captions.
 */
#include "ui/terminal/display_text.h"

#include <cwchar>

#include "platform/text/ascii_case.h"
#include "platform/text/utf8.h"

namespace terminal {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Characters that reorder or hide text on screens that honour them.
bool IsBidiControl(char32_t cp) {
  // The Unicode directional marks, embeddings and overrides, and isolates.
  return (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

void PushEscape(std::vector<Cell>& cells, std::string_view escape) {
  // Only the first character of an escape starts a unit; the rest are marked as continuing, so
  // elision never shows half of "^[".
  for (std::size_t i = 0; i < escape.size(); ++i)
    cells.push_back({std::string(1, escape[i]), 1, true, i > 0});
}

// What stands for the elided part of a text.
std::vector<Cell> Ellipsis() {
  // U+2026 is used only where wcwidth reports one column; otherwise three ASCII dots stand in.
  if (::wcwidth(static_cast<wchar_t>(0x2026)) == 1)
    return {{"\xE2\x80\xA6", 1, false, false}};
  return {{".", 1}, {".", 1}, {".", 1}};
}

void PushCodePointEscape(std::vector<Cell>& cells, char32_t cp) {
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  for (char32_t rest = cp; rest != 0 || digits.empty(); rest >>= 4)
    digits.insert(digits.begin(), kHex[rest & 0xF]);
  PushEscape(cells, "\\u{" + digits + "}");
}

void PushReplacement(std::vector<Cell>& cells) {
  // Static, so the locale is asked only once per process.
  static const bool printable = ::wcwidth(static_cast<wchar_t>(kReplacement)) == 1;
  if (printable) {
    std::string mark;
    platform::AppendUtf8(mark, kReplacement);
    cells.push_back({mark, 1, true});
  } else {
    cells.push_back({"?", 1, true});
  }
}

}  // namespace

std::vector<Cell> ToCells(std::string_view bytes, Tabs tabs, int columnLimit) {
  std::vector<Cell> cells;
  int column = 0;
  std::size_t i = 0;
  // The limit is checked before each code point, so a wide character, escape or TAB may take the
  // total past it.
  while (i < bytes.size() && (columnLimit < 0 || column < columnLimit)) {
    std::size_t firstNew = cells.size();
    char32_t cp = 0;
    // A length of 0 marks an invalid sequence: one byte becomes a replacement mark and decoding
    // resumes at the next byte.
    std::size_t length = platform::DecodeUtf8(bytes, i, cp);
    if (length == 0) {
      PushReplacement(cells);
      ++i;
    } else {
      i += length;
      if (cp == '\t' && tabs == Tabs::Expand) {
        // Counted from the start of the text; at column 5 with stops of 8 this gives 3 blanks,
        // reaching column 8.
        int blanks = kTabStopColumns - column % kTabStopColumns;
        for (int k = 0; k < blanks; ++k)
          cells.push_back({" ", 1, false, k > 0});
      } else if (cp < 0x20 || cp == 0x7F) {
        // Caret notation: 0x1B plus 0x40 is '[', giving "^["; DEL has no such partner and shows as
        // "^?".
        char shown = cp == 0x7F ? '?' : static_cast<char>(cp + 0x40);
        PushEscape(cells, std::string{'^', shown});
      } else if (cp < 0x7F) {
        cells.push_back({std::string(1, static_cast<char>(cp)), 1, false});
      } else if ((cp >= 0x80 && cp <= 0x9F) || IsBidiControl(cp)) {
        PushCodePointEscape(cells, cp);
      } else {
        int width = ::wcwidth(static_cast<wchar_t>(cp));
        std::string text;
        platform::AppendUtf8(text, cp);
        // A zero-width character joins the cell before it only when that cell is a real character;
        // after an escape, a blank (including an expanded TAB) or at the start, it falls through
        // to a visible escape, as do widths the locale reports as unprintable.
        if (width == 0 && !cells.empty() && !cells.back().escaped && cells.back().text != " ") {
          cells.back().text += text;  // a combining mark joins the character before it
        } else if (width == 1 || width == 2) {
          cells.push_back({text, width, false});
        } else {
          PushCodePointEscape(cells, cp);
        }
      }
    }
    // The column advances by the widths of the cells this code point added, whatever kind they
    // were.
    for (std::size_t k = firstNew; k < cells.size(); ++k)
      column += cells[k].width;
  }
  return cells;
}

std::string JoinCells(const std::vector<Cell>& cells) {
  std::string joined;
  for (const Cell& cell : cells)
    joined += cell.text;
  return joined;
}

int CellsWidth(const std::vector<Cell>& cells) {
  int width = 0;
  for (const Cell& cell : cells)
    width += cell.width;
  return width;
}

std::vector<Cell> ElideStart(const std::vector<Cell>& cells, int width) {
  if (CellsWidth(cells) <= width)
    return cells;
  std::vector<Cell> shown = Ellipsis();
  // When even the ellipsis does not fit, nothing at all is shown.
  int room = width - CellsWidth(shown);
  if (room < 0)
    return {};
  // The first cell from which the rest fits, moved on to a whole character.
  std::size_t first = cells.size();
  int used = 0;
  // Takes whole cells from the end while they fit, then moves forward past continuing cells, so
  // the result may be narrower than `room` rather than show part of an escape.
  while (first > 0 && used + cells[first - 1].width <= room) {
    used += cells[first - 1].width;
    --first;
  }
  while (first < cells.size() && cells[first].continues)
    ++first;
  shown.insert(shown.end(), cells.begin() + static_cast<std::ptrdiff_t>(first), cells.end());
  return shown;
}

std::size_t NextBoundary(const std::string& text, std::size_t at) {
  if (at >= text.size())
    return text.size();
  std::size_t next = at + 1;
  // Skips at most three continuation bytes, the most one UTF-8 character has.
  for (int k = 0; k < 3 && next < text.size() && platform::IsUtf8Continuation(text[next]); ++k)
    ++next;
  return next;
}

std::size_t PreviousBoundary(const std::string& text, std::size_t at) {
  if (at == 0)
    return 0;
  std::size_t previous = at - 1;
  for (int k = 0; k < 3 && previous > 0 && platform::IsUtf8Continuation(text[previous]); ++k)
    --previous;
  return previous;
}

std::size_t OnBoundary(const std::string& text, std::size_t at) {
  at = std::min(at, text.size());
  // Backs up to the lead byte; the end of the text is already a boundary.
  while (at > 0 && at < text.size() && platform::IsUtf8Continuation(text[at]))
    --at;
  return at;
}

int ColumnOf(const std::string& text, std::size_t byteOffset) {
  // Uses the default Tabs::Escape, so a TAB counts as two columns.
  return CellsWidth(ToCells(std::string_view(text).substr(0, byteOffset)));
}

std::size_t OffsetAtColumn(const std::string& text, int column) {
  std::size_t at = 0;
  // Stops before the character that would end past `column`: for "ab" and column 1 the result is
  // 1; a wide character covering the column gives its own start.
  while (at < text.size()) {
    std::size_t next = NextBoundary(text, at);
    if (ColumnOf(text, next) > column)
      break;
    at = next;
  }
  return at;
}

Mnemonic ParseMnemonic(std::string_view caption) {
  Mnemonic result;
  // "&&" becomes a single "&", and only the first single "&" sets the marked character.
  for (std::size_t i = 0; i < caption.size(); ++i) {
    char c = caption[i];
    if (c != '&') {
      result.text += c;
      continue;
    }
    // A trailing "&" is dropped.
    if (i + 1 >= caption.size())
      break;  // a lone "&" at the end marks nothing
    char next = caption[++i];
    if (next != '&' && result.markedIndex < 0) {
      result.markedIndex = static_cast<int>(result.text.size());
      result.key = platform::FoldAscii(next);
    }
    result.text += next;
  }
  return result;
}

}  // namespace terminal
