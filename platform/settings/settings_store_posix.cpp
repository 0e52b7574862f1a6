// The settings in one SQLite database: where it lives, when the file is
// opened again, what keeps it from being written, what is said about it on
// standard error, and its tables. The SQLite calls themselves are in the
// sqlite_* files.
#include "platform/settings/settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/path/path.h"
#include "platform/settings/busy_clock.h"
#include "platform/settings/sqlite_connection.h"
#include "platform/settings/sqlite_statement.h"
#include "platform/settings/sqlite_transaction.h"

namespace platform {
namespace {

using sqlite::PrimaryCode;
using Access = sqlite::Transaction::Kind;

// The layout's version, kept in PRAGMA user_version: 0 for the tables below,
// which every store so far has. A later layout sets a higher one.
constexpr int kSchemaVersion = 0;

constexpr const char* kCreateSchema =
    "CREATE TABLE key   (path TEXT PRIMARY KEY);\n"
    "CREATE TABLE value (key  TEXT NOT NULL REFERENCES key(path),\n"
    "                    name TEXT NOT NULL,\n"
    "                    type INTEGER NOT NULL,\n"
    "                    data BLOB NOT NULL,\n"
    "                    PRIMARY KEY (key, name));\n";

constexpr const char* kCountTables = "SELECT count(*) FROM sqlite_master";

// The path may come from the environment; keep the terminal safe from its bytes.
std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 || c > 126 || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One line per database path for the life of the process: a broken store must not
// flood standard error with a line per setting. Only the user-interface thread
// reports, so the set needs no lock.
void ReportOnce(const std::string& path, std::string_view problem) {
  static std::set<std::string> reported;
  if (!reported.insert(path).second) {
    return;
  }
  std::string line = "morvel: settings store " + Printable(path) + " " + Printable(problem) +
                     "; settings will not be saved\n";
  std::fputs(line.c_str(), stderr);
}

// mkdir -p for the folder holding the database; new folders are private to the user.
bool CreateParentDirectories(const std::string& filePath, std::string& error) {
  for (std::size_t slash = filePath.find('/', 1); slash != std::string::npos;
       slash = filePath.find('/', slash + 1)) {
    std::string directory = filePath.substr(0, slash);
    if (::mkdir(directory.c_str(), 0700) == 0) {
      continue;
    }
    int mkdirError = errno;
    struct stat info;
    if (mkdirError == EEXIST && ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      continue;
    }
    error = "cannot be created: " + directory + ": " +
            std::strerror(mkdirError == EEXIST ? ENOTDIR : mkdirError);
    return false;
  }
  return true;
}

// "file:" URI of a path, for opening a database with URI parameters.
std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// PRAGMA quick_check finds a damaged file; a file that is no database at all, or
// one that cannot be read now, is left to the transactions to report.
bool IsDamaged(sqlite::Connection& connection) {
  sqlite::Statement check(connection, "PRAGMA quick_check(1)");
  if (!check.Ok()) {
    return PrimaryCode(connection.ErrorCode()) == SQLITE_CORRUPT;
  }
  const int step = check.Step();
  if (step == SQLITE_ROW) {
    return check.ColumnText(0) != "ok";
  }
  return PrimaryCode(step) == SQLITE_CORRUPT;
}

// The layout version the store was written with; 0 when it cannot be read.
int SchemaVersion(sqlite::Connection& connection) {
  sqlite::Statement version(connection, "PRAGMA user_version");
  return version.Step() == SQLITE_ROW ? version.ColumnInt(0) : 0;
}

// One call's transaction, under the store's rules: a store that may not be
// written refuses writes; the contents are checked by reading sqlite_master
// before anything is written, so a file that is not ours is never changed; a
// file without tables is given ours.
class StoreTransaction {
 public:
  StoreTransaction(sqlite::Connection& connection, const std::string& path, Access access,
                   bool readOnly, std::string_view whyReadOnly)
      : path_(path),
        connection_(connection),
        transaction_(connection),
        access_(access),
        readOnly_(readOnly) {
    if (readOnly_ && access == Access::kWrite) {
      Fail("cannot be written: " + std::string(whyReadOnly));
      return;
    }
    const int code = transaction_.Begin(access);
    if (code != SQLITE_OK) {
      FailWithDatabaseError(access == Access::kWrite ? "cannot be written" : "cannot be read",
                            code);
      return;
    }
    CheckSchema();
  }

  bool Ok() const { return ok_; }
  // False when the file holds no tables yet and could not be given ours.
  bool HasTables() const { return hasTables_; }

  bool Commit() {
    if (!ok_) {
      return false;
    }
    const int code = transaction_.Commit();
    if (code != SQLITE_OK) {
      FailWithDatabaseError("cannot be written", code);
      return false;
    }
    return true;
  }

  // Another process holding the lock is no fault of the store: that failure
  // is silent. Every other one is reported, once per path.
  void FailWithDatabaseError(std::string_view what, int code) {
    ok_ = false;
    if (PrimaryCode(code) != SQLITE_BUSY && PrimaryCode(code) != SQLITE_LOCKED) {
      ReportOnce(path_, std::string(what) + ": " + connection_.ErrorMessage());
    }
  }

 private:
  void Fail(std::string_view problem) {
    ok_ = false;
    ReportOnce(path_, problem);
  }

  // Reading sqlite_master is the first read of the file: a non-database fails here.
  void CheckSchema() {
    sqlite::Statement tables(connection_, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables.Ok()) {
      FailWithDatabaseError("cannot be read", connection_.ErrorCode());
      return;
    }
    bool anyTable = false;
    bool hasKey = false;
    bool hasValue = false;
    int step;
    while ((step = tables.Step()) == SQLITE_ROW) {
      const std::string name = tables.ColumnText(0);
      anyTable = true;
      hasKey = hasKey || name == "key";
      hasValue = hasValue || name == "value";
    }
    if (step != SQLITE_DONE) {
      FailWithDatabaseError("cannot be read", step);
      return;
    }
    if (hasKey && hasValue) {
      hasTables_ = true;
      ok_ = true;
      return;
    }
    if (anyTable) {
      Fail("cannot be used: the database holds other tables than the settings");
      return;
    }
    ok_ = true;
    if (readOnly_) {
      return;
    }
    const int code = connection_.Execute(kCreateSchema);
    if (code != SQLITE_OK) {
      // A read goes on without tables: it finds nothing either way.
      if (access_ == Access::kWrite) {
        FailWithDatabaseError("cannot be written", code);
      } else if (PrimaryCode(code) != SQLITE_BUSY) {
        ReportOnce(path_, "cannot be written: " + connection_.ErrorMessage());
      }
      return;
    }
    hasTables_ = true;
  }

  const std::string& path_;
  sqlite::Connection& connection_;
  sqlite::Transaction transaction_;
  Access access_;
  bool readOnly_;
  bool ok_ = false;
  bool hasTables_ = false;
};

// Every key of the path and its ancestors exists.
bool KeysExist(sqlite::Connection& connection, const std::vector<std::string>& keyPaths) {
  sqlite::Statement select(connection, "SELECT 1 FROM key WHERE path = ?1");
  for (const std::string& keyPath : keyPaths) {
    select.Reset();
    select.BindText(1, keyPath);
    if (select.Step() != SQLITE_ROW) {
      return false;
    }
  }
  return true;
}

// SQLITE_DONE when every key exists now, else the failing step's result.
int CreateKeys(sqlite::Connection& connection, const std::vector<std::string>& keyPaths) {
  sqlite::Statement insert(connection, "INSERT OR IGNORE INTO key (path) VALUES (?1)");
  if (!insert.Ok()) {
    return connection.ErrorCode();
  }
  for (const std::string& keyPath : keyPaths) {
    insert.Reset();
    insert.BindText(1, keyPath);
    const int step = insert.Step();
    if (step != SQLITE_DONE) {
      return step;
    }
  }
  return SQLITE_DONE;
}

}  // namespace

// The one connection, what is known of the file it has open, and how long a
// write may still wait for another process's lock.
struct SettingsStore::Backend {
  explicit Backend(BusyClock& clock) : wait(clock) {}

  bool Open(const std::string& path);
  void Close();

  BusyWait wait;  // before the connection, which uses it until it closes
  sqlite::Connection connection;
  dev_t device = 0;  // the file the connection has open
  ino_t inode = 0;
  bool readOnly = false;
  std::string whyReadOnly;  // for the line that refuses writes
  bool usable = false;      // our tables were seen, so closing may checkpoint
};

void SettingsStore::Backend::Close() {
  if (!connection.IsOpen()) {
    return;
  }
  // Only a store of ours is ever changed: its log goes into the file itself,
  // and SQLite removes the companion files when no other copy has it open.
  if (usable && !readOnly) {
    connection.WaitWhenBusy(nullptr);
    connection.CheckpointOnClose(true);
    connection.CheckpointPassively();
  }
  connection.Close();
  usable = false;
}

// Opens the database at path, unless the connection has it open already. The
// database is opened with SQLITE_OPEN_CREATE only when there is no file yet.
// Returns false, after reporting, when there is nothing to open.
bool SettingsStore::Backend::Open(const std::string& path) {
  if (path.empty()) {
    ReportOnce(path, "cannot be located: neither XDG_CONFIG_HOME nor HOME is set");
    return false;
  }
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      Close();
      ReportOnce(path, "cannot be opened: not a regular file");
      return false;
    }
    if (connection.IsOpen() && info.st_dev == device && info.st_ino == inode) {
      return true;
    }
  } else if (errno == ENOENT) {
    std::string error;
    if (!CreateParentDirectories(path, error)) {
      Close();
      ReportOnce(path, error);
      return false;
    }
    flags |= SQLITE_OPEN_CREATE;
  } else {
    Close();
    ReportOnce(path, std::string("cannot be opened: ") + std::strerror(errno));
    return false;
  }
  // A connection to a file that was removed or replaced would write where
  // nobody reads.
  Close();
  std::string why;
  if (!connection.Open(path, flags, why)) {
    ReportOnce(path, "cannot be opened: " + why);
    return false;
  }
  if (::stat(path.c_str(), &info) != 0) {
    ReportOnce(path, std::string("cannot be opened: ") + std::strerror(errno));
    connection.Close();
    return false;
  }
  device = info.st_dev;
  inode = info.st_ino;
  connection.WaitWhenBusy(&wait);
  // In WAL mode readers never wait for a writer, and with NORMAL syncing a
  // commit costs no fsync while the file stays consistent; a store this
  // program creates starts in that mode.
  if ((flags & SQLITE_OPEN_CREATE) != 0) {
    connection.Execute("PRAGMA journal_mode=WAL");
  }
  connection.Execute("PRAGMA synchronous=NORMAL");
  // Closing checkpoints only a store known to be ours (see Close).
  connection.CheckpointOnClose(false);
  // SQLite falls back to read-only when the file is not writable: reads still
  // work, except in a WAL database whose folder does not let SQLite create the
  // shared-memory file (then not even a writable file can be read). A full
  // disk stops the same file being read with an I/O error: its shared-memory
  // file cannot be made or grown. Opened immutable, such a file is read as it
  // is, without locks: nobody can be writing it, as nobody can create its log.
  readOnly = connection.IsReadOnly();
  whyReadOnly = "the file or its folder is read-only";
  const int probe = PrimaryCode(connection.Execute(kCountTables));
  if (probe == SQLITE_READONLY || probe == SQLITE_IOERR || probe == SQLITE_FULL ||
      probe == SQLITE_CANTOPEN) {
    const bool companionsFailed = probe != SQLITE_READONLY;
    const std::string whyNow = companionsFailed ? "its companion files cannot be created (" +
                                                      connection.ErrorMessage() + ")"
                                                : whyReadOnly;
    sqlite::Connection immutable;
    std::string ignored;
    // A file that cannot be read even so keeps its first connection, whose
    // reads then say why.
    if (immutable.Open(FileUri(path) + "?immutable=1",
                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, ignored) &&
        (!companionsFailed || immutable.Execute(kCountTables) == SQLITE_OK)) {
      connection = std::move(immutable);
      readOnly = true;
      whyReadOnly = whyNow;
    }
  }
  // A store from a newer Morvel may hold what this one would not keep whole: it
  // is read where its layout allows and never written. Said at once, as a read
  // of a layout this one does not know may fail.
  if (const int version = SchemaVersion(connection); version > kSchemaVersion) {
    readOnly = true;
    whyReadOnly = "it was written by a newer Morvel (schema version " + std::to_string(version) +
                  ", this one knows " + std::to_string(kSchemaVersion) + ")";
    ReportOnce(path, "cannot be written: " + whyReadOnly);
  }
  // A damaged database can take a write, report success and then not find it
  // again; writing would only damage it further. It is read as far as it can be.
  if ((flags & SQLITE_OPEN_CREATE) == 0 && IsDamaged(connection)) {
    readOnly = true;
    whyReadOnly = "the database is damaged";
  }
  return true;
}

std::string SettingsStore::DefaultDatabasePath(std::string_view registryKey) {
  std::string base;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    base = configHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = JoinPath(home, ".config");
  } else {
    return std::string();
  }
  while (base.size() > 1 && base.back() == '/') {
    base.pop_back();
  }
  return JoinPath(JoinPath(base, registryKey), "registry.sqlite");
}

SettingsStore::SettingsStore(std::string databasePath, BusyClock& busyClock)
    : databasePath_(std::move(databasePath)), backend_(std::make_unique<Backend>(busyClock)) {}

SettingsStore::~SettingsStore() {
  backend_->Close();
}

std::optional<std::string> SettingsStore::ReadData(const std::vector<std::string>& keyPaths,
                                                   std::string_view name) {
  const BusyWait::Call call(backend_->wait, false);
  if (!backend_->Open(databasePath_)) {
    return std::nullopt;
  }
  sqlite::Connection& connection = backend_->connection;
  StoreTransaction transaction(connection, databasePath_, Access::kRead, backend_->readOnly,
                               backend_->whyReadOnly);
  if (!transaction.Ok() || !transaction.HasTables()) {
    return std::nullopt;
  }
  backend_->usable = true;
  std::optional<std::string> data;
  {
    sqlite::Statement select(connection, "SELECT data FROM value WHERE key = ?1 AND name = ?2");
    select.BindText(1, keyPaths.back());
    select.BindText(2, name);
    const int step = select.Step();
    if (step == SQLITE_ROW) {
      data = select.ColumnBytes(0);
    } else if (step != SQLITE_DONE) {
      transaction.FailWithDatabaseError("cannot be read", step);
      return std::nullopt;
    }
  }
  // Reading opens the key the way a registry read would, creating it on the
  // way, but never waits for that: while another copy holds the lock the keys
  // are left to a later call. The value read stands either way.
  if (!backend_->readOnly && !KeysExist(connection, keyPaths)) {
    const int created = CreateKeys(connection, keyPaths);
    if (created != SQLITE_DONE) {
      transaction.FailWithDatabaseError("cannot be written", created);
      return data;
    }
  }
  transaction.Commit();
  return data;
}

bool SettingsStore::WriteData(const std::vector<std::string>& keyPaths, std::string_view name,
                              int type, std::string_view data) {
  const BusyWait::Call call(backend_->wait, true);
  if (!backend_->Open(databasePath_)) {
    return false;
  }
  sqlite::Connection& connection = backend_->connection;
  StoreTransaction transaction(connection, databasePath_, Access::kWrite, backend_->readOnly,
                               backend_->whyReadOnly);
  if (!transaction.Ok()) {
    return false;
  }
  backend_->usable = true;
  const int created = CreateKeys(connection, keyPaths);
  if (created != SQLITE_DONE) {
    transaction.FailWithDatabaseError("cannot be written", created);
    return false;
  }
  sqlite::Statement insert(
      connection, "INSERT OR REPLACE INTO value (key, name, type, data) VALUES (?1, ?2, ?3, ?4)");
  insert.BindText(1, keyPaths.back());
  insert.BindText(2, name);
  insert.BindInt(3, type);
  insert.BindBlob(4, data);
  const int step = insert.Step();
  if (step != SQLITE_DONE) {
    transaction.FailWithDatabaseError("cannot be written", step);
    return false;
  }
  return transaction.Commit();
}

}  // namespace platform
