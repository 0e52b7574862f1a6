#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The lines a walk over the results list reads: how many there are and the
// text at an index. The results list box is one; a vector of strings in a
// test is another.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual int Count() const = 0;
  // index is in [0, Count()).
  virtual std::string_view TextAt(int index) const = 0;
};

// The text format of the results list: every entry is plain text, and its
// kind, file and line number are read back from the text when a command needs
// them. Needs no window.
//
//   plain path line      the path alone: every line of a search without a
//                        search string, whatever the path begins with
//   collapsed file line  kFilePrefix + path
//   expanded file line   kExpandedPrefix + path, followed by its content lines
//   content line         kContentIndent + marker + " " + line number + " " + text,
//                        marker "." match, ";" before context, ":" after context
class ListLineFormat {
 public:
  static constexpr std::string_view kFilePrefix = "+ ";
  static constexpr std::string_view kExpandedPrefix = "- ";
  static constexpr std::string_view kContentIndent = "     ";
  static constexpr std::string_view kMatchMarker = ".";
  static constexpr std::string_view kBeforeMarker = ";";
  static constexpr std::string_view kAfterMarker = ":";
  // Where a content line's marker and its number stand.
  static constexpr std::size_t kMarkerColumn = kContentIndent.size();
  static constexpr std::size_t kNumberColumn = kMarkerColumn + kMatchMarker.size() + 1;

  // The format of the list of a search for `searchString`. Without a search
  // string nothing is opened, so every line is a plain path.
  explicit ListLineFormat(std::string_view searchString);

  // True for a search without a search string: no line has a prefix, and
  // nothing can be expanded.
  bool PlainPaths() const { return plainPaths_; }

  // The line the search lists for a file it found.
  std::string FoundFileLine(std::string_view path) const;
  static std::string CollapsedFileLine(std::string_view path);
  static std::string ExpandedFileLine(std::string_view path);

  // Kinds of line. Each marker test also requires kContentIndent in front, so
  // a file line whose path happens to hold a marker at that column is never
  // taken for a content line. In a list of plain paths every test is false.
  bool IsCollapsedFileLine(std::string_view text) const;
  bool IsExpandedFileLine(std::string_view text) const;
  bool IsFileLine(std::string_view text) const;
  bool IsContentLine(std::string_view text) const;
  bool IsMatchLine(std::string_view text) const;
  bool IsBeforeLine(std::string_view text) const;
  bool IsAfterLine(std::string_view text) const;

  // The number a content line shows, read as atoll reads the text from
  // kNumberColumn on (saturating instead of overflowing); 0 when no digits
  // stand there. 64-bit: files of a few gigabytes have more lines than an
  // int counts.
  static std::int64_t LineNumberOf(std::string_view text);
  // The file's own text of a content line: what follows the number's digits
  // and the one space after them.
  static std::string_view FileTextOf(std::string_view text);

  // The path a file line of either kind, or a plain path line, names.
  std::string PathOfFileLine(std::string_view text) const;
  // The same as a view into text, for when no memory may be taken.
  std::string_view PathViewOf(std::string_view text) const;

  // Where a sorted add places a line: file lines by their path, plain path
  // lines by their whole text; content lines have no key and stay with their
  // file line.
  std::optional<std::string_view> SortKeyOf(std::string_view text) const;

  // Walks over a list laid out as above; index must name an existing line.
  // The file line a line belongs to (a plain path line or file line itself).
  int FindFileLine(const LineSource& lines, int index) const;
  // The match line of the group a content line belongs to.
  int FindMatchLine(const LineSource& lines, int index) const;
  // The topmost line of the run of before-context lines above a line.
  int FindGroupStart(const LineSource& lines, int index) const;
  // The lowest line of the run of after-context lines below a line.
  int FindGroupEnd(const LineSource& lines, int index) const;

  // What Widen adds to a group: the file line just above what the group
  // shows, unless that is line 0 or the entry above shows it already, and the
  // file line just below, unless the entry below shows it already.
  struct WiderContext {
    int first = 0;  // the group's top line; a before-context line goes in at this index
    int last = 0;   // the group's bottom line; an after-context line goes in below it
    std::optional<std::int64_t> before;
    std::optional<std::int64_t> after;
  };
  // The context Widen adds around the group of the content line at index.
  WiderContext WidenedContext(const LineSource& lines, int index) const;

 private:
  bool HasMarker(std::string_view text, std::string_view marker) const;

  bool plainPaths_;
};
