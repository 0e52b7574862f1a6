/*
 * Tests SettingsStore against a real SQLite file under a temporary XDG_CONFIG_HOME: the path rule,
 * round trips of strings and integers, the stored byte layout, key creation, sharing between
 * stores, waiting on another writer, and stores that are read but never written. RawDatabase opens
 * the file directly to inspect rows or plant ones the store would not write. OtherProcessLock
 * holds the write lock from a forked child until told to commit or roll back. ManualBusyClock
 * stands in for real sleeping, so waits are measured in time that only moves when the store sleeps
 * or the test advances it. The unusable-store cases share ExpectUnusableAndUntouched, which checks
 * file bytes, the files under the root and a single line on standard error.
 */
#include "platform/settings/settings_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "tests/platform/settings/manual_busy_clock.h"
#include "tests/platform/settings/stored_value_cases.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ManualBusyClock;

// Backslash-separated key path; the key-table test below expects each backslash prefix of it to
// become a key of its own.
constexpr const char* kSection = "Software\\Quenlith\\morvel\\Find Files Dialog";

// A file that cannot be opened gives an empty string, so a missing watched file still compares
// equal before and after.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the file or truncates it, then writes the bytes unchanged.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

using testing_support::ScopedEnvironment;

// Direct access to the database, to look at what the store wrote and to plant
// values the store itself would never write.
class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) {
    // No SQLITE_OPEN_CREATE: the file must already exist, so callers first let a SettingsStore
    // create it.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~RawDatabase() { sqlite3_close_v2(db_); }

  void Execute(const std::string& sql) {
    // An ASSERT inside a void helper returns only from this helper; the calling test carries on
    // after the failure is recorded.
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  // Every row of the query, columns joined by '|'; blobs come out as their bytes.
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
    // If prepare failed the statement stays null and the loop never runs, so a bad query yields an
    // empty list alongside the recorded failure.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        if (column > 0) {
          row += '|';
        }
        // sqlite3_column_blob gives any column as bytes, converting numbers to text: a type column
        // holding 4 comes out as "4", and a NULL gives a null pointer that is read as empty.
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        row.append(bytes ? bytes : "",
                   static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }
  void InsertValue(const std::string& key, const std::string& name, int type,
                   const std::string& data) {
    // The key path is pasted into the SQL, so it must hold no single quote; OR IGNORE keeps a key
    // row that is already there.
    Execute("INSERT OR IGNORE INTO key (path) VALUES ('" + key + "')");
    sqlite3_stmt* statement = nullptr;
    // Columns are taken in table order, key, name, type and data, the same order the SELECT in the
    // layout test names them.
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO value VALUES (?1, ?2, ?3, ?4)", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 3, type);
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so binding from
    // temporaries and c_str() is sound.
    sqlite3_bind_blob(statement, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Another process holding the store's write lock with a write of its own left
// open, as `sqlite3` with BEGIN EXCLUSIVE would. Release() commits that write.
class OtherProcessLock {
 public:
  // Two pipes: the child reports whether it took the lock, then blocks until the parent sends its
  // command.
  explicit OtherProcessLock(const std::string& path) {
    int toChild[2];
    int fromChild[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(fromChild), 0);
    child_ = ::fork();
    if (child_ == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      sqlite3* db = nullptr;
      // The open write adds a row under key 'other' with type 1 and a single zero byte; once
      // committed it reads back as an empty string.
      char result =
          sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "BEGIN EXCLUSIVE; INSERT OR REPLACE INTO value "
                               "VALUES ('other', 'name', 1, x'00')",
                               nullptr, nullptr, nullptr) == SQLITE_OK
              ? 'L'
              : 'E';
      (void)!::write(fromChild[1], &result, 1);
      // Left at zero if the read fails because the parent closed its end, so such a read rolls
      // back.
      char command = 0;
      (void)!::read(toChild[0], &command, 1);
      sqlite3_exec(db, command == 'c' ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    toChild_ = toChild[1];
    char result = 0;
    // Blocks until the child has answered, so the lock is already held when the constructor
    // returns.
    EXPECT_EQ(::read(fromChild[0], &result, 1), 1);
    ::close(fromChild[0]);
    EXPECT_EQ(result, 'L') << "the other process could not take the lock";
  }
  // Rolls back unless Release already ran.
  ~OtherProcessLock() { Release(false); }

  void Release(bool commit) {
    // child_ is -1 after a failed fork or a finished Release, so a second call does nothing.
    if (child_ <= 0) {
      return;
    }
    char command = commit ? 'c' : 'r';
    EXPECT_EQ(::write(toChild_, &command, 1), 1);
    ::close(toChild_);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int toChild_ = -1;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    databasePath_ = SettingsStore::DefaultDatabasePath("Quenlith");
  }

  // Member order matters: the guard is made first and dropped last, and root_ reads folder_, which
  // must be built before it.
  ScopedEnvironment savedConfigHome_{"XDG_CONFIG_HOME"};
  testing_support::TempDir folder_;
  const std::string root_ = folder_.Path();
  std::string databasePath_;
};

TEST(SettingsStorePathTest, FollowsXdgConfigHomeOnlyWhenAbsolute) {
  ScopedEnvironment savedConfigHome("XDG_CONFIG_HOME");
  ScopedEnvironment savedHome("HOME");
  struct Case {
    const char* configHome;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  // XDG_CONFIG_HOME counts only when absolute, and a trailing slash is dropped: "/cfg/" gives
  // "/cfg/Quenlith/registry.sqlite", while "relative/cfg" falls back to HOME's .config. An empty
  // HOME with nothing else yields an empty path.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/Quenlith/registry.sqlite"},
      {"/cfg/", "/home/u", "/cfg/Quenlith/registry.sqlite"},
      {nullptr, "/home/u", "/home/u/.config/Quenlith/registry.sqlite"},
      {"", "/home/u/", "/home/u/.config/Quenlith/registry.sqlite"},
      {"relative/cfg", "/home/u", "/home/u/.config/Quenlith/registry.sqlite"},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    if (c.configHome) {
      ::setenv("XDG_CONFIG_HOME", c.configHome, 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(SettingsStore::DefaultDatabasePath("Quenlith"), c.expected)
        << "XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "(unset)") << " HOME=" << c.home;
  }
}

TEST_F(SettingsStoreTest, StringsAndIntegersRoundTripInTheDocumentedFormat) {
  SettingsStore store(databasePath_);
  // Covers the empty string, backslashes with spaces, and bytes that are not valid UTF-8.
  const std::string strings[] = {"", "C:\\dir with spaces", "/srv/\xE4\xFF\x01 data", "x"};
  for (const std::string& value : strings) {
    ASSERT_TRUE(store.WriteString(kSection, "Search Directory", value));
    EXPECT_EQ(store.ReadString(kSection, "Search Directory"), value);
  }
  // Covers both ends of the 32-bit range and a value whose four bytes all differ, so their order
  // can be seen.
  const std::int32_t integers[] = {0, 1, -1, INT32_MIN, INT32_MAX, 0x12345678};
  for (std::int32_t value : integers) {
    ASSERT_TRUE(store.WriteInt(kSection, "Subdirectory Flag", value));
    EXPECT_EQ(store.ReadInt(kSection, "Subdirectory Flag"), value);
  }

  // Other tools read this schema: a string is its bytes and a zero byte with type 1,
  // an integer four little-endian bytes with type 4.
  RawDatabase raw(databasePath_);
  // Only the last value of each loop survives: "x" stored with its terminating zero, and
  // 0x12345678 stored as bytes 78 56 34 12.
  EXPECT_EQ(
      raw.Rows("SELECT key, name, type, data FROM value ORDER BY name"),
      (std::vector<std::string>{
          std::string(kSection) + "|Search Directory|1|x" + std::string(1, '\0'),
          std::string(kSection) + "|Subdirectory Flag|4|" + std::string("\x78\x56\x34\x12", 4),
      }));
}

// Two sections that share three ancestors, so the two failed reads together create five key rows
// and no value.
TEST_F(SettingsStoreTest, ReadOfMissingValueCreatesTheKeyAndItsAncestorsOnly) {
  SettingsStore store(databasePath_);
  EXPECT_EQ(store.ReadString(kSection, "Search Directory"), std::nullopt);
  EXPECT_EQ(store.ReadInt("Software\\Quenlith\\morvel\\List Files Dialog", "Editor"), std::nullopt);

  RawDatabase raw(databasePath_);
  EXPECT_EQ(
      raw.Rows("SELECT path FROM key ORDER BY path"),
      (std::vector<std::string>{"Software", "Software\\Quenlith", "Software\\Quenlith\\morvel",
                                "Software\\Quenlith\\morvel\\Find Files Dialog",
                                "Software\\Quenlith\\morvel\\List Files Dialog"}));
  EXPECT_TRUE(raw.Rows("SELECT * FROM value").empty());
}

TEST_F(SettingsStoreTest, RewritingReplacesTheValueWhateverItsType) {
  SettingsStore store(databasePath_);
  ASSERT_TRUE(store.WriteString(kSection, "Search Pattern", "first"));
  ASSERT_TRUE(store.WriteString(kSection, "Search Pattern", "second"));
  EXPECT_EQ(store.ReadString(kSection, "Search Pattern"), "second");
  ASSERT_TRUE(store.WriteInt(kSection, "Search Pattern", 7));
  EXPECT_EQ(store.ReadInt(kSection, "Search Pattern"), 7);
  RawDatabase raw(databasePath_);
  // The stored type follows the last write: the string rows are replaced by one integer row, type
  // 4.
  EXPECT_EQ(raw.Rows("SELECT type FROM value"), std::vector<std::string>{"4"});
}

TEST_F(SettingsStoreTest, StringValueEndsAtItsFirstZeroByte) {
  SettingsStore store(databasePath_);
  // "ab\0cd" is cut at the zero: the row holds "ab" and its terminator, and reads back as "ab".
  ASSERT_TRUE(store.WriteString(kSection, "Search Pattern", std::string("ab\0cd", 5)));
  EXPECT_EQ(store.ReadString(kSection, "Search Pattern"), "ab");
  RawDatabase raw(databasePath_);
  EXPECT_EQ(raw.Rows("SELECT data FROM value"), std::vector<std::string>{std::string("ab\0", 3)});
}

// The table of stored values that both systems are tested with, planted as
// rows.
TEST_F(SettingsStoreTest, ReadTakesTheDataAsAskedWhenItFitsAndIgnoresTheType) {
  {
    // The store creates the file and its tables, and is closed before RawDatabase, which cannot
    // create a file, opens it.
    SettingsStore store(databasePath_);
    ASSERT_TRUE(store.WriteInt(kSection, "setup", 0));  // creates the database
  }
  RawDatabase raw(databasePath_);
  SettingsStore store(databasePath_);
  for (const testing_support::StoredValueCase& c : testing_support::StoredValueCases()) {
    // Each case is planted, then read both as a string and as an integer from the same row.
    raw.InsertValue(kSection, c.what, c.type, c.data);
    EXPECT_EQ(store.ReadString(kSection, c.what), c.asString) << c.what;
    EXPECT_EQ(store.ReadInt(kSection, c.what), c.asInt) << c.what;
  }
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFileSeeEachOthersWrites) {
  SettingsStore first(databasePath_);
  SettingsStore second(databasePath_);
  ASSERT_TRUE(first.WriteString(kSection, "Search Directory", "/one"));
  // The second store sees the first one's write without being reopened.
  EXPECT_EQ(second.ReadString(kSection, "Search Directory"), "/one");
  ASSERT_TRUE(second.WriteString(kSection, "Search Directory", "/two"));
  EXPECT_EQ(first.ReadString(kSection, "Search Directory"), "/two");
}

TEST_F(SettingsStoreTest, WriteWaitsForAnotherCopysTransaction) {
  ManualBusyClock clock;
  SettingsStore store(databasePath_, clock);
  ASSERT_TRUE(store.WriteInt(kSection, "Ignore Case Flag", 0));
  RawDatabase otherCopy(databasePath_);
  // An exclusive transaction on a separate connection in this process blocks the store's next
  // write.
  otherCopy.Execute("BEGIN EXCLUSIVE");
  // The commit runs from inside the store's own sleeps, once they have moved the manual clock 300
  // ms on.
  clock.After(300ms, [&otherCopy] { otherCopy.Execute("COMMIT"); });
  EXPECT_TRUE(store.WriteInt(kSection, "Ignore Case Flag", 1));
  EXPECT_GE(clock.Slept(), 300ms);
  // The write gets through after the lock is let go and before its one-second allowance runs out.
  EXPECT_LT(clock.Slept(), 1s);
  EXPECT_EQ(store.ReadInt(kSection, "Ignore Case Flag"), 1);
}

// Another process keeps the write lock with its write left open: the saved
// settings are read at once, a save waits about a second in all and then its
// writes fail, and nothing stored is lost.
TEST_F(SettingsStoreTest, StoreLockedByAnotherProcessIsReadAtOnceAndSavesGiveUpOnce) {
  {
    SettingsStore store(databasePath_);
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(store.WriteString(kSection, "Saved directory #" + std::to_string(i),
                                    "/dir" + std::to_string(i)));
    }
  }
  // Taken after the first store is closed; the child's open write holds the lock for the rest of
  // the test.
  OtherProcessLock lock(databasePath_);
  ManualBusyClock clock;
  SettingsStore store(databasePath_, clock);

  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(store.ReadString(kSection, "Saved directory #" + std::to_string(i)),
              "/dir" + std::to_string(i));
  }
  // A read under a key that does not exist yet gives nullopt and, like the other reads, does not
  // wait.
  EXPECT_EQ(store.ReadInt("Software\\Quenlith\\morvel\\New Section", "x"), std::nullopt);
  EXPECT_EQ(clock.Slept(), 0s) << "reads waited for the writer";

  // The first write of the save sleeps its second away in simulated time, then fails.
  EXPECT_FALSE(store.WriteString(kSection, "Saved directory #0", "/new"));
  EXPECT_EQ(clock.Slept(), 1s) << "the first write of a save waits about a second";
  // The clock has not moved since the first write gave up, so these later writes of the same save
  // fail without sleeping again.
  for (int i = 1; i < 30; ++i) {
    EXPECT_FALSE(store.WriteString(kSection, "Saved directory #" + std::to_string(i), "/new"));
  }
  EXPECT_EQ(clock.Slept(), 1s) << "each write of one save waited on its own";

  // A later action waits again, and gets through once the other process is done.
  clock.Advance(400ms);
  // Commits the child's write 200 ms into the new action's wait.
  clock.After(200ms, [&lock] { lock.Release(true); });
  EXPECT_TRUE(store.WriteString(kSection, "Search Directory", "/after"));
  // Slept time is the first second plus at least 200 ms for this action, but under 2 s, so the
  // write did not use up its whole second.
  EXPECT_GE(clock.Slept(), 1s + 200ms);
  EXPECT_LT(clock.Slept(), 2s) << "the later action gave up before the lock was let go";
  // None of the failed writes changed anything, so all twenty saved values still hold their
  // original contents.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(store.ReadString(kSection, "Saved directory #" + std::to_string(i)),
              "/dir" + std::to_string(i));
  }
  EXPECT_EQ(store.ReadString(kSection, "Search Directory"), "/after");
  // The child's committed row, type 1 with a single zero byte, reads as the empty string.
  EXPECT_EQ(store.ReadString("other", "name"), "");
}

// The file the user knows of holds everything once the store is closed: a copy
// of it alone is a full backup.
TEST_F(SettingsStoreTest, ClosedStoreLeavesEveryValueInTheDatabaseFileItself) {
  {
    SettingsStore store(databasePath_);
    ASSERT_TRUE(store.WriteString(kSection, "Search Directory", "/kept"));
    ASSERT_TRUE(store.WriteInt(kSection, "Ignore Case Flag", 1));
    // Checks WAL mode while the store is open, so the absence checks after closing actually test
    // something.
    EXPECT_TRUE(fs::exists(databasePath_ + "-wal")) << "the store is expected in WAL mode";
  }
  // Once closed, neither the WAL nor the shared-memory file is left, so the main file alone holds
  // everything.
  EXPECT_FALSE(fs::exists(databasePath_ + "-wal"));
  EXPECT_FALSE(fs::exists(databasePath_ + "-shm"));
  std::string copy = root_ + "/backup.sqlite";
  // Only the main file is copied; the copy is then opened as a store of its own.
  fs::copy_file(databasePath_, copy);
  SettingsStore restored(copy);
  EXPECT_EQ(restored.ReadString(kSection, "Search Directory"), "/kept");
  EXPECT_EQ(restored.ReadInt(kSection, "Ignore Case Flag"), 1);
}

// One connection serves every call, and follows the file when it is replaced.
TEST_F(SettingsStoreTest, OneConnectionThatFollowsAReplacedFile) {
  SettingsStore store(databasePath_);
  // Counts the entries of /proc/self/fd that link to the database path; entries that cannot be
  // read give an empty path and are not counted.
  auto openDescriptors = [this] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ignored;
      count += fs::read_symlink(entry.path(), ignored) == databasePath_ ? 1 : 0;
    }
    return count;
  };
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(store.WriteInt(kSection, "Subdirectory Flag", i));
    EXPECT_EQ(store.ReadInt(kSection, "Subdirectory Flag"), i);
    // Exactly one such descriptor after each write and read, so calls do not open extra
    // connections to the file.
    EXPECT_EQ(openDescriptors(), 1);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // Removes the database and both companion files while the store is still open.
    fs::remove(databasePath_ + suffix);
  }
  ASSERT_TRUE(store.WriteString(kSection, "Search Pattern", "again"));
  // A fresh store reads the value, so the write landed in a new file at the same path.
  EXPECT_EQ(SettingsStore(databasePath_).ReadString(kSection, "Search Pattern"), "again");
}

// Stores that cannot be used: every read gives nullopt, every write is refused,
// one line on standard error says so, and nothing on disk changes.
class UnusableSettingsStoreTest : public SettingsStoreTest {
 protected:
  void ExpectUnusableAndUntouched(const std::string& databasePath, const std::string& watchedFile) {
    // Snapshots the watched file and every path under the root before the store is made, so any
    // file created or changed afterwards is caught.
    std::string before = ReadFileBytes(watchedFile);
    std::vector<fs::path> filesBefore = FilesUnderRoot();

    ::testing::internal::CaptureStderr();
    {
      // Opened inside the capture, so any message the constructor writes is counted too.
      SettingsStore store(databasePath);
      EXPECT_EQ(store.ReadString(kSection, "Search Directory"), std::nullopt);
      EXPECT_EQ(store.ReadInt(kSection, "Subdirectory Flag"), std::nullopt);
      EXPECT_FALSE(store.WriteString(kSection, "Search Directory", "/x"));
      EXPECT_FALSE(store.WriteInt(kSection, "Subdirectory Flag", 1));
      // A read after refused writes still gives nullopt, so no value was kept in memory either.
      EXPECT_EQ(store.ReadString(kSection, "Search Directory"), std::nullopt);
    }
    std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFileBytes(watchedFile), before);
    EXPECT_EQ(FilesUnderRoot(), filesBefore);
    // Exactly one line over two reads and two writes: the store reports the problem once, not once
    // per call.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("morvel: settings store " + databasePath), std::string::npos) << errors;
    EXPECT_NE(errors.find("settings will not be saved"), std::string::npos) << errors;
  }

  std::vector<fs::path> FilesUnderRoot() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      files.push_back(entry.path());
    }
    // Sorted because directory iteration order is unspecified, so the two lists compare in the
    // same order.
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string RandomBytes(std::size_t count) {
    // A fixed seed makes the same bytes on every run; each byte is the low 8 bits of one draw.
    std::mt19937 generator(20240607);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
  }
};

TEST_F(UnusableSettingsStoreTest, CorruptFilesAreNeverChanged) {
  // Random bytes, a valid SQLite header followed by random bytes, and plain text.
  const std::string contents[] = {
      RandomBytes(4096),
      std::string("SQLite format 3\0", 16) + RandomBytes(4080),
      "plain text settings\n",
  };
  fs::create_directories(fs::path(databasePath_).parent_path());
  for (std::size_t i = 0; i < std::size(contents); ++i) {
    const std::string& content = contents[i];
    // Each content goes to its own path, ending in .0, .1 or .2, and is itself the watched file.
    std::string path = databasePath_ + "." + std::to_string(i);
    WriteFileBytes(path, content);
    SCOPED_TRACE(path);
    ExpectUnusableAndUntouched(path, path);
  }
}

TEST_F(UnusableSettingsStoreTest, DatabaseOfAnotherProgramIsNeverChanged) {
  fs::create_directories(fs::path(databasePath_).parent_path());
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath_.c_str(), &db), SQLITE_OK);
    // A well-formed database that holds none of the store's tables.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ExpectUnusableAndUntouched(databasePath_, databasePath_);
}

TEST_F(UnusableSettingsStoreTest, ConfigHomeThatIsAFileIsNeverChanged) {
  // With XDG_CONFIG_HOME pointing at a regular file, no settings folder can be made beneath it,
  // and the file keeps its contents.
  std::string notADirectory = root_ + "/file";
  WriteFileBytes(notADirectory, "keep me");
  ::setenv("XDG_CONFIG_HOME", notADirectory.c_str(), 1);
  ExpectUnusableAndUntouched(SettingsStore::DefaultDatabasePath("Quenlith"), notADirectory);
}

TEST_F(UnusableSettingsStoreTest, DatabasePathThatIsADirectoryIsRefused) {
  // The database path itself is a directory; the file inside is the one watched.
  fs::create_directories(databasePath_);
  WriteFileBytes(databasePath_ + "/inside", "keep me");
  ExpectUnusableAndUntouched(databasePath_, databasePath_ + "/inside");
}

TEST_F(UnusableSettingsStoreTest, UnwritableDirectoryGetsNoDatabase) {
  std::string watched = root_ + "/watched";
  WriteFileBytes(watched, "keep me");
  testing_support::RunUnprivileged(root_, [&] {
    // The root keeps only read and search rights, so no settings folder can be created in it.
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
    ExpectUnusableAndUntouched(databasePath_, watched);
  });
}

// A database with a damaged index (found by fuzzing) took a write, reported
// success and then could not find the value. It is never written.
TEST_F(SettingsStoreTest, DamagedDatabaseIsReadButNeverWritten) {
  fs::create_directories(fs::path(databasePath_).parent_path());
  // Copies a database shipped with the sources into place; MORVEL_SOURCE_DIR comes from the build.
  fs::copy_file(std::string(MORVEL_SOURCE_DIR) + "/tests/platform/settings/damaged-index.sqlite",
                databasePath_);
  std::string before = ReadFileBytes(databasePath_);
  ::testing::internal::CaptureStderr();
  {
    SettingsStore store(databasePath_);
    // The result is not checked; the read only has to run without changing the file.
    store.ReadString(kSection, "Search Directory");  // as far as it can be read
    EXPECT_FALSE(store.WriteString(kSection, "Search Pattern", "needle"));
    EXPECT_FALSE(store.WriteInt(kSection, "Ignore Case Flag", 1));
  }
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFileBytes(databasePath_), before);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // The one line on standard error must mention damage, and the file must keep its bytes.
  EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;
}

// Write-protected: the database file itself, or the folder where SQLite would put
// its journal.
class WriteProtectedSettingsStoreTest : public SettingsStoreTest,
                                        public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(FileOrFolder, WriteProtectedSettingsStoreTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& folder) {
                           // true protects the folder, false the file; the names become part of
                           // the test names.
                           return folder.param ? "Folder" : "File";
                         });

TEST_P(WriteProtectedSettingsStoreTest, StoredValuesAreReadButNeverWritten) {
  {
    // Written before protection, so there is a stored value to read afterwards.
    SettingsStore store(databasePath_);
    ASSERT_TRUE(store.WriteString(kSection, "Search Directory", "/kept"));
  }
  testing_support::RunUnprivileged(root_, [&] {
    bool protectFolder = GetParam();
    // Removes every write bit, whether for owner, group or others, from the chosen path, leaving
    // the other bits as they are.
    fs::permissions(protectFolder ? fs::path(databasePath_).parent_path() : fs::path(databasePath_),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string before = ReadFileBytes(databasePath_);
    ::testing::internal::CaptureStderr();
    {
      SettingsStore store(databasePath_);
      EXPECT_EQ(store.ReadString(kSection, "Search Directory"), "/kept");
      // A missing key gives nullopt: the key cannot be created in a protected store.
      EXPECT_EQ(store.ReadString("Software\\Quenlith\\other", "x"), std::nullopt);
      EXPECT_FALSE(store.WriteString(kSection, "Search Directory", "/new"));
      EXPECT_FALSE(store.WriteInt(kSection, "Subdirectory Flag", 1));
      EXPECT_EQ(store.ReadString(kSection, "Search Directory"), "/kept");
    }
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(databasePath_), before);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("settings will not be saved"), std::string::npos) << errors;
  });
}

// A store whose layout version is higher than this program knows comes from
// a newer Morvel: it is read where its layout allows, never written, and one
// line says so. Before, it was written into like any other.
TEST_F(SettingsStoreTest, StoreFromANewerMorvelIsReadButNeverWritten) {
  const struct {
    const char* name;
    const char* newerLayout;
    std::optional<std::string> read;
  } cases[] = {
      {"tables this one knows, and more", "CREATE TABLE history (path TEXT)", "/kept"},
      {"a value table this one cannot read",
       "DROP TABLE value; CREATE TABLE value (key TEXT, label TEXT, kind INTEGER, bytes BLOB)",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index names its file: 0.sqlite, then 1.sqlite.
    const std::string path = root_ + "/" + std::to_string(&c - cases) + ".sqlite";
    {
      SettingsStore store(path);
      ASSERT_TRUE(store.WriteString(kSection, "Search Directory", "/kept"));
    }
    {
      RawDatabase raw(path);
      raw.Execute(c.newerLayout);
      // A layout version above the one the store knows, which the expected message below reports
      // as 3 against 0.
      raw.Execute("PRAGMA user_version = 3");
    }
    const std::string before = ReadFileBytes(path);
    ::testing::internal::CaptureStderr();
    {
      SettingsStore store(path);
      // In the second case the value table has other columns, so even the stored value cannot be
      // read.
      EXPECT_EQ(store.ReadString(kSection, "Search Directory"), c.read);
      EXPECT_EQ(store.ReadString("Software\\Quenlith\\new key", "x"), std::nullopt);
      EXPECT_FALSE(store.WriteString(kSection, "Search Directory", "/new"));
      EXPECT_FALSE(store.WriteInt(kSection, "Subdirectory Flag", 1));
      EXPECT_EQ(store.ReadString(kSection, "Search Directory"), c.read);
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(path), before);
    // The whole message is compared, so every part of it is fixed: the path, the reason, both
    // version numbers and the closing clause.
    EXPECT_EQ(errors, "morvel: settings store " + path +
                          " cannot be written: it was written by a newer Morvel (schema version "
                          "3, this one knows 0); settings will not be saved\n");
  }
}

// A settings folder on a small file system of its own (a 256 KiB tmpfs),
// mounted in a mount namespace of this process, so nothing outside sees it
// and it goes with the process. Needs the right to mount; the test is
// skipped where that is missing.
class FullDiskSettingsStoreTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    mountPoint_ = root_ + "/small";
    fs::create_directories(mountPoint_);
    // A private recursive remount of / stops the tmpfs mount from propagating out of the new
    // namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
      // A skip in SetUp skips the test; mounted_ stays false, so TearDown unmounts nothing.
      GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    mounted_ = true;
    ::setenv("XDG_CONFIG_HOME", mountPoint_.c_str(), 1);
    // Recomputed so the database goes under the small file system instead of the fixture's folder.
    databasePath_ = SettingsStore::DefaultDatabasePath("Quenlith");
  }
  void TearDown() override {
    if (mounted_) {
      ::umount(mountPoint_.c_str());
    }
    SettingsStoreTest::TearDown();
  }

  // Writes a file until the file system has no room left.
  void FillUp() {
    std::ofstream filler(mountPoint_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Flushing after each block makes a full disk show up as a failed stream, which ends the loop.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }
  void FreeUp() { fs::remove(mountPoint_ + "/filler"); }

  std::string mountPoint_;
  bool mounted_ = false;
};

// A full disk stopped the store being read ("cannot be read: disk I/O error",
// empty criteria) although the file held every value: SQLite could not make
// its shared-memory file. Now the values are read, writes are refused with
// one line saying why, and once there is room again they are saved as before.
TEST_F(FullDiskSettingsStoreTest, StoredValuesAreReadAndWritesRefusedUntilThereIsRoom) {
  {
    // Values are stored while there is room; closing removes the companion files, which then
    // cannot be made again.
    SettingsStore store(databasePath_);
    ASSERT_TRUE(store.WriteString(kSection, "Search Directory", "/kept"));
    ASSERT_TRUE(store.WriteInt(kSection, "Subdirectory Flag", 1));
  }
  // Filled only after the store is closed, so the main file already holds every value.
  FillUp();
  const std::string before = ReadFileBytes(databasePath_);
  ::testing::internal::CaptureStderr();
  {
    SettingsStore store(databasePath_);
    EXPECT_EQ(store.ReadString(kSection, "Search Directory"), "/kept");
    EXPECT_EQ(store.ReadInt(kSection, "Subdirectory Flag"), 1);
    EXPECT_FALSE(store.WriteString(kSection, "Search Directory", "/lost"));
    EXPECT_FALSE(store.WriteInt(kSection, "Subdirectory Flag", 0));
    EXPECT_EQ(store.ReadString(kSection, "Search Directory"), "/kept");
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFileBytes(databasePath_), before);
  // The message gives the reason the companion files could not be created, with SQLite's own error
  // text in brackets.
  EXPECT_EQ(errors, "morvel: settings store " + databasePath_ +
                        " cannot be written: its companion files cannot be created (disk I/O "
                        "error); settings will not be saved\n");

  // With the filler gone, a new store can create its companion files, and a write is saved again.
  FreeUp();
  SettingsStore store(databasePath_);
  EXPECT_TRUE(store.WriteString(kSection, "Search Directory", "/saved"));
  EXPECT_EQ(store.ReadString(kSection, "Search Directory"), "/saved");
}

}  // namespace
}  // namespace platform
