/*
 * Thin wrappers over one prepared sqlite3_stmt. Each call does nothing, or gives a neutral result
 * (SQLITE_ERROR, 0, an empty string), when no statement could be prepared. Callers can therefore
 * bind and step unconditionally and see the failure at Step.
 */
#include "platform/settings/sqlite_statement.h"

namespace platform::sqlite {
namespace {

// SQLite gives a null pointer for a NULL column or a zero-length blob; both become an empty
// string.
std::string Bytes(const void* bytes, int size) {
  return bytes != nullptr
             ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
             : std::string();
}

}  // namespace

// SQLITE_TRANSIENT makes SQLite copy the bytes, since the view may not outlive the step.
void Statement::BindText(int index, std::string_view text) {
  if (statement_ != nullptr)
    ::sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
}

void Statement::BindBlob(int index, std::string_view bytes) {
  if (statement_ != nullptr)
    ::sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT);
}

void Statement::BindInt(int index, int value) {
  if (statement_ != nullptr)
    ::sqlite3_bind_int(statement_, index, value);
}

// A missing statement reads as a failed step, never as SQLITE_DONE.
int Statement::Step() {
  return statement_ != nullptr ? ::sqlite3_step(statement_) : SQLITE_ERROR;
}

void Statement::Reset() {
  if (statement_ != nullptr)
    ::sqlite3_reset(statement_);
}

int Statement::ColumnInt(int column) const {
  return statement_ != nullptr ? ::sqlite3_column_int(statement_, column) : 0;
}

// The text is asked for before its size: sqlite3_column_bytes then counts the
// text's bytes, not a blob's.
std::string Statement::ColumnText(int column) const {
  if (statement_ == nullptr)
    return std::string();
  const unsigned char* text = ::sqlite3_column_text(statement_, column);
  return Bytes(text, ::sqlite3_column_bytes(statement_, column));
}

std::string Statement::ColumnBytes(int column) const {
  if (statement_ == nullptr)
    return std::string();
  // The blob is fetched before its size so the byte count refers to the blob form.
  const void* bytes = ::sqlite3_column_blob(statement_, column);
  return Bytes(bytes, ::sqlite3_column_bytes(statement_, column));
}

}  // namespace platform::sqlite
