#include "engine/directory_walker.h"

#include <algorithm>
#include <cstring>

#include "platform/directory/walk_listing.h"
#include "platform/path/path.h"
#include "platform/session/termination.h"

namespace engine {
namespace {

// Blocks grow from small (a walk that finds a handful of files costs little) to a
// size at which the unused end of the last block is small beside the rest.
constexpr std::size_t kFirstBlockSize = 4 * 1024;
constexpr std::size_t kLargestBlockSize = 256 * 1024;

// Appends below + separator + name and a terminating zero; below is "" for the
// start directory itself.
void AppendBelow(std::string& list, std::string_view below, std::string_view name) {
  list.append(below);
  if (!below.empty()) {
    list.push_back(platform::kPathSeparator);
  }
  list.append(name);
  list.push_back('\0');
}

// A pattern matches names, never paths: on Windows the system would list the
// folder a separator names and the results would be joined to the wrong
// directory, or lead out of the tree. Both systems take both separators, so a
// pattern means the same everywhere.
bool NamesFiles(std::string_view pattern) {
  return !pattern.empty() && pattern.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

CDirectoryWalker::CDirectoryWalker(const StartFolder& start, std::string_view pattern,
                                   bool searchSubdirectories) {
  Walk(start, pattern, searchSubdirectories);
  TrimLastBlock();
  Rewind();
}

// The folder is not even opened for a pattern that names no files.
CDirectoryWalker::CDirectoryWalker(std::string_view directory, std::string_view pattern,
                                   bool searchSubdirectories)
    : CDirectoryWalker(NamesFiles(pattern) ? StartFolder(std::string(directory)) : StartFolder(),
                       pattern, searchSubdirectories) {}

void CDirectoryWalker::Walk(const StartFolder& start, std::string_view pattern,
                            bool searchSubdirectories) {
  if (!NamesFiles(pattern) || !start.IsOpen()) {
    return;
  }
  // Links are followed in the start directory as the user named it, never below:
  // every directory under it is opened from the open folder without following a link.
  const std::string& directory = start.Path();
  platform::WalkListing listing(pattern);

  // Each level is the paths of its directories below the start directory, each
  // closed by a zero byte, in the order they are to be searched.
  std::string level(1, '\0');
  std::string nextLevel;
  std::string prefix;  // the full path of the directory being read, and a separator
  std::string_view below;

  struct Sink : platform::WalkSink {
    CDirectoryWalker& walker;
    const std::string& prefix;
    const std::string_view& below;
    std::string& nextLevel;
    Sink(CDirectoryWalker& w, const std::string& p, const std::string_view& b, std::string& n)
        : walker(w), prefix(p), below(b), nextLevel(n) {}
    void File(std::string_view name) override { walker.AppendResult(prefix, name); }
    void Subdirectory(std::string_view name) override { AppendBelow(nextLevel, below, name); }
  } sink(*this, prefix, below, nextLevel);

  while (!level.empty()) {
    for (std::size_t pos = 0; pos < level.size();) {
      // The program is ending: a long walk must not hold that up.
      if (platform::CaughtTerminationSignal() != 0) {
        return;
      }
      const std::size_t end = level.find('\0', pos);
      below = std::string_view(level).substr(pos, end - pos);
      pos = end + 1;
      prefix.assign(directory);
      if (!below.empty()) {
        if (!platform::EndsWithSeparator(prefix)) {
          prefix.push_back(platform::kPathSeparator);
        }
        prefix.append(below);
      }
      if (!platform::EndsWithSeparator(prefix)) {
        prefix.push_back(platform::kPathSeparator);
      }
      listing.List(start.Directory(), below, prefix, searchSubdirectories, sink);
    }
    level.swap(nextLevel);
    nextLevel.clear();
  }
}

void CDirectoryWalker::AppendResult(std::string_view prefix, std::string_view name) {
  std::size_t length = prefix.size() + name.size();
  std::size_t needed = length + 1;
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < needed) {
    std::size_t size = blocks_.empty() ? kFirstBlockSize
                                       : std::min(blocks_.back().capacity * 2, kLargestBlockSize);
    size = std::max(size, needed);
    blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), size, 0});
  }
  Block& block = blocks_.back();
  char* out = block.bytes.get() + block.used;
  std::memcpy(out, prefix.data(), prefix.size());
  std::memcpy(out + prefix.size(), name.data(), name.size());
  out[length] = '\0';
  block.used += needed;
  ++count_;
  pathBytes_ += length;
}

// The last block is mostly unused after a large walk; a copy of its used part
// gives that memory back.
void CDirectoryWalker::TrimLastBlock() {
  if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) {
    return;
  }
  Block& last = blocks_.back();
  std::unique_ptr<char[]> exact(new char[last.used]);
  std::memcpy(exact.get(), last.bytes.get(), last.used);
  last.bytes = std::move(exact);
  last.capacity = last.used;
  blocks_.shrink_to_fit();
}

void CDirectoryWalker::Rewind() {
  // Handed-out paths are freed, so the first path still held is where the
  // cursor already stands; before the first NextPath that is the first result.
}

std::string CDirectoryWalker::NextPath() {
  if (cursorBlock_ >= blocks_.size()) {
    return std::string();
  }
  Block& block = blocks_[cursorBlock_];
  const char* start = block.bytes.get() + cursorOffset_;
  const std::size_t length = std::strlen(start);
  std::string path(start, length);
  cursorOffset_ += length + 1;
  if (cursorOffset_ >= block.used) {
    // Every path of the block has been handed out: its memory goes back now
    // rather than when the search ends.
    block = Block{};
    ++cursorBlock_;
    cursorOffset_ = 0;
  }
  return path;
}

std::size_t CDirectoryWalker::StoredBytes() const {
  std::size_t total = blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_) {
    total += block.capacity;
  }
  return total;
}

}  // namespace engine
