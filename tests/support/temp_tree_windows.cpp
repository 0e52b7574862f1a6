// The tree fixture's entries on Windows, the twins of temp_tree_posix.cpp.
#include <windows.h>

#include <stdexcept>

#include "tests/support/temp_tree.h"

namespace testing_support {

// CreateDirectoryA fails on an existing entry or a missing parent, so both throw.
void TempTree::Directory(std::string_view relative) const {
  if (!::CreateDirectoryA(Path(relative).c_str(), nullptr))
    throw std::runtime_error("CreateDirectoryA failed");
}

void TempTree::File(std::string_view relative, std::string_view contents) const {
  // CREATE_NEW fails if the file exists, and share mode 0 keeps other opens out while it is
  // written.
  HANDLE file = ::CreateFileA(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::runtime_error("CreateFileA failed");
  DWORD written = 0;
  // A short write counts as failure; the handle is closed before the throw, so it never leaks.
  const bool complete =
      ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
      written == contents.size();
  ::CloseHandle(file);
  if (!complete)
    throw std::runtime_error("WriteFile failed");
}

}  // namespace testing_support
