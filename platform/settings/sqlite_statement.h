#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/settings/sqlite_connection.h"

namespace platform::sqlite {

// A prepared statement borrowed from its connection for one use, and given
// back, reset, when it goes. Every call on a statement that could not be
// prepared does nothing, and Step() reports SQLITE_ERROR.
class Statement {
 public:
  // sql is a literal: the connection keeps its statements by its address.
  Statement(Connection& connection, const char* sql)
      : connection_(connection), sql_(sql), statement_(connection.TakeStatement(sql)) {}
  ~Statement() { connection_.GiveStatement(sql_, statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement_ != nullptr; }

  void BindText(int index, std::string_view text);
  void BindBlob(int index, std::string_view bytes);
  void BindInt(int index, int value);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Ready to run again, with the bindings kept until they are replaced.
  void Reset();

  int ColumnInt(int column) const;
  std::string ColumnText(int column) const;
  std::string ColumnBytes(int column) const;

 private:
  Connection& connection_;
  const char* sql_;
  sqlite3_stmt* statement_;
};

}  // namespace platform::sqlite
