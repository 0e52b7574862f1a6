#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/busy_clock.h"

namespace platform {

// Per-user settings as a tree of backslash-separated key paths holding named
// string and 32-bit integer values. On Windows they are the registry under
// HKEY_CURRENT_USER, each call opening and closing its keys; everywhere else
// they are one SQLite database, as follows.
//
// The store keeps one connection for its life, opened at the first call (and
// again when the file has been replaced), and runs every call as one
// transaction; two running copies of the program share the values and the last
// writer wins value by value. The database is in WAL mode, so reads never wait
// for a writer. A write that finds another process holding the write lock waits
// at most about a second, and the writes that follow it within the same user
// action (calls less than a quarter of a second apart) share that wait; then
// they fail silently and nothing stored is lost. That time is told and slept
// by the store's BusyClock (busy_clock.h), the steady clock unless one is
// given. While the store is open SQLite keeps two companion files beside the
// database (-wal and -shm); when it is destroyed every value is checkpointed
// into the database file itself, so a copy of that one file holds all the
// settings.
//
// A database that cannot be opened, is not a database, or belongs to something
// else is never changed: reads give nullopt, writes return false, and one line on
// standard error says so (once per path for the life of the process). A store
// that can be read but not written (a read-only file or folder, or a full disk
// where its companion files cannot be created) gives its values and refuses
// writes with that one line. So does a store from a newer Morvel (PRAGMA
// user_version above the layout this one knows), read where its layout allows;
// its line comes at once.
//
// Only the user-interface thread uses the store; it takes no locks of its own.
class SettingsStore {
 public:
  // ${XDG_CONFIG_HOME:-$HOME/.config}/<registryKey>/registry.sqlite, where
  // XDG_CONFIG_HOME counts only when set and absolute. Empty when no home is
  // known. On Windows: "HKEY_CURRENT_USER".
  static std::string DefaultDatabasePath(std::string_view registryKey);

  explicit SettingsStore(std::string databasePath);
  // busyClock must outlive the store. The registry never makes a call wait,
  // so on Windows it is never asked.
  SettingsStore(std::string databasePath, BusyClock& busyClock);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::string& DatabasePath() const { return databasePath_; }

  // keyPath is a backslash-separated key path such as
  // "Software\\Quenlith\\morvel\\Find Files Dialog"; empty components are ignored.
  // Reads create the missing keys (every ancestor too). Both systems read a
  // value by the rule of value_data.h, whatever its stored type: a string read
  // takes the bytes before the first zero byte, or the whole value when it
  // holds none; an integer read takes data of exactly 4 bytes, little-endian,
  // and nothing else. A value that is missing or cannot be read is nullopt.
  std::optional<std::string> ReadString(std::string_view keyPath, std::string_view name);
  std::optional<std::int32_t> ReadInt(std::string_view keyPath, std::string_view name);

  // A string value ends at its first zero byte. Both return false when nothing was
  // stored.
  bool WriteString(std::string_view keyPath, std::string_view name, std::string_view value);
  bool WriteInt(std::string_view keyPath, std::string_view name, std::int32_t value);

 private:
  // The system's store of value bytes: one SQLite connection, or nothing for
  // the registry.
  struct Backend;

  // The bytes of one value, or nullopt when the key path has no component.
  std::optional<std::string> ReadValue(std::string_view keyPath, std::string_view name);

  // The bytes of one value, by the key path's every ancestor and itself
  // ({"a", "a\\b"} for "a\\b", never empty) and the value's name. One
  // implementation per system; the typed reads and writes above are shared.
  std::optional<std::string> ReadData(const std::vector<std::string>& keyPaths,
                                      std::string_view name);
  bool WriteData(const std::vector<std::string>& keyPaths, std::string_view name, int type,
                 std::string_view data);

  std::string databasePath_;
  std::unique_ptr<Backend> backend_;
};

}  // namespace platform
