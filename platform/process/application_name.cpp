#include "platform/path/path.h"
#include "platform/process/process.h"

namespace platform {

std::string ApplicationNameFromPath(std::string_view path) {
  std::string_view name = LastName(path);
  // A leading period belongs to the name, so ".hidden" stays ".hidden".
  std::size_t stemStart = name.find_first_not_of('.');
  if (stemStart == std::string_view::npos)
    return std::string(name);
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > stemStart)
    name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace platform
