/*
 * Wraps one sqlite3 handle and keeps its prepared statements for reuse until the connection
 * closes. A Statement takes a statement by its SQL literal's address through TakeStatement and
 * hands it back through GiveStatement, where it is reset and stored in kept_. Close finalizes
 * every kept statement before closing the handle. A busy handler routes SQLite's lock waits to an
 * attached BusyWait.
 */
#include "platform/settings/sqlite_connection.h"

#include <utility>

#include "platform/settings/busy_clock.h"

namespace platform::sqlite {
namespace {

// SQLite retries while this returns nonzero and gives up with SQLITE_BUSY on zero; the attempt
// count is ignored, as BusyWait alone decides.
int WaitWhileBusy(void* wait, int /*attempts*/) {
  return static_cast<BusyWait*>(wait)->Wait() ? 1 : 0;
}

}  // namespace

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), kept_(std::move(other.kept_)) {
  // Leaves the moved-from connection closed and empty, so its destructor finalizes nothing that
  // now belongs here.
  other.kept_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The old handle and its kept statements are released first; otherwise they would leak when
    // overwritten.
    Close();
    db_ = std::exchange(other.db_, nullptr);
    kept_ = std::move(other.kept_);
    other.kept_.clear();
  }
  return *this;
}

bool Connection::Open(const std::string& filename, int flags, std::string& why) {
  Close();
  sqlite3* opened = nullptr;
  if (::sqlite3_open_v2(filename.c_str(), &opened, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 usually returns a handle even on failure, carrying the message and still
    // needing a close; a null one means allocation failed.
    why = opened != nullptr ? ::sqlite3_errmsg(opened) : "out of memory";
    ::sqlite3_close_v2(opened);
    return false;
  }
  db_ = opened;
  return true;
}

void Connection::Close() {
  if (db_ == nullptr)
    return;
  // A statement left unfinalized would keep the database open.
  for (const Kept& kept : kept_)
    ::sqlite3_finalize(kept.statement);
  kept_.clear();
  ::sqlite3_close_v2(db_);
  db_ = nullptr;
}

int Connection::Execute(const char* sql) {
  return db_ != nullptr ? ::sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

std::string Connection::ErrorMessage() const {
  return db_ != nullptr ? ::sqlite3_errmsg(db_) : "not open";
}

int Connection::ErrorCode() const {
  return db_ != nullptr ? ::sqlite3_errcode(db_) : SQLITE_MISUSE;
}

bool Connection::IsReadOnly() const {
  return db_ != nullptr && ::sqlite3_db_readonly(db_, "main") == 1;
}

void Connection::WaitWhenBusy(BusyWait* wait) {
  if (db_ != nullptr)
    ::sqlite3_busy_handler(db_, wait != nullptr ? &WaitWhileBusy : nullptr, wait);
}

void Connection::CheckpointOnClose(bool on) {
  if (db_ != nullptr)
    ::sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
}

void Connection::CheckpointPassively() {
  if (db_ != nullptr)
    ::sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

sqlite3_stmt* Connection::TakeStatement(const char* sql) {
  if (db_ == nullptr)
    return nullptr;
  for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
    // Matched by pointer, not by text; the entry is removed so two live Statements never share
    // one.
    if (kept->sql == sql) {
      sqlite3_stmt* statement = kept->statement;
      kept_.erase(kept);
      return statement;
    }
  }
  sqlite3_stmt* statement = nullptr;
  ::sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  return statement;
}

void Connection::GiveStatement(const char* sql, sqlite3_stmt* statement) {
  if (statement == nullptr)
    return;
  // One prepared before the connection last closed belongs to no open database.
  if (::sqlite3_db_handle(statement) != db_) {
    ::sqlite3_finalize(statement);
    return;
  }
  ::sqlite3_reset(statement);
  ::sqlite3_clear_bindings(statement);
  kept_.push_back(Kept{sql, statement});
}

}  // namespace platform::sqlite
