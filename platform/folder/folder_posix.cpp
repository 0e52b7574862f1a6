/*
 * Describes folder entries on POSIX through stat, so links are followed. ListFolder takes names
 * from DirectoryReader, joins each to the folder and stats it; Described turns a stat result into
 * an entry for it, LookUp and the checks below.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/directory/directory_reader.h"
#include "platform/folder/folder.h"

namespace platform {

namespace {

// AT_EACCESS makes faccessat check the effective user's execute right rather than the real user's.
bool IsExecutable(const std::string& path, const struct stat& info) {
  return S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

FolderEntry Described(std::string name, const std::string& path, const struct stat& info) {
  FolderEntry entry;
  entry.name = std::move(name);
  entry.isDirectory = S_ISDIR(info.st_mode);
  entry.isFile = S_ISREG(info.st_mode);
  entry.isExecutable = IsExecutable(path, info);
  return entry;
}

}  // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
  DirectoryReader reader;
  if (!reader.Open(path))
    return std::nullopt;
  // A separator is added only when missing: "/usr" and "bin" give "/usr/bin", while "/" gives
  // "/bin".
  std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  std::vector<FolderEntry> entries;
  DirectoryEntry listed;
  while (reader.Next(listed)) {
    std::string full = prefix + std::string(listed.name);
    struct stat info;
    // A dangling link fails stat, but lstat describes the link itself, which is then listed as
    // neither file nor folder; only when both fail is the entry skipped.
    if (::stat(full.c_str(), &info) != 0 && ::lstat(full.c_str(), &info) != 0)
      continue;  // gone meanwhile
    entries.push_back(Described(std::string(listed.name), full, info));
  }
  return entries;
}

std::optional<FolderEntry> LookUp(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return std::nullopt;
  std::size_t slash = path.find_last_of('/');
  return Described(slash == std::string::npos ? path : path.substr(slash + 1), path, info);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && IsExecutable(path, info);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CurrentFolder() {
  struct Free {
    void operator()(char* text) const { std::free(text); }
  };
  // getcwd with a null buffer allocates the text with malloc, hence the free deleter; a null
  // result means failure.
  std::unique_ptr<char, Free> path(::getcwd(nullptr, 0));
  return path ? std::string(path.get()) : std::string("/");
}

}  // namespace platform
