#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "platform/files/regular_file.h"
#include "platform/files/start_directory.h"
#include "platform/path/path.h"

namespace platform {

// The handle is kept as a run-time descriptor (closing it closes the handle),
// so this system shares the class's one descriptor member.
RegularFile::RegularFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    return;
  // Shared for reading and writing: a file another program has open, even for
  // writing, is still read. A device name (CON, NUL, a pipe) opens as
  // something that is not a disk file and is closed again unread.
  HANDLE handle = ::CreateFileA(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return;
  LARGE_INTEGER size;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size) ||
      size.QuadPart < 0) {
    ::CloseHandle(handle);
    return;
  }
  int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return;
  }
  descriptor_ = descriptor;
  size_ = size.QuadPart;
}

RegularFile::RegularFile(const StartDirectory& start, std::string_view below) {
  if (!start.IsOpen()) {
    return;
  }
  *this = RegularFile(below.empty() ? start.path_ : JoinPath(start.path_, below));
}

void RegularFile::Close() {
  if (descriptor_ >= 0) {
    ::_close(descriptor_);
    descriptor_ = -1;
  }
  size_ = 0;
}

std::size_t RegularFile::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const {
  if (descriptor_ < 0 || offset < 0)
    return 0;
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
  std::size_t done = 0;
  while (done < count) {
    std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED position = {};
    position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD chunk = count - done > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count - done);
    DWORD got = 0;
    if (!::ReadFile(handle, buffer + done, chunk, &got, &position) || got == 0)
      break;  // end of file or a read error: the caller gets what was read
    done += got;
  }
  return done;
}

}  // namespace platform
