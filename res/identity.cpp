/*
 * Joins the identity constants into the version text, which the window title then embeds.
 */
#include "res/identity.h"

namespace res {

std::string VersionText() {
  return std::to_string(kMajorVersion) + "." + std::to_string(kMinorVersion) + kReleaseSuffix;
}

std::string WindowTitle() {
  return std::string(kProductName) + " - version " + VersionText();
}

}  // namespace res
