#include <cstring>

#include "platform/directory/directory_reader.h"
#include "platform/directory/walk_listing.h"
#include "platform/directory/wildcard.h"

namespace platform {

struct WalkListing::State {
  explicit State(std::string_view pattern) : matcher(pattern) {}
  WildcardPattern matcher;
  DirectoryReader reader;  // keeps its buffer from one directory to the next
};

WalkListing::WalkListing(std::string_view pattern) : state_(std::make_unique<State>(pattern)) {}

WalkListing::~WalkListing() = default;

bool WalkListing::List(const StartDirectory& start, std::string_view below,
                       const std::string& /*path*/, bool subdirectories, WalkSink& sink) {
  DirectoryReader& reader = state_->reader;
  if (!reader.Open(start, below))
    return false;
  // One reading serves both: files and subdirectories go to separate lists, so
  // each keeps the listing order.
  DirectoryEntry entry;
  while (reader.Next(entry)) {
    bool isResult = state_->matcher.Matches(entry.name);
    bool mayEnter =
        subdirectories && std::memchr(entry.name.data(), '.', entry.name.size()) == nullptr;
    // Links are never entered, so only a matching one needs a look-up.
    if (!isResult && (!mayEnter || entry.type == ListedType::kSymbolicLink))
      continue;
    EntryKind kind = reader.KindOf(entry);
    if (kind == EntryKind::kFile && isResult)
      sink.File(entry.name);
    else if (kind == EntryKind::kDirectory && mayEnter)
      sink.Subdirectory(entry.name);
  }
  reader.Close();
  return true;
}

}  // namespace platform
