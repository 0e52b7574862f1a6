/*
 * Turns every '/' into '\', then strips trailing '\' and spaces: "c:/dir/ " becomes "c:\dir".
 */
#include "platform/path/path.h"

namespace platform {

void NormalizeDirectory(std::string& directory) {
  for (char& c : directory) {
    if (c == '/')
      c = '\\';
  }
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == ' ')) {
    directory.pop_back();
  }
}

}  // namespace platform
