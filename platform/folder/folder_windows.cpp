/*
 * Answers the same folder questions on Windows from file attributes instead of stat, and an entry
 * is a program by its extension, not by a permission. ListFolder enumerates "folder\*" and LookUp
 * reads one path; both build entries through Described.
 */
#include <windows.h>

#include <cstring>

#include "platform/folder/folder.h"
#include "platform/path/path.h"
#include "platform/text/ascii_case.h"

namespace platform {

namespace {

// A program on this system is a file whose extension says the system runs it.
bool HasProgramExtension(std::string_view name) {
  // Matched at the end, ignoring ASCII case, and only on a longer name: "SETUP.EXE" is a program,
  // ".exe" alone is not.
  for (std::string_view extension : {".exe", ".com", ".bat", ".cmd"}) {
    if (name.size() > extension.size() &&
        EqualIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension)) {
      return true;
    }
  }
  return false;
}

FolderEntry Described(std::string name, DWORD attributes) {
  FolderEntry entry;
  entry.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.isFile = !entry.isDirectory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  entry.isExecutable = entry.isFile && HasProgramExtension(name);
  // The name is moved only after HasProgramExtension has read it.
  entry.name = std::move(name);
  return entry;
}

std::string Joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // A separator is added unless the folder already ends in either slash: "c:\dir" gives
  // "c:\dir\*", "c:\" gives "c:\*".
  if (!path.empty() && !EndsWithSeparator(path) && path.back() != '/') {
    path += kPathSeparator;
  }
  path.append(name);
  return path;
}

}  // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
  // A missing path or non-folder gives nothing; a folder whose search then fails gives an empty
  // list instead.
  if (path.empty() || !IsFolder(path)) {
    return std::nullopt;
  }
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(Joined(path, "*").c_str(), &data);
  std::vector<FolderEntry> entries;
  if (find == INVALID_HANDLE_VALUE) {
    return entries;
  }
  do {
    if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) {
      entries.push_back(Described(data.cFileName, data.dwFileAttributes));
    }
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return entries;
}

std::optional<FolderEntry> LookUp(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES) {
    return std::nullopt;
  }
  // The name starts after the last '\', '/' or ':', so "c:run.bat" gives "run.bat".
  const std::size_t last = path.find_last_of("\\/:");
  return Described(last == std::string::npos ? path : path.substr(last + 1), attributes);
}

bool IsExecutableFile(const std::string& path) {
  std::optional<FolderEntry> entry = LookUp(path);
  return entry && entry->isExecutable;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = ::GetCurrentDirectoryA(sizeof buffer, buffer);
  // Zero means failure, and a length above MAX_PATH is the size needed when the buffer is too
  // small; both fall back to the root separator.
  if (length == 0 || length > MAX_PATH) {
    return std::string(1, kPathSeparator);
  }
  return std::string(buffer, length);
}

}  // namespace platform
