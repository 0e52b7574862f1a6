#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace platform {
class BusyWait;
}

namespace platform::sqlite {

// The primary result code of an extended one (SQLITE_IOERR of
// SQLITE_IOERR_SHMOPEN).
inline int PrimaryCode(int code) {
  return code & 0xFF;
}

// One connection to an SQLite database, used by one thread. It keeps the
// statements prepared on it until it closes: preparing is most of what a small
// query costs. A lock that another process holds is waited for as the
// attached BusyWait allows, and not at all without one.
class Connection {
 public:
  Connection() = default;
  ~Connection() { Close(); }
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens filename (a path, or a "file:" URI with SQLITE_OPEN_URI) with the
  // flags of sqlite3_open_v2, after closing what was open. On failure the
  // connection stays closed and `why` says what went wrong.
  bool Open(const std::string& filename, int flags, std::string& why);
  // Finalizes the kept statements and closes the database.
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Runs SQL that returns no rows; returns the result code.
  int Execute(const char* sql);
  // Says why the last call on this connection failed.
  std::string ErrorMessage() const;
  int ErrorCode() const;
  // The database is open read-only, as asked or because the file is.
  bool IsReadOnly() const;

  // While busy, waits as `wait` allows; nullptr: never waits. `wait` must
  // outlive the connection's use of it.
  void WaitWhenBusy(BusyWait* wait);
  // Whether closing folds the write-ahead log into the database file
  // (SQLite does by default).
  void CheckpointOnClose(bool on);
  // Folds as much of the write-ahead log into the database file as can be
  // done without waiting.
  void CheckpointPassively();

  // For Statement: a statement for sql, which is a literal kept by its
  // address, taken from those kept or prepared now; nullptr when it cannot be
  // prepared.
  sqlite3_stmt* TakeStatement(const char* sql);
  // For Statement: takes a statement back, reset, to keep until closing.
  void GiveStatement(const char* sql, sqlite3_stmt* statement);

 private:
  struct Kept {
    const char* sql;
    sqlite3_stmt* statement;
  };

  sqlite3* db_ = nullptr;
  std::vector<Kept> kept_;
};

}  // namespace platform::sqlite
