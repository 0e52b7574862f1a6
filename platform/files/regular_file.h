#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class StartDirectory;

// A file opened for reading its bytes, and only if it is a regular file.
//
// Named pipes, sockets and devices are refused: they are opened without
// waiting (a pipe without a writer does not block) and closed again without a
// byte read, so looking into a tree that holds them (a search from "/" meets
// /dev) never blocks.
// The open takes no lock and asks for no exclusive access: a file that another
// program has open is read like any other. The descriptor is closed when the
// object is destroyed, on every path.
class RegularFile {
 public:
  RegularFile() = default;
  // Opens path as named, links followed; paths of any length are opened.
  // IsOpen() tells whether that worked.
  explicit RegularFile(const std::string& path);
  // Opens below, a path relative to start, without following a link on the
  // way; only its last component may be a link to a file.
  RegularFile(const StartDirectory& start, std::string_view below);
  ~RegularFile() { Close(); }

  RegularFile(RegularFile&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0)) {}
  RegularFile& operator=(RegularFile&& other) noexcept {
    if (this != &other) {
      Close();
      descriptor_ = std::exchange(other.descriptor_, -1);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }

  // The size in bytes when the file was opened; 0 when it is not open.
  std::int64_t Size() const { return size_; }

  // Reads up to count bytes starting at offset into buffer and returns how
  // many were read. Fewer than count means the end of the file was reached or
  // reading failed; interrupted and partial reads are retried.
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t count) const;

 private:
  friend class FileView;

  void Adopt(int descriptor);
  // Closes the descriptor, the one call that differs between systems.
  void Close();

  int descriptor_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace platform
