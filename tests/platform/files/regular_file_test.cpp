/*
 * Tests RegularFile, a handle that opens only regular files. It covers positioned reads at any
 * offset, including short and out-of-range reads, refusal of anything that is not a regular file,
 * transfer of the open file by move, and offsets beyond 32 bits.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir directory_;
};

TEST_F(RegularFileTest, ReadsBytesAtAnyOffset) {
  const platform::RegularFile file(directory_.Write("data", std::string("ab\0\r\ncd", 7)));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 7);
  // A read starting at offset 5 for 10 bytes returns only the 2 bytes left. Reads at or past the
  // end, and at a negative offset, return nothing.
  const struct {
    std::int64_t offset;
    std::size_t count;
    std::string expected;
  } cases[] = {
      {0, 7, std::string("ab\0\r\ncd", 7)},
      {3, 2, "\r\n"},
      {5, 10, "cd"},
      {7, 1, ""},
      {99, 1, ""},
      {-1, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // Prefilled with '?', so only the first `got` bytes are compared and any overrun would show.
    std::string buffer(c.count, '?');
    const std::size_t got = file.ReadAt(c.offset, buffer.data(), c.count);
    EXPECT_EQ(buffer.substr(0, got), c.expected);
  }
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFile) {
  const std::string fifo = directory_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string dangling = directory_ / "dangling";
  ASSERT_EQ(symlink((directory_ / "gone").c_str(), dangling.c_str()), 0);
  // A FIFO, a dangling link, a directory, a missing path, a device and the empty path. Each must
  // give a closed file of size 0 that reads no bytes.
  for (const std::string& path : {fifo, dangling, directory_.Path(), directory_ / "missing",
                                  std::string("/dev/null"), std::string()}) {
    SCOPED_TRACE(path);
    const platform::RegularFile file(path);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), 0);
    char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u);
  }
}

TEST_F(RegularFileTest, MovingHandsTheOpenFileOver) {
  platform::RegularFile first(directory_.Write("one", "1"));
  platform::RegularFile second(std::move(first));
  // A moved-from RegularFile reports itself closed.
  EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from state is defined
  ASSERT_TRUE(second.IsOpen());
  platform::RegularFile third(directory_.Write("two", "22"));
  // Move-assignment replaces third's own file ("two", 2 bytes) with first's ("one", 1 byte).
  third = std::move(second);
  ASSERT_TRUE(third.IsOpen());
  EXPECT_EQ(third.Size(), 1);
  char byte = 0;
  EXPECT_EQ(third.ReadAt(0, &byte, 1), 1u);
  EXPECT_EQ(byte, '1');
}

TEST_F(RegularFileTest, OffsetsBeyondTwoGigabytesWork) {
  const std::string path = directory_ / "sparse";
  // 2^32 + 5 = 4294967301, beyond any 32-bit offset. The pwrite leaves a hole before it.
  const std::int64_t far = (std::int64_t{1} << 32) + 5;
  {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(pwrite(descriptor, "far", 3, far), 3);
    close(descriptor);
  }
  const platform::RegularFile file(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), far + 3);
  char buffer[8] = {};
  // The read starts one byte before `far`, so it gets a zero from the hole followed by "far". That
  // is 4 bytes, even though the buffer holds 8, because the file ends there.
  ASSERT_EQ(file.ReadAt(far - 1, buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), std::string("\0far", 4));
}

}  // namespace
