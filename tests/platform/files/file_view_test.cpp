/*
 * Tests FileView, which exposes a RegularFile's bytes in place. A view matches the file's
 * contents, and an empty file gives a null view. If the file is shortened while viewed, reading
 * past the new end gives zeros instead of a fault, and Shrank reports that it happened.
 */
#include "platform/files/file_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files/regular_file.h"
#include "tests/support/temp_dir.h"

namespace {

class FileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 × 65536 + 100 = 196708 bytes, crossing several 64 KiB boundaries. The first byte of each
    // 4096-byte block gets a letter ('a' at 0, 'b' at 4096, and so on, wrapping after 26), so
    // misplaced blocks would show.
    contents_.assign(3 * 65536 + 100, 'x');
    for (std::size_t i = 0; i < contents_.size(); i += 4096)
      contents_[i] = static_cast<char>('a' + i / 4096 % 26);
    path_ = folder_.Write("data", contents_);
  }
  testing_support::TempDir folder_;
  std::string path_;
  std::string contents_;
};

TEST_F(FileViewTest, ShowsTheFileBytesInPlace) {
  const platform::RegularFile file(path_);
  const platform::FileView view(file);
  ASSERT_NE(view.Bytes(), nullptr);
  ASSERT_EQ(view.Size(), contents_.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Bytes()), view.Size()), contents_);
  EXPECT_FALSE(view.Shrank());
}

TEST_F(FileViewTest, EmptyFileHasNoView) {
  std::filesystem::resize_file(path_, 0);
  const platform::RegularFile file(path_);
  const platform::FileView view(file);
  EXPECT_EQ(view.Bytes(), nullptr);
}

// Another program may shorten the file while it is viewed: the bytes past its
// new end read as zeros instead of bringing the program down.
TEST_F(FileViewTest, FileShortenedWhileViewedReadsZerosPastItsNewEnd) {
  const platform::RegularFile file(path_);
  const platform::FileView view(file);
  ASSERT_NE(view.Bytes(), nullptr);
  // Truncates to 4096 bytes, keeping only the first block, which starts with 'a'.
  ASSERT_EQ(truncate(path_.c_str(), 4096), 0);
  // Read through volatile, so every access really touches the mapping and none is optimised away.
  const auto* bytes = reinterpret_cast<const volatile unsigned char*>(view.Bytes());
  EXPECT_EQ(bytes[0], 'a');
  std::size_t nonZero = 0;
  for (std::size_t i = 4096; i < view.Size(); ++i)
    nonZero += bytes[i] != 0 ? 1 : 0;
  EXPECT_EQ(nonZero, 0u);
  EXPECT_TRUE(view.Shrank());
  // A later view of the shorter file is sound again.
  const platform::RegularFile again(path_);
  const platform::FileView second(again);
  ASSERT_NE(second.Bytes(), nullptr);
  EXPECT_EQ(second.Size(), 4096u);
  EXPECT_FALSE(second.Shrank());
}

}  // namespace
