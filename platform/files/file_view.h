#pragma once

#include <cstddef>

namespace platform {

class RegularFile;

// The bytes of an open regular file seen in place, where the system can map a
// file into memory: reading them copies nothing. Where it cannot (or the file
// is empty), Bytes() is null and the file is read instead.
//
// A file that another program shortens while it is viewed does not bring the
// program down: the bytes past its new end read as zeros from then on, and
// Shrank() tells that they are no longer the file's.
class FileView {
 public:
  explicit FileView(const RegularFile& file);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // The file's first byte, Size() bytes in all; null when there is no view.
  const unsigned char* Bytes() const { return bytes_; }
  std::size_t Size() const { return size_; }
  bool Shrank() const;

 private:
  const unsigned char* bytes_ = nullptr;
  std::size_t size_ = 0;
  int slot_ = -1;  // the view's place among those guarded against shrinking
};

}  // namespace platform
