#include "history/history_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>

#include "console/number_text.hpp"
#include "history/child_name.hpp"
#include "history/history_path.hpp"
#include "history/kept_checks.hpp"
#include "history/kept_records.hpp"
#include "history/merge_answers.hpp"
#include "history/sheet_end.hpp"
#include "history/store_rows.hpp"
#include "history/time_stamp.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

using namespace store_rows;

namespace {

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
    // 2 -> 3: each fact's summary and each child's totals, made from the
    // answers as the step runs (summarizeAnswers).
    "CREATE TABLE fact_summaries ("
    " child TEXT NOT NULL,"
    " first_addend REAL NOT NULL,"
    " second_addend REAL NOT NULL,"
    " asked INTEGER NOT NULL,"
    " right_count INTEGER NOT NULL,"
    " wrong_count INTEGER NOT NULL,"
    " right_in_a_row INTEGER NOT NULL,"
    " latest_right TEXT NOT NULL,"
    " last_asked_sheet INTEGER NOT NULL,"
    " last_right_sheet INTEGER NOT NULL,"
    " last_wrong_sheet INTEGER NOT NULL,"
    " PRIMARY KEY (child, first_addend, second_addend));"
    "CREATE TABLE child_totals ("
    " child TEXT PRIMARY KEY,"
    " sheets INTEGER NOT NULL,"
    " largest_sum REAL NOT NULL,"
    " fastest_right TEXT NOT NULL,"
    " recent_sheets TEXT NOT NULL);",
};

// The version whose step builds the summaries from the answers kept.
constexpr int kSummariesVersion = 3;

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

// A drill's answer and an imported one fill the same columns; one binding
// keeps the two inserts from drifting apart column by column.
template <typename Insert, typename Answer>
void runAnswerInsert(Insert& insert, std::int64_t sheetRow, const Answer& answer) {
  insert.bind(":sheet_id", sheetRow)
      .bind(":problem", std::int64_t{answer.problem})
      .bind(":first", static_cast<double>(answer.first))
      .bind(":second", static_cast<double>(answer.second))
      .bind(":typed", answer.typed)
      .bind(":right", std::int64_t{answer.right ? 1 : 0})
      .bind(":seconds", answer.seconds)
      .bind(":practice", std::int64_t{answer.practice ? 1 : 0})
      .run();
}

}  // namespace

HistoryStore::HistoryStore(const std::string& path, StoreOpening opening) : path_(path) {
  try {
    openFile(path, opening.create, opening.busyWait);
    // While another drill turns a new file to WAL, or its first connection
    // builds the WAL's index, SQLite says "locked" at once instead of calling
    // the busy handler: waited out here within the same timeout.
    const auto giveUp = std::chrono::steady_clock::now() + opening.busyWait;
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

void HistoryStore::waitForLocks(std::chrono::milliseconds most) {
  sqlite3_busy_timeout(db_, static_cast<int>(most.count()));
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

void HistoryStore::leaveDamageAsItIs(int code) {
  // Closing folds the journal into the file and deletes it; the journal of a
  // damaged file may hold its latest answers, and goes aside with it.
  const StoreFault fault = faultOf(code);
  if (db_ != nullptr && (fault == StoreFault::Damaged || fault == StoreFault::NotADatabase))
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void HistoryStore::fail(int code, const std::string& doing) {
  leaveDamageAsItIs(code);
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
  leaveDamageAsItIs(code);
  throw StoreError(faultOf(code), what);
}

void HistoryStore::openFile(const std::string& path, bool create, std::chrono::milliseconds busyWait) {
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
  // Only a file of our own is opened: a link could lead the drill's writes
  // into another program's database, and another user's file is not ours
  // to change. SQLite's own flag closes the gap between this look and the
  // opening for links.
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) throw StoreError(StoreFault::NotOurs, "it is a link, not a file of its own");
    if (!S_ISREG(status.st_mode)) throw StoreError(StoreFault::CannotOpen, "it is not a file");
    if (status.st_uid != ::geteuid()) throw StoreError(StoreFault::NotOurs, "it belongs to another user");
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) fail(code, "opening");
  sqlite3_extended_result_codes(db_, 1);
  // At once, so that everything that follows waits for another writer.
  waitForLocks(busyWait);
  // The file is data from outside: nothing in it may change what SQL does.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

std::int64_t HistoryStore::applicationId() {
  Statement id(*this, "PRAGMA application_id");
  return id.step() ? id.whole(0) : 0;
}

void HistoryStore::checkItIsOurs() {
  const std::int64_t id = applicationId();
  if (id == kHistoryApplicationId) return;
  if (id != 0) throw StoreError(StoreFault::NotOurs, "it is another program's database");
  // Without our mark: a file just made, or one an older tallywick made, with
  // its tables; anything else is another program's.
  Statement tables(*this,
                   "SELECT count(*), count(*) FILTER (WHERE name IN ('sheets', 'answers'))"
                   " FROM sqlite_schema WHERE type = 'table'");
  const bool read = tables.step();
  const std::int64_t all = read ? tables.whole(0) : 0;
  const std::int64_t drills = read ? tables.whole(1) : 0;
  const int version = schemaVersion();
  if ((version == 0 && all != 0) || (version > 0 && drills != 2))
    throw StoreError(StoreFault::NotOurs, "it is another program's database");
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
  checkItIsOurs();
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
      // Our mark, on a new file and on one an older tallywick made.
      if (applicationId() != kHistoryApplicationId)
        execute(("PRAGMA application_id = " + std::to_string(kHistoryApplicationId)).c_str());
      if (version == kHistorySchemaVersion) {
        execute("COMMIT");
        return;
      }
      execute(kMigrations[static_cast<std::size_t>(version)]);
      if (version + 1 == kSummariesVersion) summarizeAnswers(std::nullopt);
      // PRAGMA takes no bound values; the number is this program's own.
      execute(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
      execute("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

void HistoryStore::inOneWrite(const std::function<void()>& writes) {
  execute("BEGIN IMMEDIATE");
  try {
    writes();
    execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::int64_t HistoryStore::writeAnswer(const SheetStart& sheet, std::optional<std::int64_t> sheetRow,
                                       const JudgedAnswer& answer, const std::optional<SheetFinish>& sheetEnd) {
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
  Statement& insert = prepared(insertAnswer_,
                               "INSERT INTO answers (sheet_id, problem, first_addend, second_addend, typed, is_right,"
                               " seconds, practice)"
                               " VALUES (:sheet_id, :problem, :first, :second, :typed, :right, :seconds, :practice)");
  runAnswerInsert(insert, *sheetRow, answer);
  addToSummary(keptAnswer(sheet, answer));
  if (sheetEnd) writeSheetEnd(*sheetRow, *sheetEnd);
  return *sheetRow;
}

std::int64_t HistoryStore::keepAnswer(const SheetStart& sheet, std::optional<std::int64_t> sheetRow,
                                      const JudgedAnswer& answer, const std::optional<SheetFinish>& sheetEnd) {
  std::int64_t row = 0;
  inOneWrite([&] { row = writeAnswer(sheet, sheetRow, answer, sheetEnd); });
  return row;
}

void HistoryStore::writeSheetEnd(std::int64_t sheetRow, const SheetFinish& finish) {
  prepared(updateSheet_,
           "UPDATE sheets SET score = :score, elapsed_seconds = :elapsed, clock_stopped = :stopped,"
           " ended = :ended WHERE id = :id")
      .bind(":score", static_cast<double>(finish.score))
      .bind(":elapsed", std::int64_t{finish.elapsedSeconds})
      .bind(":stopped", std::int64_t{finish.clockStopped ? 1 : 0})
      .bind(":ended", sheetEndName(finish.end))
      .bind(":id", sheetRow)
      .run();
}

void HistoryStore::keepSheetEnd(std::int64_t sheetRow, const SheetFinish& finish) {
  inOneWrite([&] { writeSheetEnd(sheetRow, finish); });
}

LeftOut HistoryStore::readHistory(const std::string& child, const HistoryVisit& visit) {
  // One snapshot: a drill writing meanwhile cannot pair a sheet with answers
  // it did not have when the sheet was read.
  execute("BEGIN");
  try {
    const LeftOut leftOut = readHistoryRows(child, visit);
    execute("COMMIT");
    return leftOut;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

LeftOut HistoryStore::readHistoryRows(const std::string& child, const HistoryVisit& visit) {
  // A sheet with no answer yet comes once, with NULL in the answer's columns.
  const std::string sql = "SELECT s.id, " + sheetColumns("s.") +
                          ", a.problem, a.first_addend, a.second_addend, a.typed, a.is_right, a.seconds, a.practice"
                          " FROM sheets AS s LEFT JOIN answers AS a ON a.sheet_id = s.id"
                          " WHERE s.child = :child ORDER BY s.id, a.problem";
  Statement select(*this, sql.c_str());
  select.bind(":child", child);
  LeftOut leftOut;
  const auto leave = [&leftOut](std::int64_t row, const char* what, const std::string& why) {
    if (leftOut.rows++ == 0) leftOut.firstReason = std::string(what) + " " + std::to_string(row) + ": " + why;
  };
  std::optional<std::int64_t> sheetId;
  KeptAnswer answer;
  bool sheetReadable = false;
  while (select.step()) {
    const std::int64_t id = select.whole(0);
    if (id != sheetId) {
      sheetId = id;
      const std::string why = readSheet(select, 1, answer.sheet);
      sheetReadable = why.empty();
      if (!sheetReadable) leave(id, "sheet", why);
      if (sheetReadable && visit.sheet) visit.sheet(answer.sheet);
    }
    if (select.isNull(kSheetColumns + 1)) continue;
    if (!sheetReadable) {
      ++leftOut.rows;  // an answer of a sheet left out
      continue;
    }
    if (const std::string why = readAnswer(select, kSheetColumns + 1, answer); !why.empty()) {
      leave(id, "an answer of sheet", why);
      continue;
    }
    if (visit.answer) visit.answer(answer);
  }
  return leftOut;
}

std::vector<KeptChild> HistoryStore::children(LeftOut& leftOut) {
  // The latest sheet of each is the one kept last.
  Statement select(*this,
                   "SELECT s.child, c.sheets, s.started FROM sheets AS s JOIN"
                   " (SELECT max(id) AS last, count(*) AS sheets FROM sheets GROUP BY child) AS c ON s.id = c.last"
                   " ORDER BY s.child");
  std::vector<KeptChild> kept;
  while (select.step()) {
    CheckedColumns columns(select, 0);
    KeptChild child;
    child.name = columns.text("child");
    child.sheets = static_cast<int>(columns.whole("sheets", 1, std::numeric_limits<int>::max()).value_or(0));
    child.lastStarted = columns.text("started");
    if (columns.problem.empty() && !keptChildNameProblem(child.name).empty()) columns.refuse("child", "not a name");
    if (columns.problem.empty() && !secondsOfTimeStamp(child.lastStarted))
      columns.refuse("started", "not a date and time with its offset");
    if (!columns.problem.empty()) {
      if (leftOut.rows++ == 0) leftOut.firstReason = "a child: " + columns.problem;
      continue;
    }
    kept.push_back(std::move(child));
  }
  return kept;
}

std::vector<KeptAnswer> HistoryStore::answersOf(const std::string& child) {
  std::vector<KeptAnswer> answers;
  readHistory(child, {.sheet = nullptr, .answer = [&](const KeptAnswer& a) { answers.push_back(a); }});
  return answers;
}

std::vector<KeptSheet> HistoryStore::sheetsOf(const std::string& child) {
  std::vector<KeptSheet> sheets;
  readHistory(child, {.sheet = [&](const KeptSheet& s) { sheets.push_back(s); }, .answer = nullptr});
  return sheets;
}

void HistoryStore::importAnswers(const std::function<void(const AnswerImporter&)>& feed) {
  // Each child's kept sheets are read once, at their first incoming answer,
  // so that finding a sheet does not read the child's history again.
  std::unordered_map<std::string, std::int64_t> sheetRows;
  std::unordered_set<std::string> childrenRead;
  execute("BEGIN IMMEDIATE");
  try {
    feed([&](const KeptAnswer& answer) { return importAnswer(answer, sheetRows, childrenRead); });
    // An import may add answers to sheets kept long ago: each child's
    // summaries are made again, in the answers' order.
    for (const std::string& child : childrenRead)
      summarizeAnswers(child);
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
  Statement& insert = prepared(
      insertAnswerOnce_,
      "INSERT INTO answers (sheet_id, problem, first_addend, second_addend, typed, is_right, seconds, practice)"
      " VALUES (:sheet_id, :problem, :first, :second, :typed, :right, :seconds, :practice)"
      " ON CONFLICT (sheet_id, problem) DO NOTHING");
  runAnswerInsert(insert, place->second, answer);
  if (sqlite3_changes(db_) == 0) return Imported::AlreadyKept;
  return newSheet ? Imported::TakenOnANewSheet : Imported::Taken;
}

std::optional<std::vector<KeptChild>> readChildren(const std::string& path, LeftOut* leftOut) {
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
  HistoryStore store(path, StoreOpening{.create = false});
  LeftOut ignored;
  return store.children(leftOut != nullptr ? *leftOut : ignored);
}

std::optional<ChildHistory> readChildHistory(const std::string& path, const std::string& child) {
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
  HistoryStore store(path, StoreOpening{.create = false});
  ChildHistory history;
  history.leftOut = store.readHistory(child, {.sheet = [&](const KeptSheet& s) { history.sheets.push_back(s); },
                                              .answer = [&](const KeptAnswer& a) { history.answers.push_back(a); }});
  return history;
}

}  // namespace tallywick
