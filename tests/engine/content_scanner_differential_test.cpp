// The content scanner on generated files, block edges above all, against
// the plain reading of its rules, each file both viewed in place and read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/content_scanner.h"
#include "engine/line_ends.h"
#include "tests/engine/reference_scan.h"
#include "tests/support/temp_dir.h"

namespace {

// Files are sized around multiples of this. BlockEdges steps by kBlock less the text's length: for
// a size of 2,000,005 and a text of 3 bytes, the edges are 1,000,000 and 1,999,997.
constexpr std::size_t kBlock = 1'000'000;
constexpr const char* kIndent = "     ";

using scan_reference::ReferenceScan;
using scan_reference::ScanOutcome;

// Generated files, held against the plain reference scan.
class ContentScannerDifferential : public ::testing::Test {
 protected:
  // Writes into the fixture's folder and returns the file's path.
  std::string Write(const std::string& name, const std::string& contents) const {
    return folder_.Write(name, contents);
  }

  // The scanner under test, through ScanFileOutcome, with the viewBytes_ setting of the moment.
  ScanOutcome Scan(const std::string& text, const std::string& path, std::int64_t mode,
                   bool ignoreCase = false, const std::string& marker = ";") const {
    return scan_reference::ScanFileOutcome(engine::StartFolder(), text, path, mode, ignoreCase,
                                           kIndent, marker, viewBytes_);
  }

  testing_support::TempDir folder_;
  // Files from this size on are looked at in place.
  std::size_t viewBytes_ = engine::kDefaultViewBytes;
  // Every file both viewed in place and read block by block.
  static constexpr std::size_t kViewEvery = 1;
  // No file reaches this size, so with it every file is read, and with kViewEvery every file of a
  // byte or more is viewed; each comparison loops over both.
  static constexpr std::size_t kReadEvery = std::numeric_limits<std::size_t>::max();

  // A fixed seed makes each run draw the same files, so a failing round comes back on the next
  // run.
  std::mt19937_64 random_{20240611};

  // `n` must be above zero; the remainder of the 64-bit draw picks 0..n-1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  // Bytes that exercise the line and case rules: line ends in runs, letters
  // of both cases, bytes 32 apart that are not letters, and high bytes.
  char RandomByte(std::size_t lineEndsPerHundred) {
    static const std::string kPlain = "aAbBnN eE@`[{\xC0\xE0\x01\t";
    // Out of each hundred draws, about lineEndsPerHundred give a line end, '\r' or '\n' with even
    // chance.
    if (Below(100) < lineEndsPerHundred) {
      return Below(2) == 0 ? '\r' : '\n';
    }
    return kPlain[Below(kPlain.size())];
  }

  std::string RandomText(std::size_t length) {
    std::string text;
    for (std::size_t k = 0; k < length; ++k) {
      // Three bytes in four are drawn with no line ends and the rest with 30 per hundred, so a
      // text can hold line ends.
      text += RandomByte(Below(4) == 0 ? 30 : 0);
    }
    return text;
  }

  // A copy of text with letters flipped in case at random.
  std::string Varied(const std::string& text) {
    std::string copy = text;
    for (char& c : copy) {
      if (std::isalpha(static_cast<unsigned char>(c)) && Below(2) == 0) {
        // Flipping bit 0x20 swaps the case of an ASCII letter, 'a' to 'A'; bytes that are not
        // letters stay.
        c = static_cast<char>(c ^ 0x20);
      }
    }
    return copy;
  }

  std::string RandomFile(std::size_t size, const std::string& text,
                         const std::vector<std::size_t>& edges) {
    // One file in three is dense with line ends (40 per hundred); the rest get 1 to 8.
    const std::size_t lineEndsPerHundred = Below(3) == 0 ? 40 : 1 + Below(8);
    std::string contents(size, 'a');
    for (char& c : contents) {
      c = RandomByte(lineEndsPerHundred);
    }
    // Plants 1 to 20 copies at random offsets, which may overlap; none when the text is not
    // shorter than the file.
    const std::size_t planted = 1 + Below(20);
    for (std::size_t k = 0; k < planted && size > text.size(); ++k) {
      contents.replace(Below(size - text.size() + 1), text.size(), Varied(text));
    }
    // Matches and line ends straddling each block edge.
    for (const std::size_t edge : edges) {
      // edge < 16 keeps the subtraction below from wrapping, since texts here are at most 9 bytes;
      // edge + 8 < size keeps the writes after the edge inside the file.
      if (edge + 8 >= size || edge < 16) {
        continue;
      }
      // For a 3-byte text, `from` runs from edge - 4 to edge, so the copy ends just before the
      // edge, straddles it, or starts on it.
      const std::size_t from = edge - Below(text.size() + 2);
      contents.replace(from, text.size(), Varied(text));
      // Line ends in the last three bytes before the edge and the first two after it; they may
      // overwrite part of the copy.
      contents[edge - 1 - Below(3)] = Below(2) == 0 ? '\r' : '\n';
      contents[edge + Below(2)] = Below(2) == 0 ? '\r' : '\n';
    }
    return contents;
  }

  // File offsets where a block ends, for a text of the given length.
  static std::vector<std::size_t> BlockEdges(std::size_t size, std::size_t textLength) {
    std::vector<std::size_t> edges;
    // For example a size of 2,000,005 with textLength 1 gives 1,000,000 and 1,999,999.
    for (std::size_t edge = kBlock; edge < size; edge += kBlock - textLength) {
      edges.push_back(edge);
    }
    return edges;
  }

  // Line numbers worth asking for as context: all of a small file, and for a
  // large one the first and last and those ending near the block edges.
  std::vector<int> ContextLines(const std::string& contents) {
    std::vector<std::size_t> counted;  // offsets of counted line ends
    for (std::size_t at = 0; at < contents.size(); ++at) {
      // A line-end byte right after a counted '\r' joins it, so "\r\n" is one line end.
      if (engine::IsLineEnd(contents[at]) &&
          !(at > 0 && contents[at - 1] == '\r' && !counted.empty() && counted.back() == at - 1)) {
        counted.push_back(at);
      }
    }
    // One more line than counted ends: the text after the last end is a line, even when it is
    // empty.
    const int lines = static_cast<int>(counted.size()) + 1;
    std::vector<int> wanted;
    // Small files ask for every line and for two past the last one.
    if (lines <= 400) {
      for (int line = 1; line <= lines + 2; ++line) {
        wanted.push_back(line);
      }
      return wanted;
    }
    wanted = {1, 2, 3, lines - 1, lines, lines + 1, lines + 2};
    for (const std::size_t edge : BlockEdges(contents.size(), 1)) {
      // `counted` is ascending. The end at index k closes line k + 1, so k + 2 is the line that
      // starts right after it, for each end within three bytes of an edge.
      const auto near = std::lower_bound(counted.begin(), counted.end(), edge - 3);
      for (auto it = near; it != counted.end() && *it <= edge + 3; ++it) {
        wanted.push_back(static_cast<int>(it - counted.begin()) + 2);
      }
    }
    // One random line between 1 and `lines`, so rounds also cover the middle.
    wanted.push_back(1 + static_cast<int>(Below(static_cast<std::size_t>(lines))));
    return wanted;
  }

  // Eight scans of one file: viewed and read, each case rule, modes 0 and 1, each checked against
  // ReferenceScan. An ASSERT failure returns only from here, so callers check HasFatalFailure.
  void Compare(const std::string& contents, const std::string& text) {
    const std::string path = Write("generated", contents);
    for (const std::size_t viewBytes : {kViewEvery, kReadEvery}) {
      viewBytes_ = viewBytes;
      for (const bool ignoreCase : {false, true}) {
        for (const int mode : {0, 1}) {
          SCOPED_TRACE(::testing::Message() << "mode " << mode << " ignoreCase " << ignoreCase
                                            << " viewed " << (viewBytes == kViewEvery));
          ASSERT_EQ(Scan(text, path, mode, ignoreCase),
                    ReferenceScan(contents, text, mode, ignoreCase, kIndent, ";"));
        }
      }
    }
  }

  // The mode carries the wanted line, negated, with text " " and marker ":" given to both scans.
  void CompareContext(const std::string& contents) {
    const std::string path = Write("generated", contents);
    for (const std::size_t viewBytes : {kViewEvery, kReadEvery}) {
      viewBytes_ = viewBytes;
      for (const int line : ContextLines(contents)) {
        SCOPED_TRACE(::testing::Message()
                     << "context line " << line << " viewed " << (viewBytes == kViewEvery));
        ASSERT_EQ(Scan(" ", path, -line, false, ":"),
                  ReferenceScan(contents, " ", -line, false, kIndent, ":"));
      }
    }
  }
};

// 300 rounds of texts of 1 to 8 bytes in files of 0 to 299 bytes, with no block edges to straddle.
TEST_F(ContentScannerDifferential, SmallFilesAgreeWithTheReference) {
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(1 + Below(8));
    const std::string contents = RandomFile(Below(300), text, {});
    SCOPED_TRACE(::testing::Message() << "round " << round << " size " << contents.size());
    Compare(contents, text);
    CompareContext(contents);
    // Stops at the first failed ASSERT in the helpers, which left only them.
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST_F(ContentScannerDifferential, FilesAcrossBlockEdgesAgreeWithTheReference) {
  // Sizes just under, on and just over one and two blocks, plus sizes between.
  const std::size_t sizes[] = {kBlock - 1,      kBlock,         kBlock + 1, kBlock + 7,
                               2 * kBlock - 9,  2 * kBlock - 1, 2 * kBlock, 2 * kBlock + 3,
                               2 * kBlock + 40, 1'500'000 + 17, 1'999'997,  2'000'005};
  for (const std::size_t size : sizes) {
    const std::string text = RandomText(1 + Below(8));
    // Plants at the edges spaced for this text and at those spaced for one byte.
    std::vector<std::size_t> edges = BlockEdges(size, text.size());
    for (const std::size_t edge : BlockEdges(size, 1)) {
      edges.push_back(edge);
    }
    const std::string contents = RandomFile(size, text, edges);
    SCOPED_TRACE(::testing::Message() << "size " << size << " text length " << text.size());
    Compare(contents, text);
    CompareContext(contents);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// The first read is block bytes, no smaller than twice the text. Each read after it is four times
// larger, up to kBlock, and the edges step by the read size less the text's length.
TEST_F(ContentScannerDifferential, TestFindsALoneMatchAcrossEachOfItsReads) {
  // The filler holds no 'q' or 'Q', so the planted text is the only match.
  for (const std::size_t length : {1u, 2u, 5u, 9u}) {
    const std::string text = "q" + RandomText(length - 1);
    std::vector<std::size_t> edges;
    std::size_t block = std::max(engine::kFirstTestBlockBytes, 2 * length);
    for (std::size_t edge = block; edge < kBlock + 300'000; edge += block - length) {
      edges.push_back(edge);
      block = std::min(kBlock, block * 4);
    }
    for (const std::size_t edge : edges) {
      // An empty text plants nothing; 64 bytes of filler follow the edge.
      std::string contents = RandomFile(edge + 64, "", {});
      // Shift 0 starts the copy on the edge, shift `length` ends it right at the edge, and
      // `length` + 1 ends it a byte before.
      for (std::size_t shift = 0; shift <= length + 1; ++shift) {
        std::string planted = contents;
        planted.replace(edge - shift, length, Varied(text));
        const std::string path = Write("lone", planted);
        for (const std::size_t viewBytes : {kViewEvery, kReadEvery}) {
          viewBytes_ = viewBytes;
          for (const bool ignoreCase : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "length " << length << " edge " << edge
                                              << " shift " << shift << " ignoreCase " << ignoreCase
                                              << " viewed " << (viewBytes == kViewEvery));
            ASSERT_EQ(Scan(text, path, 0, ignoreCase),
                      ReferenceScan(planted, text, 0, ignoreCase, kIndent, ""));
          }
        }
      }
    }
  }
}

}  // namespace
