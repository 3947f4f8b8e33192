// The history in an SQLite file: one class over the database, its schema
// brought up to date step by step, every write a short IMMEDIATE transaction,
// every statement prepared once and bound by name. Failures are thrown as a
// StoreError that says what kind they are; the answer log above turns them
// into silence and one line after the drill.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "history/fact_summary.hpp"
#include "history/records.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tallywick {

// The schema this program writes. Version 1 kept sheets and answers; 2 added
// whether an answer was practice; 3 a summary of each fact and each child's
// totals beside the answers.
inline constexpr int kHistorySchemaVersion = 3;

// What the file's header says it is (PRAGMA application_id): "Twck".
inline constexpr std::int32_t kHistoryApplicationId = 0x5477636B;

enum class StoreFault {
  CannotOpen,    // the folder or the file cannot be made or opened
  NotADatabase,  // the file is something else
  Damaged,       // the file is a database whose pages are broken
  Newer,         // made by a newer version of the program: left alone
  NotOurs,       // another program's database, a link or another user's file: left alone
  Busy,          // another program held it locked past the timeout
  ReadOnly,
  Full,
  Other,
};

struct StoreError : std::runtime_error {
  StoreError(StoreFault kind, const std::string& what) : std::runtime_error(what), fault(kind) {}
  StoreFault fault;
};

struct StoreOpening {
  // Make the folders and the file when they are missing; readers do not.
  bool create = true;
  // How long a statement waits for another program's lock before it is
  // Busy: long enough for another drill's write, or a reader of the whole
  // history, to finish; the drill's own log waits far less.
  std::chrono::milliseconds busyWait{5000};
};

// What a reading left out: rows holding a value the drill never writes (a
// hand-edited, damaged or foreign file), each skipped whole.
struct LeftOut {
  std::size_t rows = 0;
  std::string firstReason;  // where, by the file's row number, and why
};

// What a reading hands over, row by row as it reads: each sheet, then its
// answers. Either may be empty.
struct HistoryVisit {
  std::function<void(const KeptSheet&)> sheet;
  std::function<void(const KeptAnswer&)> answer;
};

// A child whose history is kept, as --children lists them.
struct KeptChild {
  std::string name;
  int sheets = 0;
  std::string lastStarted;  // the start of the latest sheet, ISO 8601 with offset
};

class HistoryStore {
 public:
  // Opens `path`, a new file 0600, and brings its schema to
  // kHistorySchemaVersion; a file of a newer version is refused untouched.
  explicit HistoryStore(const std::string& path, StoreOpening opening = {});
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // One answer in one transaction, with its sheet's row when `sheetRow` is
  // nothing (the sheet's first answer) and its sheet's end when the answer
  // carries it (the twelfth); returns the sheet's row.
  std::int64_t keepAnswer(const SheetStart& sheet, std::optional<std::int64_t> sheetRow, const JudgedAnswer& answer,
                          const std::optional<SheetFinish>& sheetEnd = std::nullopt);
  void keepSheetEnd(std::int64_t sheetRow, const SheetFinish& finish);

  // Several writes in one IMMEDIATE transaction, all or none: `writes`
  // calls the two below, which write only inside it.
  void inOneWrite(const std::function<void()>& writes);
  std::int64_t writeAnswer(const SheetStart& sheet, std::optional<std::int64_t> sheetRow, const JudgedAnswer& answer,
                           const std::optional<SheetFinish>& sheetEnd = std::nullopt);
  void writeSheetEnd(std::int64_t sheetRow, const SheetFinish& finish);

  void waitForLocks(std::chrono::milliseconds most);

  // A child's history, oldest first, streamed in one read transaction: what
  // is handed over never grows with the history, and a drill writing
  // meanwhile is not half seen.
  LeftOut readHistory(const std::string& child, const HistoryVisit& visit);
  // The same, gathered.
  std::vector<KeptAnswer> answersOf(const std::string& child);
  std::vector<KeptSheet> sheetsOf(const std::string& child);

  int schemaVersion();

  // Every child kept, by name; a name or a start the drill cannot have
  // written is left out and counted.
  std::vector<KeptChild> children(LeftOut& leftOut);

  // A child's summaries as kept beside the answers, in one read transaction:
  // what the practice reads at the start, in time and memory that do not
  // grow with the history. A fact whose summary fails its checks is left
  // out and counted; totals that fail leave nothing.
  FactSummaries factSummariesOf(const std::string& child, LeftOut& leftOut);
  std::int64_t applicationId();

  // ------------------------------------------------ answers kept elsewhere
  // Another computer's export, or the page's, merged into this history.

  enum class Imported { Taken, TakenOnANewSheet, AlreadyKept };
  // Keeps one incoming answer, or finds it kept already.
  using AnswerImporter = std::function<Imported(const KeptAnswer&)>;
  // `feed` hands every incoming answer to the importer it is given; all of
  // them are written in one IMMEDIATE transaction, each answer once (the
  // key of answerIdentity: the child, the sheet's start, seed and number,
  // and the problem). An answer kept already changes nothing, nor does a
  // sheet's end that differs from the one kept; a sheet new here is kept
  // with the end its answers carry. When `feed` throws, nothing is written.
  void importAnswers(const std::function<void(const AnswerImporter&)>& feed);

 private:
  class Statement;
  void openFile(const std::string& path, bool create, std::chrono::milliseconds busyWait);
  void migrate();
  void checkItIsOurs();
  void execute(const char* sql);
  LeftOut readHistoryRows(const std::string& child, const HistoryVisit& visit);

  // The summaries: the answer's added in its own transaction, or all of a
  // child's (all children's) made again from the answers.
  void addToSummary(const KeptAnswer& answer);
  bool readKeptTotals(const std::string& child, ChildTotals& totals, std::string& why);
  void writeSummary(const std::string& child, const ChildTotals& totals, const FactSummary& fact);
  bool hasAnswersBefore(const std::string& child);
  void summarizeAnswers(const std::optional<std::string>& child);
  [[noreturn]] void fail(int code, const std::string& doing);
  void leaveDamageAsItIs(int code);

  Statement& prepared(std::unique_ptr<Statement>& slot, const char* sql);

  sqlite3* db_ = nullptr;
  std::string path_;
  // The writes' statements, prepared at their first use and kept.
  std::unique_ptr<Statement> insertSheet_;
  std::unique_ptr<Statement> insertAnswer_;
  std::unique_ptr<Statement> updateSheet_;
  std::unique_ptr<Statement> selectTotals_;
  std::unique_ptr<Statement> selectFact_;
  std::unique_ptr<Statement> upsertTotals_;
  std::unique_ptr<Statement> upsertFact_;

  // The import's own: the sheets of a child, a whole sheet, an answer once.
  Imported importAnswer(const KeptAnswer& answer, std::unordered_map<std::string, std::int64_t>& sheetRows,
                        std::unordered_set<std::string>& childrenRead);
  std::unique_ptr<Statement> selectChildSheets_;
  std::unique_ptr<Statement> insertWholeSheet_;
  std::unique_ptr<Statement> insertAnswerOnce_;
};

// Reads a child's history from the file at `path` without making anything:
// nothing when there is no file. Throws StoreError when it cannot be read.
struct ChildHistory {
  std::vector<KeptSheet> sheets;
  std::vector<KeptAnswer> answers;
  LeftOut leftOut;
};
std::optional<ChildHistory> readChildHistory(const std::string& path, const std::string& child);

// The children kept in the file at `path`; nothing when there is no file.
std::optional<std::vector<KeptChild>> readChildren(const std::string& path, LeftOut* leftOut = nullptr);

// A child's summaries from the file at `path`, as factSummariesOf reads
// them; nothing when there is no file. Throws StoreError when it cannot be
// read. What was left out is counted in `leftOut` when it is given.
std::optional<FactSummaries> readFactSummaries(const std::string& path, const std::string& child,
                                               LeftOut* leftOut = nullptr);

}  // namespace tallywick
