#include <windows.h>

#include <utility>

#include "platform/settings/settings_store.h"
#include "platform/settings/value_data.h"

// The shared layer hands over the registry's own type numbers.
static_assert(platform::kStringValueType == REG_SZ && platform::kIntegerValueType == REG_DWORD);

namespace platform {

namespace {

// One key of HKEY_CURRENT_USER, opened (and created with every missing
// ancestor) for one operation and closed at its end.
class Key {
 public:
  Key(const std::string& path, bool forWriting) {
    if (path.find('\0') != std::string::npos)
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

}  // namespace

// The registry needs no file: the store is the current user's branch of it.
std::string SettingsStore::DefaultDatabasePath(std::string_view /*registryKey*/) {
  return "HKEY_CURRENT_USER";
}

// Every operation opens its keys and closes them again: nothing is held between operations.
struct SettingsStore::Backend {};

SettingsStore::SettingsStore(std::string databasePath, BusyClock& /*busyClock*/)
    : databasePath_(std::move(databasePath)) {}

SettingsStore::~SettingsStore() = default;

// The registry creates a key's missing ancestors itself.
std::optional<std::string> SettingsStore::ReadData(const std::vector<std::string>& keyPaths,
                                                   std::string_view name) {
  Key key(keyPaths.back(), false);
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

bool SettingsStore::WriteData(const std::vector<std::string>& keyPaths, std::string_view name,
                              int type, std::string_view data) {
  Key key(keyPaths.back(), true);
  std::string valueName(name);
  if (!key.Get() || valueName.find('\0') != std::string::npos)
    return false;
  return ::RegSetValueExA(key.Get(), valueName.c_str(), 0, static_cast<DWORD>(type),
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

}  // namespace platform
