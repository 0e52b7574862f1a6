// The Windows twin of the scratch folder in script_runner.cpp.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/script_runner.h"

namespace testing_support {

TempDir::TempDir() {
  char base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH)
    throw std::runtime_error("no temporary folder");
  std::string folder(base, length);
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = folder + "\\morvel-test-" + std::to_string(::GetCurrentProcessId()) +
                            "-" + std::to_string(::GetTickCount() + attempt);
    if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::operator/(const std::string& relative) const {
  std::string joined = path_ + "\\" + relative;
  for (char& c : joined) {
    if (c == '/')
      c = '\\';
  }
  return joined;
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
  std::string full = *this / relative;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream file(full, std::ios::binary);
  file << content;
  return full;
}

std::string TempDir::MakeDir(const std::string& relative) const {
  std::string full = *this / relative;
  std::filesystem::create_directories(full);
  return full;
}

}  // namespace testing_support
