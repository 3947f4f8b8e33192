#include "history/history_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include "history/history_path.hpp"
#include "history/kept_records.hpp"
#include "history/merge_answers.hpp"
#include "history/sheet_end.hpp"

namespace tallywick {

namespace {

// Long enough for another drill's write, or a reader of the whole history,
// to finish; short enough that a lock never left would not hide for ever.
constexpr int kBusyTimeoutMs = 5000;

// Migrations, one step each: the entry at index v takes a file from version
// v to v + 1. They run in the transaction that bumps the version, so a file
// is always at one version or the next, never between.
constexpr std::array<const char*, kHistorySchemaVersion> kMigrations{
    // 0 -> 1: sheets, and the answers judged on them.
    "CREATE TABLE sheets ("
    " id INTEGER PRIMARY KEY,"
    " child TEXT NOT NULL,"
    " started TEXT NOT NULL,"
    " seed REAL NOT NULL,"
    " sheet INTEGER NOT NULL,"
    " largest_sum REAL NOT NULL,"
    " score REAL,"
    " elapsed_seconds INTEGER,"
    " clock_stopped INTEGER NOT NULL DEFAULT 0 CHECK (clock_stopped IN (0, 1)),"
    " ended TEXT NOT NULL DEFAULT 'running');"
    "CREATE INDEX sheets_of_child ON sheets (child);"
    "CREATE TABLE answers ("
    " sheet_id INTEGER NOT NULL REFERENCES sheets (id) ON DELETE CASCADE,"
    " problem INTEGER NOT NULL CHECK (problem BETWEEN 1 AND 12),"
    " first_addend REAL NOT NULL,"
    " second_addend REAL NOT NULL,"
    " typed TEXT NOT NULL,"
    " is_right INTEGER NOT NULL CHECK (is_right IN (0, 1)),"
    " seconds REAL NOT NULL,"
    " PRIMARY KEY (sheet_id, problem));",
    // 1 -> 2: whether the practice of missed facts chose the problem.
    "ALTER TABLE answers ADD COLUMN practice INTEGER NOT NULL DEFAULT 0 CHECK (practice IN (0, 1));",
};

StoreFault faultOf(int code) {
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
      return StoreFault::NotADatabase;
    case SQLITE_CORRUPT:
      return StoreFault::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return StoreFault::Busy;
    case SQLITE_READONLY:
      return StoreFault::ReadOnly;
    case SQLITE_FULL:
      return StoreFault::Full;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return StoreFault::CannotOpen;
    default:
      return StoreFault::Other;
  }
}

// A sheet's columns, in the order sheetOfRow reads them, each name after
// `prefix` (a table's alias and a dot, or nothing).
constexpr std::array<const char*, 9> kSheetColumnNames = {
    "child", "started", "seed", "sheet", "largest_sum", "score", "elapsed_seconds", "clock_stopped", "ended"};
constexpr int kSheetColumns = static_cast<int>(kSheetColumnNames.size());

std::string sheetColumns(const std::string& prefix) {
  std::string columns;
  for (const char* name : kSheetColumnNames) {
    if (!columns.empty()) columns += ", ";
    columns += prefix + name;
  }
  return columns;
}

// The sheet in the first columns of a row selected with sheetColumns.
template <typename Row>
KeptSheet sheetOfRow(Row& select) {
  KeptSheet s;
  s.child = select.text(0);
  s.started = select.text(1);
  s.seed = select.real(2);
  s.sheet = static_cast<int>(select.whole(3));
  s.largestSum = static_cast<float>(select.real(4));
  if (!select.isNull(5)) s.score = static_cast<float>(select.real(5));
  if (!select.isNull(6)) s.elapsedSeconds = static_cast<std::int16_t>(select.whole(6));
  s.clockStopped = select.whole(7) != 0;
  s.end = sheetEndFromName(select.text(8)).value_or(SheetEnd::Running);
  return s;
}

}  // namespace

// A prepared statement bound by parameter name. A name the statement does not
// have is a fault of this program, reported as loudly as any other.
class HistoryStore::Statement {
 public:
  Statement(HistoryStore& store, const char* sql) : store_(store) {
    const int code = sqlite3_prepare_v3(store.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK) store.fail(code, "preparing a statement");
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(const char* name, std::string_view text) {
    check(sqlite3_bind_text(statement_, index(name), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(const char* name, double value) {
    check(sqlite3_bind_double(statement_, index(name), value));
    return *this;
  }
  Statement& bind(const char* name, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, index(name), value));
    return *this;
  }
  Statement& bindNull(const char* name) {
    check(sqlite3_bind_null(statement_, index(name)));
    return *this;
  }

  // True while there is a row to read.
  bool step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    const int failed = sqlite3_reset(statement_);
    store_.fail(failed != SQLITE_OK ? failed : code, "reading or writing");
  }
  void run() {
    while (step()) {
    }
    reset();
  }
  void reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes == nullptr ? std::string{}
                            : std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  double real(int column) const { return sqlite3_column_double(statement_, column); }
  std::int64_t whole(int column) const { return sqlite3_column_int64(statement_, column); }
  bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

 private:
  int index(const char* name) {
    const int at = sqlite3_bind_parameter_index(statement_, name);
    if (at == 0) throw StoreError(StoreFault::Other, std::string("no parameter ") + name + " in a statement");
    return at;
  }
  void check(int code) {
    if (code != SQLITE_OK) store_.fail(code, "binding a value");
  }

  HistoryStore& store_;
  sqlite3_stmt* statement_ = nullptr;
};

HistoryStore::HistoryStore(const std::string& path, StoreOpening opening) : path_(path) {
  try {
    openFile(path, opening.create);
    // While another drill turns a new file to WAL, or its first connection
    // builds the WAL's index, SQLite says "locked" at once instead of calling
    // the busy handler: waited out here within the same timeout.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
      try {
        migrate();
        break;
      } catch (const StoreError& error) {
        if (error.fault != StoreFault::Busy || std::chrono::steady_clock::now() > giveUp) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  } catch (...) {
    sqlite3_close_v2(db_);
    throw;
  }
}

HistoryStore::~HistoryStore() {
  // Statements first: a database closed with statements open lingers.
  insertSheet_.reset();
  insertAnswer_.reset();
  updateSheet_.reset();
  // The last connection tries to fold the WAL back into the file as it
  // closes; another program holding the lock must not make that wait. The
  // WAL stays for the next opener, which is just as safe.
  sqlite3_busy_timeout(db_, 0);
  sqlite3_close_v2(db_);
}

HistoryStore::Statement& HistoryStore::prepared(std::unique_ptr<Statement>& slot, const char* sql) {
  if (!slot) slot = std::make_unique<Statement>(*this, sql);
  return *slot;
}

void HistoryStore::fail(int code, const std::string& doing) {
  std::string what = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  if (what.empty() || what == "not an error") what = sqlite3_errstr(code);
  throw StoreError(faultOf(code), doing + ": " + what);
}

void HistoryStore::execute(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code == SQLITE_OK) return;
  const std::string what = message != nullptr ? message : sqlite3_errstr(code);
  sqlite3_free(message);
  throw StoreError(faultOf(code), what);
}

void HistoryStore::openFile(const std::string& path, bool create) {
  if (create) {
    if (std::string problem = makeFoldersFor(path); !problem.empty()) throw StoreError(StoreFault::CannotOpen, problem);
    // Made here rather than by SQLite, so that it is 0600 whatever the umask;
    // SQLite gives the WAL and its index the same mode as the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
    } else if (const int error = errno; error != EEXIST) {
      throw StoreError(error == EROFS || error == EACCES ? StoreFault::ReadOnly : StoreFault::CannotOpen,
                       "cannot make the file: " + std::string(std::strerror(error)));
    }
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    throw StoreError(StoreFault::CannotOpen, "it is not a file");
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) fail(code, "opening");
  sqlite3_extended_result_codes(db_, 1);
  // At once, so that everything that follows waits for another writer.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The file is data from outside: nothing in it may change what SQL does.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

int HistoryStore::schemaVersion() {
  Statement version(*this, "PRAGMA user_version");
  return version.step() ? static_cast<int>(version.whole(0)) : 0;
}

void HistoryStore::migrate() {
  // Read before anything is written: a newer file is left exactly as it was.
  // This read is also the first to look at the file's header, where a file
  // of another kind shows itself.
  if (schemaVersion() > kHistorySchemaVersion)
    throw StoreError(StoreFault::Newer, "it was written by a newer version of tallywick");
  // Readers never wait for the writer, and a writer's commit is one append.
  // The mode stays in the file; it is set only where it is not yet.
  bool inWal = false;
  {
    Statement mode(*this, "PRAGMA journal_mode");
    inWal = mode.step() && mode.text(0) == "wal";
  }
  if (!inWal) {
    Statement wal(*this, "PRAGMA journal_mode = WAL");
    if (!wal.step() || wal.text(0) != "wal")
      throw StoreError(StoreFault::Other, "cannot keep its journal beside it (WAL)");
  }
  // Every commit is on the disk before the next answer: a power cut loses at
  // most the answer being typed.
  execute("PRAGMA synchronous = FULL");
  execute("PRAGMA foreign_keys = ON");
  for (;;) {
    execute("BEGIN IMMEDIATE");
    try {
      // Read again inside the lock: another drill may have moved it on.
      const int version = schemaVersion();
      if (version > kHistorySchemaVersion)
        throw StoreError(StoreFault::Newer, "it was written by a newer version of tallywick");
      if (version == kHistorySchemaVersion) {
        execute("COMMIT");
        return;
      }
      execute(kMigrations[static_cast<std::size_t>(version)]);
      // PRAGMA takes no bound values; the number is this program's own.
      execute(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
      execute("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

std::int64_t HistoryStore::keepAnswer(const SheetStart& sheet, std::optional<std::int64_t> sheetRow,
                                      const JudgedAnswer& answer) {
  execute("BEGIN IMMEDIATE");
  try {
    if (!sheetRow) {
      prepared(insertSheet_,
               "INSERT INTO sheets (child, started, seed, sheet, largest_sum)"
               " VALUES (:child, :started, :seed, :sheet, :largest_sum)")
          .bind(":child", sheet.child)
          .bind(":started", sheet.started)
          .bind(":seed", sheet.seed)
          .bind(":sheet", std::int64_t{sheet.sheetNumber})
          .bind(":largest_sum", static_cast<double>(sheet.largestSum))
          .run();
      sheetRow = sqlite3_last_insert_rowid(db_);
    }
    prepared(insertAnswer_,
             "INSERT INTO answers (sheet_id, problem, first_addend, second_addend, typed, is_right,"
             " seconds, practice)"
             " VALUES (:sheet_id, :problem, :first, :second, :typed, :right, :seconds, :practice)")
        .bind(":sheet_id", *sheetRow)
        .bind(":problem", std::int64_t{answer.problem})
        .bind(":first", static_cast<double>(answer.first))
        .bind(":second", static_cast<double>(answer.second))
        .bind(":typed", answer.typed)
        .bind(":right", std::int64_t{answer.right ? 1 : 0})
        .bind(":seconds", answer.seconds)
        .bind(":practice", std::int64_t{answer.practice ? 1 : 0})
        .run();
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return *sheetRow;
}

void HistoryStore::keepSheetEnd(std::int64_t sheetRow, const SheetFinish& finish) {
  execute("BEGIN IMMEDIATE");
  try {
    prepared(updateSheet_,
             "UPDATE sheets SET score = :score, elapsed_seconds = :elapsed, clock_stopped = :stopped,"
             " ended = :ended WHERE id = :id")
        .bind(":score", static_cast<double>(finish.score))
        .bind(":elapsed", std::int64_t{finish.elapsedSeconds})
        .bind(":stopped", std::int64_t{finish.clockStopped ? 1 : 0})
        .bind(":ended", sheetEndName(finish.end))
        .bind(":id", sheetRow)
        .run();
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<KeptAnswer> HistoryStore::answersOf(const std::string& child) {
  const std::string sql = "SELECT " + sheetColumns("s.") +
                          ", a.problem, a.first_addend, a.second_addend, a.typed, a.is_right, a.seconds, a.practice"
                          " FROM sheets AS s JOIN answers AS a ON a.sheet_id = s.id"
                          " WHERE s.child = :child ORDER BY s.id, a.problem";
  Statement select(*this, sql.c_str());
  select.bind(":child", child);
  std::vector<KeptAnswer> answers;
  while (select.step()) {
    KeptAnswer a;
    a.sheet = sheetOfRow(select);
    a.problem = static_cast<int>(select.whole(kSheetColumns));
    a.first = static_cast<float>(select.real(kSheetColumns + 1));
    a.second = static_cast<float>(select.real(kSheetColumns + 2));
    a.typed = select.text(kSheetColumns + 3);
    a.right = select.whole(kSheetColumns + 4) != 0;
    a.seconds = select.real(kSheetColumns + 5);
    a.practice = select.whole(kSheetColumns + 6) != 0;
    answers.push_back(std::move(a));
  }
  return answers;
}

std::vector<KeptSheet> HistoryStore::sheetsOf(const std::string& child) {
  const std::string sql = "SELECT " + sheetColumns("") + " FROM sheets WHERE child = :child ORDER BY id";
  Statement select(*this, sql.c_str());
  select.bind(":child", child);
  std::vector<KeptSheet> sheets;
  while (select.step())
    sheets.push_back(sheetOfRow(select));
  return sheets;
}

// ------------------------------------------------ answers kept elsewhere

void HistoryStore::importAnswers(const std::function<void(const AnswerImporter&)>& feed) {
  // Each child's kept sheets are read once, at their first incoming answer,
  // so that finding a sheet does not read the child's history again.
  std::unordered_map<std::string, std::int64_t> sheetRows;
  std::unordered_set<std::string> childrenRead;
  execute("BEGIN IMMEDIATE");
  try {
    feed([&](const KeptAnswer& answer) { return importAnswer(answer, sheetRows, childrenRead); });
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

HistoryStore::Imported HistoryStore::importAnswer(const KeptAnswer& answer,
                                                  std::unordered_map<std::string, std::int64_t>& sheetRows,
                                                  std::unordered_set<std::string>& childrenRead) {
  const KeptSheet& sheet = answer.sheet;
  if (childrenRead.insert(sheet.child).second) {
    Statement& select =
        prepared(selectChildSheets_, ("SELECT id, " + sheetColumns("") + " FROM sheets WHERE child = :child").c_str());
    select.bind(":child", sheet.child);
    while (select.step()) {
      KeptSheet kept;
      kept.child = select.text(1);
      kept.started = select.text(2);
      kept.seed = select.real(3);
      kept.sheet = static_cast<int>(select.whole(4));
      sheetRows.emplace(sheetIdentity(kept), select.whole(0));
    }
    select.reset();
  }
  bool newSheet = false;
  auto [place, fresh] = sheetRows.emplace(sheetIdentity(sheet), 0);
  if (fresh) {
    Statement& insert = prepared(insertWholeSheet_,
                                 "INSERT INTO sheets (child, started, seed, sheet, largest_sum, score, elapsed_seconds,"
                                 " clock_stopped, ended) VALUES (:child, :started, :seed, :sheet, :largest_sum, :score,"
                                 " :elapsed, :stopped, :ended)");
    insert.bind(":child", sheet.child)
        .bind(":started", sheet.started)
        .bind(":seed", sheet.seed)
        .bind(":sheet", std::int64_t{sheet.sheet})
        .bind(":largest_sum", static_cast<double>(sheet.largestSum))
        .bind(":stopped", std::int64_t{sheet.clockStopped ? 1 : 0})
        .bind(":ended", sheetEndName(sheet.end));
    if (sheet.score) insert.bind(":score", static_cast<double>(*sheet.score));
    if (sheet.elapsedSeconds) insert.bind(":elapsed", std::int64_t{*sheet.elapsedSeconds});
    insert.run();
    place->second = sqlite3_last_insert_rowid(db_);
    newSheet = true;
  }
  prepared(insertAnswerOnce_,
           "INSERT INTO answers (sheet_id, problem, first_addend, second_addend, typed, is_right, seconds, practice)"
           " VALUES (:sheet_id, :problem, :first, :second, :typed, :right, :seconds, :practice)"
           " ON CONFLICT (sheet_id, problem) DO NOTHING")
      .bind(":sheet_id", place->second)
      .bind(":problem", std::int64_t{answer.problem})
      .bind(":first", static_cast<double>(answer.first))
      .bind(":second", static_cast<double>(answer.second))
      .bind(":typed", answer.typed)
      .bind(":right", std::int64_t{answer.right ? 1 : 0})
      .bind(":seconds", answer.seconds)
      .bind(":practice", std::int64_t{answer.practice ? 1 : 0})
      .run();
  if (sqlite3_changes(db_) == 0) return Imported::AlreadyKept;
  return newSheet ? Imported::TakenOnANewSheet : Imported::Taken;
}

std::optional<ChildHistory> readChildHistory(const std::string& path, const std::string& child) {
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
  HistoryStore store(path, StoreOpening{.create = false});
  ChildHistory history;
  history.sheets = store.sheetsOf(child);
  history.answers = store.answersOf(child);
  return history;
}

}  // namespace tallywick
