#include "platform/path/path.h"

namespace platform {

void NormalizeDirectory(std::string& directory) {
  bool hadSlash = directory.find('/') != std::string::npos;
  while (!directory.empty() && (directory.back() == '/' || directory.back() == ' ')) {
    directory.pop_back();
  }
  // Removing the separators of "/" (or "//", "/ ") would leave nothing to
  // search; what the user meant is the root.
  if (directory.empty() && hadSlash)
    directory = "/";
}

}  // namespace platform
