#pragma once

#include "platform/settings/sqlite_connection.h"

namespace platform::sqlite {

// One transaction on a connection, rolled back when it goes unless it was
// committed.
class Transaction {
 public:
  enum class Kind {
    kRead,   // BEGIN: deferred; in WAL mode a read never waits for a writer
    kWrite,  // BEGIN IMMEDIATE: takes the write lock up front, waiting as the
             // connection allows
  };

  explicit Transaction(Connection& connection) : connection_(connection) {}
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Each returns the result code; a failed commit leaves the transaction to
  // be rolled back.
  int Begin(Kind kind);
  int Commit();

 private:
  Connection& connection_;
  bool active_ = false;
};

}  // namespace platform::sqlite
