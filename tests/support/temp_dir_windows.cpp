// Scratch folders on Windows, the twins of temp_dir_posix.cpp.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

namespace {

// Names with the "\\?\" prefix and in wide characters, so that a tree a test made past 260
// characters, or in names outside the code page, goes too.
std::wstring LongName(const std::wstring& path) {
  return L"\\\\?\\" + path;
}

std::wstring Wide(const std::string& path) {
  const int length =
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
  return wide;
}

// Read-only and hidden files are cleared of their attributes first: a test may have set them.
// A linked folder goes as the link alone, never with what it points at.
void Remove(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(LongName(path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring child = path + L"\\" + name;
      ::SetFileAttributesW(LongName(child).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::DeleteFileW(LongName(child).c_str());
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        ::RemoveDirectoryW(LongName(child).c_str());
      else
        Remove(child);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(LongName(path).c_str());
}

}  // namespace

TempDir::TempDir(const std::string& name) {
  char base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH)
    throw std::runtime_error("no temporary folder");
  std::string folder(base, length);
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = folder + "\\" + name + std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(::GetTickCount() + attempt);
    if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  Remove(Wide(path_));
}

std::string TempDir::operator/(const std::string& relative) const {
  std::string joined = path_ + "\\" + relative;
  for (char& c : joined) {
    if (c == '/')
      c = '\\';
  }
  return joined;
}

}  // namespace testing_support
