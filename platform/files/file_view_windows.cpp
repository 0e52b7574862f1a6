#include "platform/files/file_view.h"

#include "platform/files/regular_file.h"

namespace platform {

// A 32-bit address space has no room to map large files whole, and they are
// what a view would be for: files are read here.
FileView::FileView(const RegularFile&) {}

FileView::~FileView() = default;

bool FileView::Shrank() const {
  return false;
}

}  // namespace platform
