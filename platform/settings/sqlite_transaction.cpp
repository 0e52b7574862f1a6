/*
 * Records whether BEGIN succeeded and COMMIT has not yet, so the destructor sends ROLLBACK only
 * for a transaction still open; writes begin IMMEDIATE.
 */
#include "platform/settings/sqlite_transaction.h"

namespace platform::sqlite {

Transaction::~Transaction() {
  if (active_)
    connection_.Execute("ROLLBACK");
}

int Transaction::Begin(Kind kind) {
  const int code = connection_.Execute(kind == Kind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
  active_ = code == SQLITE_OK;
  return code;
}

int Transaction::Commit() {
  const int code = connection_.Execute("COMMIT");
  if (code == SQLITE_OK)
    active_ = false;
  return code;
}

}  // namespace platform::sqlite
