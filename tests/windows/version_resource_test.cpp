// The Windows program carries its icon and a version resource whose values are the identity
// values, as Explorer's Properties and Add/Remove Programs read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/identity.h"

namespace {

// One string of the program's version resource (US English, Unicode), or "" when it has none.
std::string VersionString(const std::vector<char>& info, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(info.data(), path.c_str(), &value, &length) || length == 0)
    return "";
  return std::string(static_cast<const char*>(value));
}

TEST(VersionResourceTest, NamesTheProductTheCompanyAndTheIdentityVersion) {
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(MORVEL_BINARY, &handle);
  ASSERT_GT(size, 0u) << "no version resource in " << MORVEL_BINARY;
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoA(MORVEL_BINARY, 0, size, info.data()));

  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"ProductName", res::kProductName},     {"CompanyName", res::kRegistryKey},
      {"ProductVersion", res::VersionText()}, {"FileVersion", res::VersionText()},
      {"OriginalFilename", "morvel.exe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VersionString(info, c.name), c.expected) << c.name;
  EXPECT_EQ(VersionString(info, "ProductVersion"), "1.0b1");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), static_cast<WORD>(res::kMajorVersion));
  EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), static_cast<WORD>(res::kMinorVersion));
  // A release suffix marks a pre-release.
  EXPECT_EQ((fixed->dwFileFlags & VS_FF_PRERELEASE) != 0, *res::kReleaseSuffix != '\0');
}

TEST(VersionResourceTest, CarriesTheProgramsIcon) {
  HMODULE module = ::LoadLibraryExA(MORVEL_BINARY, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC group =
      ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  EXPECT_NE(group, nullptr);
  if (group) {
    // Sizes from 16 to 256 pixels, so that every view of Explorer has one.
    EXPECT_GE(::SizeofResource(module, group), 6u + 5u * 14u);
  }
  ::FreeLibrary(module);
}

}  // namespace
