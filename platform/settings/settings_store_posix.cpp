#include "platform/settings/settings_store.h"

#include "platform/path/path.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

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

// Prepared statements kept while their connection is open, by the address of
// their text (always a literal): preparing is most of what a small query
// costs, and a run makes a few dozen of them.
class PreparedStatements {
 public:
  sqlite3_stmt* Take(sqlite3* db, const char* sql) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      if (kept_[i].db == db && kept_[i].sql == sql) {
        sqlite3_stmt* statement = kept_[i].statement;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        return statement;
      }
    }
    sqlite3_stmt* statement = nullptr;
    ::sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
  }

  void Give(sqlite3* db, const char* sql, sqlite3_stmt* statement) {
    if (statement == nullptr) {
      return;
    }
    ::sqlite3_reset(statement);
    ::sqlite3_clear_bindings(statement);
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(Kept{db, sql, statement});
  }

  // Before the connection closes: a statement left open keeps it open.
  void Forget(sqlite3* db) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(kept_, [db](const Kept& kept) {
      if (kept.db != db) {
        return false;
      }
      ::sqlite3_finalize(kept.statement);
      return true;
    });
  }

 private:
  struct Kept {
    sqlite3* db;
    const char* sql;
    sqlite3_stmt* statement;
  };
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

// Never destroyed: a store may close its connection as the program ends.
PreparedStatements& Prepared() {
  static PreparedStatements* const prepared = new PreparedStatements;
  return *prepared;
}

// Closes a connection and whatever was prepared on it.
void CloseConnection(sqlite3* db) {
  Prepared().Forget(db);
  ::sqlite3_close_v2(db);
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql)
      : db_(db), sql_(sql), statement_(Prepared().Take(db, sql)) {}
  ~Statement() { Prepared().Give(db_, sql_, statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement_ != nullptr; }
  sqlite3_stmt* Get() const { return statement_; }
  void BindText(int index, std::string_view text) {
    ::sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
  }
  // Returns SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return statement_ ? ::sqlite3_step(statement_) : SQLITE_ERROR; }
  std::string ColumnText(int column) const {
    const unsigned char* text = ::sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(::sqlite3_column_bytes(statement_, column)))
                : std::string();
  }
  std::string ColumnBytes(int column) const {
    const void* bytes = ::sqlite3_column_blob(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes),
                               static_cast<std::size_t>(::sqlite3_column_bytes(statement_, column)))
                 : std::string();
  }

 private:
  sqlite3* db_;
  const char* sql_;
  sqlite3_stmt* statement_ = nullptr;
};

enum class Access { kRead, kWrite };

int PrimaryCode(int code) {
  return code & 0xFF;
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
bool IsDamaged(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check(1)");
  if (!check.Ok()) {
    return PrimaryCode(::sqlite3_errcode(db)) == SQLITE_CORRUPT;
  }
  int step = check.Step();
  if (step == SQLITE_ROW) {
    return check.ColumnText(0) != "ok";
  }
  return PrimaryCode(step) == SQLITE_CORRUPT;
}

// The layout version the store was written with; 0 when it cannot be read.
int SchemaVersion(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  return version.Step() == SQLITE_ROW ? ::sqlite3_column_int(version.Get(), 0) : 0;
}

}  // namespace

// The one connection, and how long a write may still wait for another
// process's lock in the current user action.
struct SettingsStore::Backend {
  using Clock = std::chrono::steady_clock;

  sqlite3* db = nullptr;
  dev_t device = 0;  // the file the connection has open
  ino_t inode = 0;
  bool readOnly = false;
  std::string whyReadOnly;  // for the line that refuses writes
  bool usable = false;      // our tables were seen, so closing may checkpoint

  bool mayWait = false;
  Clock::duration waitLeft{};
  Clock::time_point lastCallEnd{};

  // SQLite's busy handler: sleeps in short steps while the action's wait lasts.
  static int WaitWhileBusy(void* context, int /*attempts*/) {
    auto& connection = *static_cast<Backend*>(context);
    if (!connection.mayWait || connection.waitLeft <= Clock::duration::zero()) {
      return 0;
    }
    Clock::duration step = std::min<Clock::duration>(connection.waitLeft, kBusyStep);
    Clock::time_point before = Clock::now();
    std::this_thread::sleep_for(step);
    connection.waitLeft -= std::max<Clock::duration>(Clock::now() - before, step);
    return 1;
  }

  // Writes of one user action come back to back; a pause longer than the gap
  // starts a new action, with a fresh wait.
  void BeginCall(Access access) {
    Clock::time_point now = Clock::now();
    if (now - lastCallEnd > kActionGap) {
      waitLeft = kWaitPerAction;
    }
    mayWait = access == Access::kWrite;
  }
  void EndCall() {
    mayWait = false;
    lastCallEnd = Clock::now();
  }

  void Close() {
    if (db == nullptr) {
      return;
    }
    // Only a store of ours is ever changed: its log goes into the file itself,
    // and SQLite removes the companion files when no other copy has it open.
    if (usable && !readOnly) {
      mayWait = false;
      ::sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      ::sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    CloseConnection(db);
    db = nullptr;
    usable = false;
  }

  bool Open(const std::string& path);

  // Marks one call, so that a write's wait covers one user action.
  class Call {
   public:
    Call(Backend& backend, Access access) : backend_(backend) { backend_.BeginCall(access); }
    ~Call() { backend_.EndCall(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Backend& backend_;
  };

  static constexpr Clock::duration kWaitPerAction = std::chrono::milliseconds(1000);
  static constexpr Clock::duration kActionGap = std::chrono::milliseconds(250);
  static constexpr Clock::duration kBusyStep = std::chrono::milliseconds(10);
};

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
    if (db != nullptr && info.st_dev == device && info.st_ino == inode) {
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
  sqlite3* opened = nullptr;
  if (::sqlite3_open_v2(path.c_str(), &opened, flags, nullptr) != SQLITE_OK ||
      ::stat(path.c_str(), &info) != 0) {
    ReportOnce(path, std::string("cannot be opened: ") +
                         (opened ? ::sqlite3_errmsg(opened) : "out of memory"));
    CloseConnection(opened);
    return false;
  }
  db = opened;
  device = info.st_dev;
  inode = info.st_ino;
  ::sqlite3_busy_handler(db, &Backend::WaitWhileBusy, this);
  // In WAL mode readers never wait for a writer, and with NORMAL syncing a
  // commit costs no fsync while the file stays consistent; a store this
  // program creates starts in that mode.
  if ((flags & SQLITE_OPEN_CREATE) != 0) {
    ::sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }
  ::sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // Closing checkpoints only a store known to be ours (see Close).
  ::sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // SQLite falls back to read-only when the file is not writable: reads still
  // work, except in a WAL database whose folder does not let SQLite create the
  // shared-memory file (then not even a writable file can be read). A full
  // disk stops the same file being read with an I/O error: its shared-memory
  // file cannot be made or grown. Opened immutable, such a file is read as it
  // is, without locks: nobody can be writing it, as nobody can create its log.
  readOnly = ::sqlite3_db_readonly(db, "main") == 1;
  whyReadOnly = "the file or its folder is read-only";
  const int probe = PrimaryCode(
      ::sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));
  if (probe == SQLITE_READONLY || probe == SQLITE_IOERR || probe == SQLITE_FULL ||
      probe == SQLITE_CANTOPEN) {
    const bool companionsFailed = probe != SQLITE_READONLY;
    const std::string why =
        companionsFailed
            ? std::string("its companion files cannot be created (") + ::sqlite3_errmsg(db) + ")"
            : whyReadOnly;
    sqlite3* immutable = nullptr;
    // A file that cannot be read even so keeps its first connection, whose
    // reads then say why.
    if (::sqlite3_open_v2((FileUri(path) + "?immutable=1").c_str(), &immutable,
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                          nullptr) == SQLITE_OK &&
        (!companionsFailed || ::sqlite3_exec(immutable, "SELECT count(*) FROM sqlite_master",
                                             nullptr, nullptr, nullptr) == SQLITE_OK)) {
      CloseConnection(db);
      db = immutable;
      readOnly = true;
      whyReadOnly = why;
    } else {
      CloseConnection(immutable);
    }
  }
  // A store from a newer Morvel may hold what this one would not keep whole: it
  // is read where its layout allows and never written. Said at once, as a read
  // of a layout this one does not know may fail.
  if (const int version = SchemaVersion(db); version > kSchemaVersion) {
    readOnly = true;
    whyReadOnly = "it was written by a newer Morvel (schema version " + std::to_string(version) +
                  ", this one knows " + std::to_string(kSchemaVersion) + ")";
    ReportOnce(path, "cannot be written: " + whyReadOnly);
  }
  // A damaged database can take a write, report success and then not find it
  // again; writing would only damage it further. It is read as far as it can be.
  if ((flags & SQLITE_OPEN_CREATE) == 0 && IsDamaged(db)) {
    readOnly = true;
    whyReadOnly = "the database is damaged";
  }
  return true;
}

namespace {

// One transaction on the store's connection. A read begins deferred and never
// waits; a write takes the write lock up front, waiting as the connection allows.
// The contents are checked by reading sqlite_master before anything is written,
// so a file that is not ours is never changed.
class Transaction {
 public:
  Transaction(sqlite3* db, const std::string& path, Access access, bool readOnly,
              std::string_view whyReadOnly)
      : path_(path), db_(db), access_(access), readOnly_(readOnly) {
    if (readOnly_ && access == Access::kWrite) {
      Fail("cannot be written: " + std::string(whyReadOnly));
      return;
    }
    int code = Execute(access == Access::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
    if (code != SQLITE_OK) {
      FailWithDatabaseError(access == Access::kWrite ? "cannot be written" : "cannot be read",
                            code);
      return;
    }
    begun_ = true;
    CheckSchema();
  }

  ~Transaction() {
    if (begun_) {
      Execute("ROLLBACK");
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Ok() const { return ok_; }
  // Empty when the file holds no tables yet and could not be given ours.
  bool HasTables() const { return hasTables_; }
  // The last failure was the primary result code SQLITE_READONLY.
  bool FailedReadOnly() const { return failedReadOnly_; }
  sqlite3* Db() const { return db_; }

  bool Commit() {
    if (!ok_) {
      return false;
    }
    int code = Execute("COMMIT");
    if (code != SQLITE_OK) {
      FailWithDatabaseError("cannot be written", code);
      return false;
    }
    begun_ = false;
    return true;
  }

  // Another process holding the lock is no fault of the store: that failure
  // is silent. Every other one is reported, once per path.
  void FailWithDatabaseError(std::string_view what, int code) {
    ok_ = false;
    failedReadOnly_ = PrimaryCode(code) == SQLITE_READONLY;
    if (PrimaryCode(code) != SQLITE_BUSY && PrimaryCode(code) != SQLITE_LOCKED) {
      ReportOnce(path_, std::string(what) + ": " + ::sqlite3_errmsg(db_));
    }
  }

 private:
  int Execute(const char* sql) { return ::sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  void Fail(std::string_view problem) {
    ok_ = false;
    ReportOnce(path_, problem);
  }

  // Reading sqlite_master is the first read of the file: a non-database fails here.
  void CheckSchema() {
    Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables.Ok()) {
      FailWithDatabaseError("cannot be read", ::sqlite3_errcode(db_));
      return;
    }
    bool anyTable = false;
    bool hasKey = false;
    bool hasValue = false;
    int step;
    while ((step = tables.Step()) == SQLITE_ROW) {
      std::string name = tables.ColumnText(0);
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
    int code = Execute(kCreateSchema);
    if (code != SQLITE_OK) {
      // A read goes on without tables: it finds nothing either way.
      if (access_ == Access::kWrite) {
        FailWithDatabaseError("cannot be written", code);
      } else if (PrimaryCode(code) != SQLITE_BUSY) {
        ReportOnce(path_, std::string("cannot be written: ") + ::sqlite3_errmsg(db_));
      }
      return;
    }
    hasTables_ = true;
  }

  const std::string& path_;
  sqlite3* db_;
  Access access_;
  bool readOnly_;
  bool ok_ = false;
  bool begun_ = false;
  bool hasTables_ = false;
  bool failedReadOnly_ = false;
};

// Every key of the path and its ancestors exists.
bool KeysExist(sqlite3* db, const std::vector<std::string>& keyPaths) {
  Statement select(db, "SELECT 1 FROM key WHERE path = ?1");
  if (!select.Ok()) {
    return false;
  }
  for (const std::string& keyPath : keyPaths) {
    ::sqlite3_reset(select.Get());
    select.BindText(1, keyPath);
    if (select.Step() != SQLITE_ROW) {
      return false;
    }
  }
  return true;
}

// SQLITE_DONE when every key exists now, else the failing step's result.
int CreateKeys(sqlite3* db, const std::vector<std::string>& keyPaths) {
  Statement insert(db, "INSERT OR IGNORE INTO key (path) VALUES (?1)");
  if (!insert.Ok()) {
    return ::sqlite3_errcode(db);
  }
  for (const std::string& keyPath : keyPaths) {
    ::sqlite3_reset(insert.Get());
    insert.BindText(1, keyPath);
    int step = insert.Step();
    if (step != SQLITE_DONE) {
      return step;
    }
  }
  return SQLITE_DONE;
}

}  // namespace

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

SettingsStore::SettingsStore(std::string databasePath)
    : databasePath_(std::move(databasePath)), backend_(std::make_unique<Backend>()) {}

SettingsStore::~SettingsStore() {
  backend_->Close();
}

std::optional<std::string> SettingsStore::ReadData(const std::vector<std::string>& keyPaths,
                                                   std::string_view name) {
  Backend::Call call(*backend_, Access::kRead);
  if (!backend_->Open(databasePath_)) {
    return std::nullopt;
  }
  sqlite3* db = backend_->db;
  Transaction transaction(db, databasePath_, Access::kRead, backend_->readOnly,
                          backend_->whyReadOnly);
  if (!transaction.Ok() || !transaction.HasTables()) {
    return std::nullopt;
  }
  backend_->usable = true;
  std::optional<std::string> data;
  {
    Statement select(db, "SELECT data FROM value WHERE key = ?1 AND name = ?2");
    select.BindText(1, keyPaths.back());
    select.BindText(2, name);
    int step = select.Step();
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
  if (!backend_->readOnly && !KeysExist(db, keyPaths)) {
    int created = CreateKeys(db, keyPaths);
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
  Backend::Call call(*backend_, Access::kWrite);
  if (!backend_->Open(databasePath_)) {
    return false;
  }
  sqlite3* db = backend_->db;
  Transaction transaction(db, databasePath_, Access::kWrite, backend_->readOnly,
                          backend_->whyReadOnly);
  if (!transaction.Ok()) {
    return false;
  }
  backend_->usable = true;
  int created = CreateKeys(db, keyPaths);
  if (created != SQLITE_DONE) {
    transaction.FailWithDatabaseError("cannot be written", created);
    return false;
  }
  Statement insert(db,
                   "INSERT OR REPLACE INTO value (key, name, type, data) VALUES (?1, ?2, ?3, ?4)");
  insert.BindText(1, keyPaths.back());
  insert.BindText(2, name);
  ::sqlite3_bind_int(insert.Get(), 3, type);
  ::sqlite3_bind_blob(insert.Get(), 4, data.data(), static_cast<int>(data.size()),
                      SQLITE_TRANSIENT);
  int step = insert.Step();
  if (step != SQLITE_DONE) {
    transaction.FailWithDatabaseError("cannot be written", step);
    return false;
  }
  return transaction.Commit();
}

}  // namespace platform
