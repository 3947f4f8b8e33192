// The history in real SQLite files in a temporary folder: what is kept and
// read back, the schema's migration from its first version, and the faults a
// machine can have (another drill writing at once, a folder that cannot be
// written or is a file, a file that is not a database or is damaged, a file
// from a newer version). No mock: the SQLite of the machine does it all.
#include "history/history_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "folded_summaries.hpp"
#include "history/history_csv.hpp"
#include "history/history_path.hpp"
#include "history/kept_records.hpp"
#include "history/sqlite_answer_log.hpp"
#include "support/scratch_folder.hpp"

namespace tallywick {
namespace {

using testing::fileBytes;
using testing::foldedSummaries;
using testing::modeOf;
using testing::ScratchFolder;
using testing::writeFile;

SheetStart sheetOf(std::string child, int number, double seed = 1) {
  return SheetStart{std::move(child), "2027-01-02T18:39:41+01:00", seed, number, 10};
}

JudgedAnswer judged(int problem, float first, float second, std::string typed, bool right, double seconds = 1.5,
                    bool practice = false) {
  return JudgedAnswer{problem, first, second, std::move(typed), right, seconds, practice};
}

// A whole sheet through the log: `answers` judged, then left.
void drillSheet(AnswerLog& log, const SheetStart& sheet, int answers, SheetEnd end = SheetEnd::AllJudged) {
  log.sheetStarted(sheet);
  for (int p = 1; p <= answers; ++p)
    log.answerJudged(judged(p, static_cast<float>(p), 1, std::to_string(p + 1), true));
  log.sheetEnded(SheetFinish{static_cast<float>(answers), static_cast<std::int16_t>(answers * 2), false, end});
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a child process, as an account without privileges when the
// tests run as root (whom no permission stops); the child's exit status.
int inChildProcess(const std::function<int()>& body, bool unprivileged = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// ---------------------------------------------------------------- records

TEST(HistoryStore, KeepsSheetsAndAnswersOldestFirst) {
  ScratchFolder folder;
  const std::string path = folder / "state/tallywick/history.sqlite3";
  // Whatever the umask, other accounts get nothing.
  const mode_t umaskBefore = ::umask(0);
  {
    HistoryStore store(path);
    std::int64_t first = store.keepAnswer(sheetOf("Ada", 1), std::nullopt, judged(1, 2, 2, "4", true, 3.4));
    EXPECT_EQ(store.keepAnswer(sheetOf("Ada", 1), first, judged(2, 8, 2, "", false, 0.1)), first);
    store.keepSheetEnd(first, SheetFinish{1, 17, true, SheetEnd::Stopped});
    const std::int64_t second = store.keepAnswer(sheetOf("Ada", 2), std::nullopt, judged(1, 3, 4, "1234567", false));
    EXPECT_NE(second, first);
    store.keepAnswer(sheetOf("Bo", 1, 7), std::nullopt, judged(1, 5, 5, "10", true, 2, true));
  }
  ::umask(umaskBefore);
  EXPECT_EQ(modeOf(folder / "state"), 0700u);
  EXPECT_EQ(modeOf(folder / "state/tallywick"), 0700u);
  EXPECT_EQ(modeOf(path), 0600u);

  HistoryStore store(path, StoreOpening{.create = false});
  const std::vector<KeptAnswer> ada = store.answersOf("Ada");
  ASSERT_EQ(ada.size(), 3u);
  EXPECT_EQ(ada[0].typed, "4");
  EXPECT_TRUE(ada[0].right);
  EXPECT_DOUBLE_EQ(ada[0].seconds, 3.4);
  EXPECT_EQ(ada[1].typed, "");
  EXPECT_FALSE(ada[1].right);
  EXPECT_EQ(ada[1].first, 8);
  EXPECT_TRUE(ada[1].sheet.clockStopped);
  EXPECT_EQ(ada[1].sheet.end, SheetEnd::Stopped);
  EXPECT_EQ(ada[1].sheet.score, 1.0f);
  EXPECT_EQ(ada[1].sheet.elapsedSeconds, std::int16_t{17});
  EXPECT_EQ(ada[2].sheet.sheet, 2);
  EXPECT_EQ(ada[2].typed, "1234567");
  EXPECT_EQ(ada[2].sheet.end, SheetEnd::Running);
  EXPECT_FALSE(ada[2].sheet.score.has_value());

  const std::vector<KeptSheet> sheets = store.sheetsOf("Ada");
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].started, "2027-01-02T18:39:41+01:00");
  EXPECT_EQ(sheets[0].end, SheetEnd::Stopped);
  EXPECT_EQ(sheets[1].end, SheetEnd::Running);

  const std::vector<KeptAnswer> bo = store.answersOf("Bo");
  ASSERT_EQ(bo.size(), 1u);
  EXPECT_EQ(bo[0].sheet.seed, 7);
  EXPECT_TRUE(bo[0].practice);
}

// Every store keeps what the drill tells in the same shape: the file reads
// back exactly what the memory log holds, sheet by sheet and answer by answer.
TEST(HistoryStore, ReadsBackWhatTheMemoryLogKeeps) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  SqliteAnswerLog file(path);
  MemoryAnswerLog memory;
  const auto both = [&](const std::function<void(AnswerLog&)>& tell) {
    tell(file);
    tell(memory);
  };
  // `withLast`: the sheet's end told with its last answer, and afterwards
  // only when `ends`.
  const auto sheet = [&](int number, int answers, SheetFinish finish, bool ends = true, bool withLast = false) {
    both([&](AnswerLog& log) { log.sheetStarted(sheetOf("Ada", number, 0.1 * number)); });
    for (int p = 1; p <= answers; ++p)
      both([&](AnswerLog& log) {
        const JudgedAnswer answer =
            judged(p, static_cast<float>(p), 5, p % 3 == 0 ? "" : std::to_string(p), p % 2 == 0, 0.1 * p, p == 4);
        if (withLast && p == answers) {
          log.lastAnswerJudged(answer, finish);
        } else {
          log.answerJudged(answer);
        }
      });
    if (ends) both([&](AnswerLog& log) { log.sheetEnded(finish); });
  };
  sheet(1, 12, SheetFinish{6, 61, false, SheetEnd::AllJudged});
  sheet(2, 0, SheetFinish{0, 2, true, SheetEnd::Stopped});  // nothing kept of it
  sheet(3, 5, SheetFinish{2, 9, true, SheetEnd::Esc});
  sheet(4, 2, SheetFinish{}, false);                                          // never ended
  sheet(5, 12, SheetFinish{7, 33, false, SheetEnd::AllJudged}, false, true);  // whole with its twelfth answer
  sheet(6, 12, SheetFinish{8, 34, true, SheetEnd::AllJudged}, true, true);    // and F1 afterwards
  ASSERT_EQ(file.endNote(), "");

  HistoryStore store(path);
  EXPECT_EQ(historyCsv(store.answersOf("Ada")), historyCsv(memory.answers));
  const std::vector<KeptSheet> kept = store.sheetsOf("Ada");
  ASSERT_EQ(kept.size(), memory.sheets.size());
  ASSERT_EQ(kept.size(), 5u);
  for (std::size_t at = 0; at < kept.size(); ++at) {
    EXPECT_EQ(kept[at].sheet, memory.sheets[at].sheet);
    EXPECT_EQ(kept[at].seed, memory.sheets[at].seed);
    EXPECT_EQ(kept[at].score, memory.sheets[at].score);
    EXPECT_EQ(kept[at].elapsedSeconds, memory.sheets[at].elapsedSeconds);
    EXPECT_EQ(kept[at].clockStopped, memory.sheets[at].clockStopped);
    EXPECT_EQ(kept[at].end, memory.sheets[at].end);
  }
  EXPECT_EQ(kept[2].end, SheetEnd::Running);
  EXPECT_EQ(kept[3].score, 7.0f);
  EXPECT_EQ(kept[3].elapsedSeconds, std::int16_t{33});
  EXPECT_EQ(kept[3].end, SheetEnd::AllJudged);
}

// A reading is one snapshot: what another drill writes while it streams is
// not half seen (a sheet without its answers, or answers without their sheet).
TEST(HistoryStore, AReadingIsOneSnapshot) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  {
    SqliteAnswerLog log(path);
    drillSheet(log, sheetOf("Ada", 1), 12);
    drillSheet(log, sheetOf("Ada", 2), 3);
  }
  HistoryStore reader(path);
  HistoryStore writer(path);
  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;
  const LeftOut leftOut =
      reader.readHistory("Ada", {.sheet =
                                     [&](const KeptSheet& sheet) {
                                       sheets.push_back(sheet);
                                       // Another drill, meanwhile: an answer on a sheet already read, and a new sheet.
                                       if (sheets.size() == 1) {
                                         writer.keepAnswer(sheetOf("Ada", 3), std::nullopt, judged(1, 1, 1, "2", true));
                                         std::int64_t second = 2;
                                         writer.keepAnswer(sheetOf("Ada", 2), second, judged(4, 1, 1, "2", true));
                                       }
                                     },
                                 .answer = [&](const KeptAnswer& answer) { answers.push_back(answer); }});
  EXPECT_EQ(leftOut.rows, 0u);
  EXPECT_EQ(sheets.size(), 2u);
  EXPECT_EQ(answers.size(), 15u);
  // Read again, the writes are there.
  EXPECT_EQ(reader.sheetsOf("Ada").size(), 3u);
  EXPECT_EQ(reader.answersOf("Ada").size(), 17u);
}

TEST(HistoryStore, NamesAreOnlyData) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  const std::string name = "Robert'); DROP TABLE sheets;--";
  {
    HistoryStore store(path);
    store.keepAnswer(sheetOf(name, 1), std::nullopt, judged(1, 2, 2, "4", true));
    store.keepAnswer(sheetOf("Ada", 1), std::nullopt, judged(1, 2, 2, "4", true));
  }
  HistoryStore store(path);
  ASSERT_EQ(store.answersOf(name).size(), 1u);
  EXPECT_EQ(store.answersOf(name)[0].sheet.child, name);
  EXPECT_EQ(store.answersOf("Ada").size(), 1u);
  EXPECT_TRUE(store.answersOf("%").empty());
}

TEST(HistoryStore, AFileWithoutHistoryIsNoHistory) {
  ScratchFolder folder;
  EXPECT_FALSE(readChildHistory(folder / "none/history.sqlite3", "Ada").has_value());
  EXPECT_FALSE(std::filesystem::exists(folder / "none"));  // a reader makes nothing
}

// ---------------------------------------------------------------- migration

// The schema of the first version, as that program wrote it.
constexpr const char* kVersion1 =
    "CREATE TABLE sheets (id INTEGER PRIMARY KEY, child TEXT NOT NULL, started TEXT NOT NULL, seed REAL NOT NULL,"
    " sheet INTEGER NOT NULL, largest_sum REAL NOT NULL, score REAL, elapsed_seconds INTEGER,"
    " clock_stopped INTEGER NOT NULL DEFAULT 0 CHECK (clock_stopped IN (0, 1)),"
    " ended TEXT NOT NULL DEFAULT 'running');"
    "CREATE INDEX sheets_of_child ON sheets (child);"
    "CREATE TABLE answers (sheet_id INTEGER NOT NULL REFERENCES sheets (id) ON DELETE CASCADE,"
    " problem INTEGER NOT NULL CHECK (problem BETWEEN 1 AND 12), first_addend REAL NOT NULL,"
    " second_addend REAL NOT NULL, typed TEXT NOT NULL, is_right INTEGER NOT NULL CHECK (is_right IN (0, 1)),"
    " seconds REAL NOT NULL, PRIMARY KEY (sheet_id, problem));"
    "INSERT INTO sheets VALUES (1, 'Ada', '2026-06-01T09:00:00+02:00', 3, 1, 10, 12, 40, 0, 'all-judged');"
    "INSERT INTO answers VALUES (1, 1, 6, 3, '9', 1, 4.2);"
    "PRAGMA user_version = 1;";

void makeFile(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(HistoryStore, MigratesFromTheFirstVersion) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  makeFile(path, kVersion1);
  HistoryStore store(path);
  EXPECT_EQ(store.schemaVersion(), kHistorySchemaVersion);
  const std::vector<KeptAnswer> before = store.answersOf("Ada");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].typed, "9");
  EXPECT_FALSE(before[0].practice);
  EXPECT_EQ(before[0].sheet.end, SheetEnd::AllJudged);
  store.keepAnswer(sheetOf("Ada", 1), std::nullopt, judged(1, 1, 1, "2", true, 1, true));
  const std::vector<KeptAnswer> after = store.answersOf("Ada");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_TRUE(after[1].practice);
}

// The second version's schema as that program made it: the first one's, and
// whether an answer was practice.
const std::string kVersion2 =
    std::string(kVersion1).substr(0, std::string(kVersion1).find("INSERT INTO")) +
    "ALTER TABLE answers ADD COLUMN practice INTEGER NOT NULL DEFAULT 0 CHECK (practice IN (0, 1));"
    "INSERT INTO sheets VALUES (1, 'Ada', '2026-06-01T09:00:00+02:00', 3, 1, 10, 12, 40, 0, 'all-judged');"
    "INSERT INTO answers VALUES (1, 1, 6, 3, '9', 1, 4.2, 0);"
    "PRAGMA user_version = 2;";

// Answers of two children on three sheets, some wrong, in a file of an
// older schema (its columns beside the practice flag are the same).
std::string olderAnswers(bool withPractice) {
  std::string sql =
      "INSERT INTO sheets VALUES (2, 'Bo', '2026-06-02T09:00:00+02:00', 3, 1, 20, 1, 9, 0, 'esc');"
      "INSERT INTO sheets VALUES (3, 'Ada', '2026-06-03T09:00:00+02:00', 4, 1, 10, NULL, NULL, 0,"
      " 'running');";
  const char* rows[] = {"(1, 2, 6, 3, '9', 1, 2.5", "(1, 3, 2, 2, '5', 0, 3.0", "(2, 1, 9, 9, '18', 1, 6.0",
                        "(3, 1, 6, 3, '9', 1, 1.5", "(3, 2, 2, 2, '4', 1, 1.0", "(3, 3, 6, 3, '8', 0, 7.0"};
  for (const char* row : rows)
    sql += std::string("INSERT INTO answers VALUES ") + row + (withPractice ? ", 0);" : ");");
  return sql;
}

// Every version this program knows of is taken to the last: a file is never
// left between two, and the summaries a version gains are those of its
// answers. Version 0 is the empty file that a first answer makes.
TEST(HistoryStore, EveryVersionReachesTheLast) {
  for (int version = 0; version <= kHistorySchemaVersion; ++version) {
    ScratchFolder folder;
    const std::string path = folder / "history.sqlite3";
    if (version == 0) writeFile(path, "");
    if (version == 1) makeFile(path, (kVersion1 + olderAnswers(false)).c_str());
    if (version == 2) makeFile(path, (kVersion2 + olderAnswers(true)).c_str());
    if (version == kHistorySchemaVersion) HistoryStore{path};
    const std::size_t before = version == 1 || version == 2 ? 6u : 0u;  // of Ada
    HistoryStore store(path);
    EXPECT_EQ(store.schemaVersion(), kHistorySchemaVersion) << version;
    store.keepAnswer(sheetOf("Ada", 1), std::nullopt, judged(1, 1, 1, "2", true));
    EXPECT_EQ(store.answersOf("Ada").size(), before + 1) << version;
    for (const std::string child : {"Ada", "Bo"}) {
      LeftOut leftOut;
      EXPECT_EQ(store.factSummariesOf(child, leftOut), foldedSummaries(store.answersOf(child)))
          << version << " " << child;
      EXPECT_EQ(leftOut.rows, 0u);
    }
  }
}

// The summaries follow every write: the drill's answers, a sheet kept whole,
// and an import that adds answers to a sheet kept before.
TEST(HistoryStore, SummariesFollowEveryAnswer) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  {
    SqliteAnswerLog log(path);
    for (int sheet = 1; sheet <= 3; ++sheet) {
      log.sheetStarted(sheetOf("Ada", sheet, sheet));
      for (int p = 1; p <= 12; ++p) {
        const float first = static_cast<float>(p % 4);
        const bool right = (p + sheet) % 3 != 0;
        const JudgedAnswer answer = judged(p, first, 2, right ? std::to_string(p % 4 + 2) : "1", right, 0.5 * p);
        if (p == 12) {
          log.lastAnswerJudged(answer, SheetFinish{8, 40, false, SheetEnd::AllJudged});
        } else {
          log.answerJudged(answer);
        }
      }
    }
  }
  HistoryStore store(path);
  LeftOut leftOut;
  const FactSummaries kept = store.factSummariesOf("Ada", leftOut);
  EXPECT_EQ(kept, foldedSummaries(store.answersOf("Ada")));
  EXPECT_EQ(kept.totals.sheets, 3);
  EXPECT_EQ(kept.facts.size(), 4u);
  EXPECT_EQ(readFactSummaries(path, "Ada"), kept);
  EXPECT_EQ(readFactSummaries(path, "Bo"), FactSummaries{});
  EXPECT_FALSE(readFactSummaries(folder / "none.sqlite3", "Ada").has_value());
}

// An import adds answers to sheets kept before and new ones: the summaries
// are those of all the answers kept, in the order they were kept.
TEST(HistoryStore, AnImportKeepsTheSummariesThoseOfTheAnswers) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  HistoryStore store(path);
  const auto row = store.keepAnswer(sheetOf("Ada", 1), std::nullopt, judged(1, 2, 2, "4", true));
  store.keepAnswer(sheetOf("Ada", 1), row, judged(2, 3, 1, "5", false));
  std::vector<KeptAnswer> incoming;
  for (int p = 3; p <= 5; ++p) {
    KeptAnswer a = keptAnswer(sheetOf("Ada", 1), judged(p, 3, 1, "4", true, 0.5 * p));  // the same sheet
    incoming.push_back(a);
    KeptAnswer b = keptAnswer(sheetOf("Ada", 7), judged(p, 2, 2, p == 4 ? "5" : "4", p != 4));  // a new one
    incoming.push_back(b);
  }
  incoming.push_back(keptAnswer(sheetOf("Bo", 1), judged(1, 9, 9, "18", true)));
  store.importAnswers([&](const HistoryStore::AnswerImporter& take) {
    for (const KeptAnswer& answer : incoming)
      take(answer);
  });
  for (const std::string child : {"Ada", "Bo"}) {
    LeftOut leftOut;
    const FactSummaries kept = store.factSummariesOf(child, leftOut);
    EXPECT_EQ(kept, foldedSummaries(store.answersOf(child))) << child;
    EXPECT_FALSE(kept.facts.empty()) << child;
  }
  LeftOut leftOut;
  EXPECT_EQ(store.factSummariesOf("Ada", leftOut).facts.at({3, 1}).asked, 4);
}

// A summary changed by hand is left out of what is read, and made again from
// the answers at the next write.
TEST(HistoryStore, ASummaryChangedByHandIsMadeAgain) {
  const struct {
    const char* sql;
    const char* why;
  } cases[] = {
      {"UPDATE fact_summaries SET asked = asked + 1", "a fact's summary: counts that do not add up"},
      {"UPDATE fact_summaries SET latest_right = 'soon'", "a fact's summary: latest_right"},
      {"UPDATE fact_summaries SET last_asked_sheet = 99", "a fact's summary: a sheet the child has not had"},
      {"UPDATE child_totals SET recent_sheets = 'x|1|0'", "the child's totals: recent_sheets"},
      {"UPDATE child_totals SET largest_sum = 1e308", "the child's totals: largest_sum"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string path = folder / "history.sqlite3";
    {
      HistoryStore store(path);
      const auto row = store.keepAnswer(sheetOf("Ada", 1), std::nullopt, judged(1, 2, 2, "4", true));
      store.keepAnswer(sheetOf("Ada", 1), row, judged(2, 3, 1, "5", false));
    }
    makeFile(path, c.sql);
    LeftOut leftOut;
    readFactSummaries(path, "Ada", &leftOut);
    EXPECT_GE(leftOut.rows, 1u) << c.sql;
    EXPECT_EQ(leftOut.firstReason.find(c.why), 0u) << c.sql << ": " << leftOut.firstReason;
    HistoryStore store(path);
    store.keepAnswer(sheetOf("Ada", 2), std::nullopt, judged(1, 2, 2, "4", true));
    LeftOut after;
    EXPECT_EQ(store.factSummariesOf("Ada", after), foldedSummaries(store.answersOf("Ada"))) << c.sql;
    EXPECT_EQ(after.rows, 0u) << c.sql;
  }
}

TEST(HistoryStore, ANewerVersionIsLeftUntouched) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  makeFile(path, "CREATE TABLE future (x); INSERT INTO future VALUES (42); PRAGMA user_version = 99;");
  const std::string bytes = fileBytes(path);
  try {
    HistoryStore store(path);
    ADD_FAILURE() << "a newer file was opened";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.fault, StoreFault::Newer) << e.what();
  }
  SqliteAnswerLog log(path);
  drillSheet(log, sheetOf("Ada", 1), 3);
  EXPECT_NE(log.endNote().find("newer version"), std::string::npos) << log.endNote();
  EXPECT_NE(log.endNote().find(path), std::string::npos) << log.endNote();
  EXPECT_EQ(fileBytes(path), bytes);
  EXPECT_EQ(namesIn(folder.path.string()), std::vector<std::string>{"history.sqlite3"});
}

// ---------------------------------------------------------------- faults

TEST(HistoryStore, AFileThatIsNotADatabaseIsMovedAsideAndANewOneStarted) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  const std::string bytes = "Dear diary, today the drill was fun.\n" + std::string(5000, 'x');
  writeFile(path, bytes);
  try {
    HistoryStore store(path);
    ADD_FAILURE() << "a text was opened as a database";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.fault, StoreFault::NotADatabase) << e.what();
  }
  EXPECT_EQ(fileBytes(path), bytes);

  {
    SqliteAnswerLog log(path);
    drillSheet(log, sheetOf("Ada", 1), 4);
    const std::string note = log.endNote();
    EXPECT_NE(note.find("was not a history file and was moved to " + path + ".not-a-database-"), std::string::npos)
        << note;
    EXPECT_NE(note.find("a new one was started at " + path), std::string::npos) << note;
  }
  const std::vector<std::string> names = namesIn(folder.path.string());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(fileBytes(folder / names[1]), bytes);  // the old one, whole
  EXPECT_EQ(HistoryStore(path).answersOf("Ada").size(), 4u);
}

// Forty sheets of Ada's written at `path`, then every page after the first
// (the header and the schema) made noise; the damaged file's bytes.
std::string damagedHistoryAt(const std::string& path) {
  {
    SqliteAnswerLog log(path);
    for (int sheet = 1; sheet <= 40; ++sheet)
      drillSheet(log, sheetOf("Ada", sheet), 12);
  }
  std::string bytes = fileBytes(path);
  for (std::size_t at = 4096; at < bytes.size(); ++at)
    bytes[at] = static_cast<char>((at * 7919) % 251);
  writeFile(path, bytes);
  return bytes;
}

// A database whose pages were overwritten: found at the first write, moved
// aside with its journal, and the answers go on into a new file.
TEST(HistoryStore, ADamagedFileIsMovedAside) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  const std::string bytes = damagedHistoryAt(path);
  ASSERT_GT(bytes.size(), 8192u);

  {
    SqliteAnswerLog log(path);
    drillSheet(log, sheetOf("Ada", 41), 2);
    const std::string note = log.endNote();
    EXPECT_NE(note.find("was damaged and was moved to " + path + ".damaged-"), std::string::npos) << note;
  }
  // The files beside it, its journal and index among them, went with it.
  std::vector<std::string> names;
  for (const std::string& name : namesIn(folder.path.string()))
    if (!name.ends_with("-wal") && !name.ends_with("-shm")) names.push_back(name);
  ASSERT_EQ(names.size(), 2u) << names.back();
  EXPECT_EQ(fileBytes(folder / names[1]), bytes);
  const std::vector<KeptAnswer> kept = HistoryStore(path).answersOf("Ada");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].sheet.sheet, 41);
}

// The journal beside a damaged file belongs to it: left beside a new file,
// SQLite would read it into that one.
TEST(HistoryStore, ADamagedFileGoesAsideWithItsJournal) {
  ScratchFolder folder;
  const std::string path = folder / "history.sqlite3";
  const std::string bytes = damagedHistoryAt(path);
  const std::string wal(3000, 'w');
  const std::string shm(32768, 's');
  writeFile(path + "-wal", wal);
  writeFile(path + "-shm", shm);

  {
    SqliteAnswerLog log(path);
    drillSheet(log, sheetOf("Ada", 41), 2);
    ASSERT_NE(log.endNote().find("was damaged and was moved to"), std::string::npos) << log.endNote();
  }
  std::string moved;
  for (const std::string& name : namesIn(folder.path.string()))
    if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm"))
      moved = folder / name;
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(fileBytes(moved) == bytes);
  EXPECT_TRUE(fileBytes(moved + "-wal") == wal) << fileBytes(moved + "-wal").size() << " bytes";
  // The index is SQLite's own, rebuilt from the journal: only where it went.
  EXPECT_TRUE(std::filesystem::exists(moved + "-shm"));
  EXPECT_FALSE(std::filesystem::exists(path + "-wal") && fileBytes(path + "-wal") == wal);
  EXPECT_EQ(HistoryStore(path).answersOf("Ada").size(), 2u);
}

// The store opens only its own file: another program's database, reached by
// name or through a link, and another user's file are left as they are.
TEST(HistoryStore, OnlyItsOwnFileIsOpened) {
  const struct {
    const char* what;
    const char* sql;  // of the other database, or nothing for tallywick's own
    bool throughALink;
    bool anotherUsers;
    const char* said;
  } cases[] = {
      {"another program's database", "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('hello');", false,
       false, "another program's database"},
      {"a link to another program's database", "CREATE TABLE notes (text TEXT);", true, false, "it is a link"},
      {"a link to a history", nullptr, true, false, "it is a link"},
      {"another program's mark on the drill's tables",
       "PRAGMA application_id = 1234; CREATE TABLE sheets (id INTEGER); CREATE TABLE answers (id INTEGER);"
       " PRAGMA user_version = 1;",
       false, false, "another program's database"},
      {"tables of the drill's names at version 0", "CREATE TABLE sheets (id INTEGER);", false, false,
       "another program's database"},
      {"another user's history", nullptr, false, true, "belongs to another user"},
  };
  for (const auto& c : cases) {
    if (c.anotherUsers && ::geteuid() != 0) continue;  // only root can give a file away
    ScratchFolder folder;
    const std::string path = folder / "history.sqlite3";
    const std::string other = c.throughALink ? folder / "other.db" : path;
    if (c.sql != nullptr) {
      makeFile(other, c.sql);
    } else {
      SqliteAnswerLog log(other);
      drillSheet(log, sheetOf("Ada", 1), 1);
    }
    if (c.throughALink) std::filesystem::create_symlink(other, path);
    if (c.anotherUsers) {
      ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    }
    const std::string bytes = fileBytes(other);
    const std::vector<std::string> names = namesIn(folder.path.string());
    {
      SqliteAnswerLog log(path);
      drillSheet(log, sheetOf("Ada", 2), 3);
      EXPECT_NE(log.endNote().find("is not tallywick's history file, so it was left as it is"), std::string::npos)
          << c.what << ": " << log.endNote();
      EXPECT_NE(log.endNote().find(c.said), std::string::npos) << c.what << ": " << log.endNote();
    }
    EXPECT_EQ(fileBytes(other), bytes) << c.what;
    EXPECT_EQ(namesIn(folder.path.string()), names) << c.what;
    if (!c.anotherUsers) {
      EXPECT_THROW(readChildHistory(path, "Ada"), StoreError) << c.what;
    }
  }
}

// Our mark goes on a new file and on one an older program made, so that the
// next opening knows it for ours.
TEST(HistoryStore, ItsOwnFilesAreMarked) {
  ScratchFolder folder;
  const std::string fresh = folder / "new.sqlite3";
  const std::string older = folder / "older.sqlite3";
  makeFile(older, kVersion1);
  for (const std::string& path : {fresh, older}) {
    HistoryStore store(path);
    EXPECT_EQ(store.applicationId(), kHistoryApplicationId) << path;
  }
  EXPECT_EQ(HistoryStore(older).answersOf("Ada").size(), 1u);
}

TEST(HistoryStore, AFolderThatIsAFileKeepsNothingAndSaysWhy) {
  ScratchFolder folder;
  writeFile(folder / "tallywick", "not a folder");
  SqliteAnswerLog log(folder / "tallywick/history.sqlite3");
  drillSheet(log, sheetOf("Ada", 1), 2);
  EXPECT_EQ(log.endNote(), "the history was not kept: " + (folder / "tallywick") + " is not a folder (" +
                               (folder / "tallywick/history.sqlite3") + ")");
  EXPECT_EQ(fileBytes(folder / "tallywick"), "not a folder");
}

TEST(HistoryStore, AReadOnlyFolderKeepsNothingAndSaysWhy) {
  ScratchFolder folder;
  const std::string tallywick = folder / "tallywick";
  ASSERT_EQ(::mkdir(tallywick.c_str(), 0755), 0);
  ::chmod(folder.path.string().c_str(), 0755);
  if (::geteuid() != 0) ::chmod(tallywick.c_str(), 0555);
  const std::string path = tallywick + "/history.sqlite3";
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int status = inChildProcess(
      [&] {
        SqliteAnswerLog log(path);
        drillSheet(log, sheetOf("Ada", 1), 2);
        const std::string note = log.endNote();
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], note.data(), note.size());
        return 0;
      },
      true);
  ::close(pipeFds[1]);
  char buffer[1024] = {};
  const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
  ::close(pipeFds[0]);
  ASSERT_EQ(status, 0);
  const std::string note(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  EXPECT_EQ(note.rfind("the history was not kept: ", 0), 0u) << note;
  EXPECT_NE(note.find("Permission denied"), std::string::npos) << note;
  EXPECT_NE(note.find(path), std::string::npos) << note;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(HistoryStore, NowhereToKeepItIsSaidOnlyOnceThereWasSomethingToKeep) {
  const struct {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string file;
  } cases[] = {
      {"/state", "/home/ada", "/state/tallywick/history.sqlite3"},
      {"relative/state", "/home/ada", "/home/ada/.local/state/tallywick/history.sqlite3"},
      {"", "/home/ada", "/home/ada/.local/state/tallywick/history.sqlite3"},
      {std::nullopt, "/home/ada", "/home/ada/.local/state/tallywick/history.sqlite3"},
      {std::nullopt, "home", ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const HistoryPath where = historyPathFrom(c.xdg, c.home);
    EXPECT_EQ(where.file, c.file) << c.xdg.value_or("(unset)");
    EXPECT_EQ(where.reason.empty(), !c.file.empty());
  }
  const HistoryPath nowhere = historyPathFrom(std::nullopt, std::nullopt);
  SqliteAnswerLog log(nowhere.file, nowhere.reason);
  log.sheetStarted(sheetOf("Ada", 1));
  EXPECT_EQ(log.endNote(), "");
  log.answerJudged(judged(1, 1, 1, "2", true));
  EXPECT_EQ(log.endNote(), "the history was not kept: " + nowhere.reason);
}

// Two drills on one file, each writing as fast as it can: every answer of
// both is kept.
TEST(HistoryStore, TwoWritersAtOnceKeepEverything) {
  ScratchFolder folder;
  const std::string path = folder / "tallywick/history.sqlite3";
  constexpr int kSheets = 25;
  std::vector<pid_t> writers;
  for (const char* child : {"Ada", "Bo"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      SqliteAnswerLog log(path);
      for (int sheet = 1; sheet <= kSheets; ++sheet)
        drillSheet(log, sheetOf(child, sheet), 12);
      if (!log.endNote().empty()) std::fprintf(stderr, "%s: %s\n", child, log.endNote().c_str());
      ::_exit(log.endNote().empty() ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HistoryStore store(path);
  EXPECT_EQ(store.answersOf("Ada").size(), std::size_t{kSheets * 12});
  EXPECT_EQ(store.answersOf("Bo").size(), std::size_t{kSheets * 12});
  EXPECT_EQ(store.sheetsOf("Bo").size(), std::size_t{kSheets});
  for (const KeptSheet& sheet : store.sheetsOf("Ada"))
    EXPECT_EQ(sheet.end, SheetEnd::AllJudged);
}

// Another program holds the file's write lock past the busy timeout: the
// answer is given up after 5 s, the log goes quiet and says so, and what was
// kept before stays.
// Another program's write lock on the file, for as long as it lives.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  ~HeldLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

// A lock held elsewhere never holds the drill up: what cannot be written
// waits in memory and goes with the next answer, or at the end; only a lock
// held past the end loses anything, and that is said.
TEST(HistoryStore, ALockHeldElsewhereLosesNothing) {
  const struct {
    const char* what;
    int lockedAt;    // the answer before which the lock is taken
    int releasedAt;  // the answer before which it is let go; 0: after the end
    std::size_t heldBeforeRelease;
    const char* note;
  } cases[] = {
      {"for a few answers", 2, 5, 3, ""},
      {"from before the first answer", 1, 3, 2, ""},
      {"past the end", 3, 0, 10,
       "another program kept it locked past the end of the drill, so 10 answers were not kept"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const std::string path = folder / "history.sqlite3";
    { HistoryStore made(path); }
    std::unique_ptr<HeldLock> lock;
    std::size_t heldAtRelease = 0;
    {
      SqliteAnswerLog log(path);
      log.sheetStarted(sheetOf("Ada", 1));
      for (int p = 1; p <= 12; ++p) {
        if (p == c.lockedAt) lock = std::make_unique<HeldLock>(path);
        if (p == c.releasedAt) {
          heldAtRelease = log.held();
          lock.reset();
        }
        const JudgedAnswer answer = judged(p, 1, 1, "2", true);
        if (p == 12) {
          log.lastAnswerJudged(answer, SheetFinish{12, 40, false, SheetEnd::AllJudged});
        } else {
          log.answerJudged(answer);
        }
      }
      if (c.releasedAt == 0) heldAtRelease = log.held();
      log.finish();
      const std::string note =
          c.note[0] == '\0' ? std::string() : "the history was not kept: " + std::string(c.note) + " (" + path + ")";
      EXPECT_EQ(log.endNote(), note) << c.what;
      lock.reset();
    }
    EXPECT_EQ(heldAtRelease, c.heldBeforeRelease) << c.what;
    const std::vector<KeptSheet> sheets = HistoryStore(path).sheetsOf("Ada");
    const std::size_t kept = HistoryStore(path).answersOf("Ada").size();
    EXPECT_EQ(kept, c.releasedAt == 0 ? 2u : 12u) << c.what;
    if (c.releasedAt != 0) {
      ASSERT_EQ(sheets.size(), 1u) << c.what;
      EXPECT_EQ(sheets[0].score, 12.0f) << c.what;
    }
  }
}

TEST(HistoryStore, ASheetWithoutAnAnswerOpensNothing) {
  ScratchFolder folder;
  const std::string path = folder / "tallywick/history.sqlite3";
  SqliteAnswerLog log(path);
  drillSheet(log, sheetOf("Ada", 1), 0, SheetEnd::Stopped);
  EXPECT_FALSE(std::filesystem::exists(folder / "tallywick"));
  EXPECT_EQ(log.endNote(), "");
}

}  // namespace
}  // namespace tallywick
