// The typed reads and writes, one rule for both systems: each system's file
// only moves the bytes of a value in and out of its store.
#include "platform/settings/settings_store.h"

#include <utility>

#include "platform/settings/value_data.h"

namespace platform {
namespace {

// "a\\b\\c" -> {"a", "a\\b", "a\\b\\c"}; empty components are dropped.
std::vector<std::string> KeyPathWithAncestors(std::string_view keyPath) {
  std::vector<std::string> paths;
  std::string path;
  // Example: "\\a\\\\b\\" splits into "", "a", "", "b" and yields {"a", "a\\b"}, because empty
  // components are skipped.
  while (!keyPath.empty()) {
    const std::size_t end = keyPath.find('\\');
    const std::string_view component = keyPath.substr(0, end);
    // With no separator left, the rest is the last component, and emptying keyPath ends the loop.
    keyPath = end == std::string_view::npos ? std::string_view() : keyPath.substr(end + 1);
    if (component.empty())
      continue;
    // The separator goes only between kept components, so no result starts with or doubles a
    // backslash.
    if (!path.empty())
      path += '\\';
    path += component;
    // Every prefix is kept, from the top down, so the last element is the whole normalized path.
    paths.push_back(path);
  }
  return paths;
}

}  // namespace

// Uses the steady clock, so a write that waits for another process's lock really sleeps.
SettingsStore::SettingsStore(std::string databasePath)
    : SettingsStore(std::move(databasePath), BusyClock::Steady()) {}

std::optional<std::string> SettingsStore::ReadValue(std::string_view keyPath,
                                                    std::string_view name) {
  const std::vector<std::string> keyPaths = KeyPathWithAncestors(keyPath);
  // A key path made only of separators, or empty, has no components; the read gives nullopt
  // without asking the store.
  return keyPaths.empty() ? std::nullopt : ReadData(keyPaths, name);
}

std::optional<std::string> SettingsStore::ReadString(std::string_view keyPath,
                                                     std::string_view name) {
  const std::optional<std::string> data = ReadValue(keyPath, name);
  return data ? std::optional(StringFromData(*data)) : std::nullopt;
}

std::optional<std::int32_t> SettingsStore::ReadInt(std::string_view keyPath,
                                                   std::string_view name) {
  const std::optional<std::string> data = ReadValue(keyPath, name);
  // IntFromData itself decides whether the bytes make an integer; its nullopt passes straight
  // through.
  return data ? IntFromData(*data) : std::nullopt;
}

bool SettingsStore::WriteString(std::string_view keyPath, std::string_view name,
                                std::string_view value) {
  const std::vector<std::string> keyPaths = KeyPathWithAncestors(keyPath);
  // An empty key path is refused with false; otherwise WriteData gets every ancestor path, the
  // type tag and the encoded bytes.
  return !keyPaths.empty() && WriteData(keyPaths, name, kStringValueType, StringData(value));
}

bool SettingsStore::WriteInt(std::string_view keyPath, std::string_view name, std::int32_t value) {
  const std::vector<std::string> keyPaths = KeyPathWithAncestors(keyPath);
  return !keyPaths.empty() && WriteData(keyPaths, name, kIntegerValueType, IntData(value));
}

}  // namespace platform
