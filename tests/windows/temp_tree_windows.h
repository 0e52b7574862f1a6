/*
 * Makes a uniquely named directory under the system temporary path when constructed, lets a test
 * add folders and files to it by relative backslash paths, and deletes the whole tree, depth
 * first, when destroyed. Copying is deleted, so each object is the sole owner of its root.
 * Construction throws if there is no temporary path or no directory could be made.
 */
#pragma once

// A scratch directory tree on Windows, the twin of the POSIX temp_tree.h.
// Paths are relative to its root and use "\"; the tree is removed again.

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

class WindowsTempTree {
 public:
  WindowsTempTree() {
    char base[MAX_PATH];
    DWORD length = ::GetTempPathA(MAX_PATH, base);
    if (length == 0 || length >= MAX_PATH)
      throw std::runtime_error("no temporary directory");
    // The name joins the process id with the tick count plus the attempt number. If a name is
    // taken, the next attempt tries the following number, up to 1000 tries.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
      std::string candidate = std::string(base) + "morvel-tree-" +
                              std::to_string(::GetCurrentProcessId()) + "-" +
                              std::to_string(::GetTickCount() + attempt);
      if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
        root_ = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary directory");
  }
  ~WindowsTempTree() { Remove(root_); }
  WindowsTempTree(const WindowsTempTree&) = delete;
  WindowsTempTree& operator=(const WindowsTempTree&) = delete;

  const std::string& Root() const { return root_; }
  // Joins the parts without normalizing them: Path("sub\\a.c") gives root_ + "\\sub\\a.c".
  std::string Path(std::string_view relative) const { return root_ + "\\" + std::string(relative); }

  void Directory(std::string_view relative) const {
    if (!::CreateDirectoryA(Path(relative).c_str(), nullptr))
      throw std::runtime_error("CreateDirectoryA failed");
  }
  // CREATE_NEW makes an existing file throw rather than be overwritten. Attributes such as
  // read-only or hidden are set at creation.
  void File(std::string_view relative, std::string_view contents = {},
            DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    HANDLE file = ::CreateFileA(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      throw std::runtime_error("CreateFileA failed");
    DWORD written = 0;
    ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    ::CloseHandle(file);
  }

 private:
  static void Remove(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
          continue;
        std::string child = path + "\\" + name;
        ::SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(child);
        else
          ::DeleteFileA(child.c_str());
      } while (::FindNextFileA(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryA(path.c_str());
  }

  std::string root_;
};

}  // namespace testing_support
