// The settings store opened on an arbitrary file: it may refuse the file, but
// it never crashes, and a value it says it stored reads back as stored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/settings/settings_store.h"

namespace {

void RemoveScratchFiles();

// Registered for exit after the path exists, so it runs before the path goes.
const std::string& ScratchPath() {
  static const std::string path =
      "/dev/shm/morvel-fuzz-settings-" + std::to_string(::getpid()) + ".sqlite";
  static const bool removedAtExit = std::atexit(RemoveScratchFiles) == 0;
  (void)removedAtExit;
  return path;
}

void RemoveScratchFiles() {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    ::unlink((ScratchPath() + suffix).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RemoveScratchFiles();
  std::FILE* out = std::fopen(ScratchPath().c_str(), "wb");
  if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
    std::abort();
  }
  const std::string section = "Software\\Quenlith\\morvel\\Find Files Dialog";
  {
    platform::SettingsStore store(ScratchPath());
    store.ReadString(section, "Search Directory");
    store.ReadInt(section, "Subdirectory Flag");
    store.ReadString("Software\\Quenlith\\morvel\\List Files Dialog", "Editor");
    if (store.WriteString(section, "Search Pattern", "needle") &&
        store.ReadString(section, "Search Pattern") != std::optional<std::string>("needle")) {
      std::abort();
    }
    if (store.WriteInt(section, "Ignore Case Flag", -2) &&
        store.ReadInt(section, "Ignore Case Flag") != std::optional<std::int32_t>(-2)) {
      std::abort();
    }
  }
  return 0;
}
