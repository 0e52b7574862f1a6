#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>

namespace testing_support {

// The system's own parts (making, removing, joining) are in temp_dir_posix.cpp and
// temp_dir_windows.cpp.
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
