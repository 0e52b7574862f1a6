#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One entry of a folder as a person choosing a file sees it: symbolic links
// are followed, so a link to a folder is a folder and a link to a program is
// a program.
struct FolderEntry {
  std::string name;
  bool isDirectory = false;
  // A regular file; devices, pipes, sockets and dangling links are neither this
  // nor a directory.
  bool isFile = false;
  // A regular file this user may run (see IsExecutableFile).
  bool isExecutable = false;
};

// The entries of the folder at `path` in the order the system lists them,
// without "." and ".."; nothing when the folder cannot be read. An entry that
// vanishes while it is looked at is left out.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path);

// The one rule for "a program the user may run": a regular file (links
// followed) that the effective user has the right to execute.
bool IsExecutableFile(const std::string& path);

// What `path` names, links followed, with its last component as the name;
// nothing when it does not exist.
std::optional<FolderEntry> LookUp(const std::string& path);

// Whether `path` names a folder, links followed.
bool IsFolder(const std::string& path);

// The current working folder as an absolute path; "/" when it cannot be told.
std::string CurrentFolder();

}  // namespace platform
