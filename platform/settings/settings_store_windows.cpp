#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/settings/settings_store.h"
#include "platform/settings/value_data.h"

namespace platform {

namespace {

// The key path as the registry takes it: empty components dropped.
std::string CleanKeyPath(std::string_view keyPath) {
  std::string path;
  while (!keyPath.empty()) {
    std::size_t end = keyPath.find('\\');
    std::string_view component = keyPath.substr(0, end);
    keyPath = end == std::string_view::npos ? std::string_view() : keyPath.substr(end + 1);
    if (component.empty())
      continue;
    if (!path.empty())
      path += '\\';
    path += component;
  }
  return path;
}

// One key of HKEY_CURRENT_USER, opened (and created with every missing
// ancestor) for one operation and closed at its end.
class Key {
 public:
  Key(std::string_view keyPath, bool forWriting) {
    std::string path = CleanKeyPath(keyPath);
    if (path.empty() || path.find('\0') != std::string::npos)
      return;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                          nullptr) == ERROR_SUCCESS) {
      return;
    }
    key_ = nullptr;
    // Where keys cannot be created, a value stored already is still worth reading.
    if (!forWriting && ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE,
                                       &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~Key() {
    if (key_)
      ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::optional<std::string> ReadValue(std::string_view keyPath, std::string_view name) {
  Key key(keyPath, false);
  std::string valueName(name);
  if (!key.Get() || valueName.find('\0') != std::string::npos)
    return std::nullopt;
  std::string data;
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(data.size());
    LONG status = ::RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_SUCCESS && size <= data.size()) {
      data.resize(size);
      return data;
    }
    // A value written meanwhile may have grown: ask again with its size.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
      return std::nullopt;
    data.resize(size);
  }
  return std::nullopt;
}

bool WriteValue(std::string_view keyPath, std::string_view name, DWORD type,
                const std::string& data) {
  Key key(keyPath, true);
  std::string valueName(name);
  if (!key.Get() || valueName.find('\0') != std::string::npos)
    return false;
  return ::RegSetValueExA(key.Get(), valueName.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

}  // namespace

// The registry needs no file: the store is the current user's branch of it.
std::string SettingsStore::DefaultDatabasePath(std::string_view /*registryKey*/) {
  return "HKEY_CURRENT_USER";
}

// Every operation opens its keys and closes them again: nothing is held between operations.
struct SettingsStore::Connection {};

SettingsStore::SettingsStore(std::string databasePath) : databasePath_(std::move(databasePath)) {}

SettingsStore::~SettingsStore() = default;

std::optional<std::string> SettingsStore::ReadString(std::string_view keyPath,
                                                     std::string_view name) {
  std::optional<std::string> data = ReadValue(keyPath, name);
  if (data)
    data->resize(std::min(data->size(), data->find('\0')));
  return data;
}

std::optional<std::int32_t> SettingsStore::ReadInt(std::string_view keyPath,
                                                   std::string_view name) {
  std::optional<std::string> data = ReadValue(keyPath, name);
  return data ? IntFromData(*data) : std::nullopt;
}

bool SettingsStore::WriteString(std::string_view keyPath, std::string_view name,
                                std::string_view value) {
  return WriteValue(keyPath, name, REG_SZ, StringData(value));
}

bool SettingsStore::WriteInt(std::string_view keyPath, std::string_view name, std::int32_t value) {
  return WriteValue(keyPath, name, REG_DWORD, IntData(value));
}

}  // namespace platform
