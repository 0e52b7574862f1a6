// ScanFile in its three modes against the plain byte-by-byte reading of its
// rules that its tests hold it against too, on arbitrary bytes, both case
// settings. The fuzz build reads in small blocks (MORVEL_SCAN_BLOCK_BYTES),
// so block edges are met all the time.
//
// Input: a flags byte (bit 0 Ignore Case; bits 1-2 the mode: test, list
// matches, context line), a number byte (the text's length, or the context
// line), the search text, then the file's bytes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/start_folder.h"
#include "tests/engine/reference_scan.h"

namespace {

constexpr std::string_view kIndent = "    ";

const std::string& ScratchPath() {
  static const std::string path = "/dev/shm/morvel-fuzz-scan-" + std::to_string(::getpid());
  static const bool removedAtExit = std::atexit([] { ::unlink(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const bool ignoreCase = (data[0] & 1) != 0;
  const int modeChoice = (data[0] >> 1) & 3;
  const std::size_t number = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string_view searchText;
  std::string_view file = rest;
  int mode = 0;
  if (modeChoice <= 1) {
    mode = modeChoice;
    const std::size_t textLength = std::min(number % 48, rest.size());
    searchText = rest.substr(0, textLength);
    file = rest.substr(textLength);
  } else {
    mode = -static_cast<int>(number + 1);
  }

  const std::string& path = ScratchPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
      std::fclose(out) != 0) {
    std::abort();
  }
  if (scan_reference::ScanFileOutcome(engine::StartFolder(), searchText, path, mode, ignoreCase,
                                      kIndent, ";") !=
      scan_reference::ReferenceScan(file, searchText, mode, ignoreCase, kIndent, ";")) {
    std::abort();
  }
  return 0;
}
