/*
 * Models the open-file dialog without drawing it: the constructor picks a starting folder, Enter
 * lists and filters a folder into entries_, and the selection, activate, typed-name and go-up
 * operations move between folders or yield a chosen file's path. directory_, entries_ and
 * selected_ change together, and only when a listing succeeds.
 */
#include "framework/file_chooser.h"

#include <algorithm>

#include "platform/directory/wildcard.h"
#include "platform/folder/folder.h"
#include "platform/path/path.h"
#include "platform/text/ascii_case.h"

namespace framework {

namespace {

// Drops the last step: "/a/b" gives "/a", while "/a" and a name with no slash both give the root.
std::string Parent(const std::string& directory) {
  std::size_t slash = directory.find_last_of('/');
  if (slash == std::string::npos || slash == 0)
    return "/";
  return directory.substr(0, slash);
}

// The part after the last slash, or the whole string when there is none: "/a/b" gives "b".
std::string LastName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes "." and ".." steps and doubled separators from an absolute path.
std::string Normalised(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Running up to size inclusive takes in the final part: "/a//./b/../c" yields parts a and c, so
  // "/a/c", and a ".." at the root is simply dropped.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos)
      slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts)
    result += "/" + part;
  return result.empty() ? "/" : result;
}

// Filter patterns are written "*.exe;*.com", often with spaces round them.
std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  // Only spaces give an empty view; otherwise " *.exe " becomes "*.exe".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

FileChooser::FileChooser(const OpenFileRequest& request) : request_(request) {
  const std::string& initial = request.initialFileName;
  std::string start = platform::CurrentFolder();
  std::string wanted;
  if (!initial.empty()) {
    std::string absolute = initial.front() == '/' ? initial : platform::JoinPath(start, initial);
    if (platform::IsFolder(absolute)) {
      start = absolute;
    } else if (std::string parent = Parent(absolute); platform::IsFolder(parent)) {
      start = parent;
      wanted = LastName(absolute);
    }
  }
  // An unreadable start falls back to the root.
  if (!Enter(start))
    Enter("/");
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!wanted.empty() && entries_[i].name == wanted)
      selected_ = static_cast<int>(i);
  }
}

bool FileChooser::Lists(const std::string& name, bool executable) const {
  // Executables-only overrides any filters; with no filters every regular file is listed.
  if (request_.executablesOnly)
    return executable;
  if (request_.filters.empty())
    return true;
  // The first filter is the one in force; its patterns are separated by ";".
  std::string_view patterns = request_.filters.front().pattern;
  std::size_t start = 0;
  // For "*.exe; *.com", end is first the semicolon, giving "*.exe", then the text's end, giving
  // "*.com" once trimmed.
  while (start <= patterns.size()) {
    std::size_t end = std::min(patterns.find(';', start), patterns.size());
    if (platform::WildcardMatch(Trimmed(patterns.substr(start, end - start)), name))
      return true;
    start = end + 1;
  }
  return false;
}

bool FileChooser::Enter(const std::string& directory) {
  // A relative name is taken from the folder shown, so ".." and "sub" both resolve through
  // Normalised.
  std::string absolute = Normalised(directory.empty() || directory.front() != '/'
                                        ? platform::JoinPath(directory_, directory)
                                        : directory);
  std::optional<std::vector<platform::FolderEntry>> listed = platform::ListFolder(absolute);
  if (!listed)
    return false;
  std::vector<Entry> directories;
  std::vector<Entry> files;
  for (const platform::FolderEntry& item : *listed) {
    // This also drops any "." or ".." the listing holds; the single ".." shown is added below.
    if (item.name.empty() || item.name.front() == '.')
      continue;
    if (item.isDirectory)
      directories.push_back({item.name, true});
    else if (item.isFile && Lists(item.name, item.isExecutable))
      files.push_back({item.name, false});
  }
  // Plain byte order, so upper-case names sort before lower-case ones.
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  std::sort(directories.begin(), directories.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  entries_.clear();
  if (absolute != "/")
    entries_.push_back({"..", true});
  entries_.insert(entries_.end(), directories.begin(), directories.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  directory_ = absolute;
  selected_ = 0;
  return true;
}

void FileChooser::Select(int index) {
  if (entries_.empty())
    return;
  // With five entries, -3 selects 0 and 99 selects 4.
  selected_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
}

void FileChooser::SelectByLetter(char letter) {
  int count = static_cast<int>(entries_.size());
  // Steps start after the selection and end on it: with 2 selected of 5, indexes 3, 4, 0, 1, 2 are
  // tried; an empty list tries none, so the modulo never divides by zero.
  for (int step = 1; step <= count; ++step) {
    int index = (selected_ + step) % count;
    const std::string& name = entries_[static_cast<std::size_t>(index)].name;
    if (!name.empty() && platform::FoldAscii(name.front()) == platform::FoldAscii(letter)) {
      selected_ = index;
      return;
    }
  }
}

std::optional<std::string> FileChooser::Activate() {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size()))
    return {};
  const Entry& entry = entries_[static_cast<std::size_t>(selected_)];
  // The ".." entry goes through GoUp so the folder left gets selected.
  if (entry.name == "..") {
    GoUp();
    return {};
  }
  std::string path = platform::JoinPath(directory_, entry.name);
  if (entry.isDirectory) {
    Enter(path);
    return {};
  }
  return path;
}

std::optional<std::string> FileChooser::Choose(const std::string& typed) {
  if (typed.empty())
    return {};
  std::string path =
      Normalised(typed.front() == '/' ? typed : platform::JoinPath(directory_, typed));
  // Unlike Enter, a typed hidden name is not excluded; only the request's rule decides.
  std::optional<platform::FolderEntry> found = platform::LookUp(path);
  if (!found)
    return {};
  if (found->isDirectory) {
    Enter(path);
    return {};
  }
  if (found->isFile && Lists(found->name, found->isExecutable))
    return path;
  return {};
}

void FileChooser::GoUp() {
  if (directory_ == "/")
    return;
  std::string left = LastName(directory_);
  // A parent that cannot be read leaves everything as it was.
  if (!Enter(Parent(directory_)))
    return;
  // If the folder left is not listed, Enter's selection of the first entry stands.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].isDirectory && entries_[i].name == left)
      selected_ = static_cast<int>(i);
  }
}

}  // namespace framework
