#include <windows.h>

#include <cstring>

#include "platform/directory/walk_listing.h"
#include "platform/path/path.h"

namespace platform {
namespace {

// Longer search paths (directory, separator and wildcard) are not handed to the
// system: such a directory contributes nothing, as one the system cannot list.
constexpr std::size_t kLongestSearchPath = 499;

// Counted in characters as the system counts them: with UTF-8 as the code
// page, a name may take several bytes for one character.
bool IsTooLong(const std::string& search) {
  if (search.size() <= kLongestSearchPath)
    return false;
  const int characters =
      ::MultiByteToWideChar(CP_ACP, 0, search.data(), static_cast<int>(search.size()), nullptr, 0);
  return characters <= 0 || static_cast<std::size_t>(characters) > kLongestSearchPath;
}

bool IsDirectory(const WIN32_FIND_DATAA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Runs one find-first/find-next enumeration of `search` and calls take for each entry.
template <typename Take>
bool Enumerate(const std::string& search, Take take) {
  if (IsTooLong(search))
    return false;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(search.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  do {
    take(data);
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return true;
}

}  // namespace

struct WalkListing::State {
  std::string pattern;
  std::string search;
  // A pattern ending in "." selects only names without a period. Wine drops
  // the final period of a search path and would list every name, so the rule
  // is applied here too, and the program finds the same under Wine as on
  // Windows.
  bool namesWithoutPeriod = false;
};

WalkListing::WalkListing(std::string_view pattern) : state_(std::make_unique<State>()) {
  state_->pattern = std::string(pattern);
  state_->namesWithoutPeriod = !pattern.empty() && pattern.back() == '.';
}

WalkListing::~WalkListing() = default;

bool WalkListing::List(const StartDirectory& /*start*/, std::string_view /*below*/,
                       const std::string& path, bool subdirectories, WalkSink& sink) {
  std::string& search = state_->search;
  search = path;
  if (!EndsWithSeparator(search))
    search += kPathSeparator;
  std::size_t base = search.size();

  // Files: the system matches the pattern with its own wildcard rules.
  search += state_->pattern;
  bool listed = Enumerate(search, [&](const WIN32_FIND_DATAA& data) {
    if (IsDirectory(data))
      return;
    if (state_->namesWithoutPeriod && std::strchr(data.cFileName, '.') != nullptr)
      return;
    sink.File(data.cFileName);
  });
  if (!subdirectories)
    return listed;

  // Subdirectories: "*." selects names without a period. Wine drops the final
  // period of a search path and lists every directory, so names with a period
  // are skipped here too. A junction or other reparse point is not
  // entered, so walks cannot loop.
  search.resize(base);
  search += "*.";
  bool enumerated = Enumerate(search, [&](const WIN32_FIND_DATAA& data) {
    const char* name = data.cFileName;
    if (!IsDirectory(data) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      return;
    if (std::strchr(name, '.') == nullptr)
      sink.Subdirectory(name);
  });
  return listed || enumerated;
}

}  // namespace platform
