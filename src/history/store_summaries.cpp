// The store's summary of each fact, beside the answers: kept up to date in
// each answer's own transaction, built from the answers where an older file
// had none, and read back checked.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "history/history_store.hpp"
#include "history/kept_records.hpp"
#include "history/store_rows.hpp"
#include "history/summary_columns.hpp"

namespace tallywick {

using namespace store_rows;

namespace {

// Rows are read by position, so readFact must take these columns in this order, and the values in
// writeSummary's insert must follow it after the child.
constexpr const char* kFactColumns =
    "first_addend, second_addend, asked, right_count, wrong_count, right_in_a_row, latest_right,"
    " last_asked_sheet, last_right_sheet, last_wrong_sheet";

// Reads on through all the columns even after a bad one, since each read moves the position
// forward. The fallback values only fill the fields: `fact` is usable only if the returned text is
// empty.
template <typename Row>
std::string readFact(const Row& row, int first, FactSummary& fact, int sheets) {
  CheckedColumns columns(row, first);
  // The fields are int, so a stored 2147483648 is refused here instead of being changed by the
  // cast.
  constexpr std::int64_t kMost = std::numeric_limits<int>::max();
  fact.first = static_cast<float>(columns.number("first_addend", kLowestMaxSum, kHighestMaxSum).value_or(0));
  fact.second = static_cast<float>(columns.number("second_addend", kLowestMaxSum, kHighestMaxSum).value_or(0));
  fact.asked = static_cast<int>(columns.whole("asked", 0, kMost).value_or(0));
  fact.right = static_cast<int>(columns.whole("right_count", 0, kMost).value_or(0));
  fact.wrong = static_cast<int>(columns.whole("wrong_count", 0, kMost).value_or(0));
  fact.rightInARow = static_cast<int>(columns.whole("right_in_a_row", 0, kMost).value_or(0));
  // A column can hold text and still not parse, so that failure is reported separately. Only the
  // first problem is kept, so an earlier column's reason stands.
  const auto latest = latestRightOfText(columns.text("latest_right"));
  if (!latest) columns.refuse("latest_right", "not the latest right answers");
  fact.latestRight = latest.value_or(std::vector<TimedAnswer>{});
  // -1 stands for no such sheet. Whether it agrees with the counts is left to factSummaryProblem.
  fact.lastAskedSheet = static_cast<int>(columns.whole("last_asked_sheet", -1, kMost).value_or(0));
  fact.lastRightSheet = static_cast<int>(columns.whole("last_right_sheet", -1, kMost).value_or(0));
  fact.lastWrongSheet = static_cast<int>(columns.whole("last_wrong_sheet", -1, kMost).value_or(0));
  // The fields are compared with each other only once each column is good by itself; otherwise the
  // fallback values would give a misleading reason.
  if (!columns.problem.empty()) return columns.problem;
  return factSummaryProblem(fact, sheets);
}

// Expects the four columns in the order of readKeptTotals' select, and like readFact leaves
// fallback values in `totals` when it returns a reason.
template <typename Row>
std::string readTotals(const Row& row, int first, ChildTotals& totals) {
  CheckedColumns columns(row, first);
  totals.sheets = static_cast<int>(columns.whole("sheets", 0, std::numeric_limits<int>::max()).value_or(0));
  totals.largestSum = static_cast<float>(columns.number("largest_sum", kLowestMaxSum, kHighestMaxSum).value_or(0));
  const auto fastest = fastestRightOfText(columns.text("fastest_right"));
  if (!fastest) columns.refuse("fastest_right", "not the fastest right answers");
  totals.fastestRight = fastest.value_or(std::map<std::size_t, std::vector<double>>{});
  const auto recent = recentSheetsOfText(columns.text("recent_sheets"));
  if (!recent) columns.refuse("recent_sheets", "not the latest sheets");
  totals.recentSheets = recent.value_or(std::vector<RecentSheet>{});
  if (!columns.problem.empty()) return columns.problem;
  return childTotalsProblem(totals);
}

}  // namespace

// The result says only whether the child has a row; `why` says whether that row is sound. True
// with a reason means a row that must not be used, while false leaves `totals` untouched and `why`
// empty.
bool HistoryStore::readKeptTotals(const std::string& child, ChildTotals& totals, std::string& why) {
  Statement& select = prepared(
      selectTotals_, "SELECT sheets, largest_sum, fastest_right, recent_sheets FROM child_totals WHERE child = :child");
  select.bind(":child", child);
  const bool found = select.step();
  why = found ? readTotals(select, 0, totals) : std::string();
  // The row has to be read before this, as the reset gives it up and clears the bound name for the
  // next use.
  select.reset();
  return found;
}

// Both statements write whole rows, so the values passed must be the new totals and counts, not
// what to add to them. No transaction is opened here: the two rows land together only within the
// caller's.
void HistoryStore::writeSummary(const std::string& child, const ChildTotals& totals, const FactSummary& fact) {
  prepared(upsertTotals_,
           "INSERT OR REPLACE INTO child_totals (child, sheets, largest_sum, fastest_right, recent_sheets)"
           " VALUES (:child, :sheets, :largest_sum, :fastest, :recent)")
      .bind(":child", child)
      .bind(":sheets", std::int64_t{totals.sheets})
      .bind(":largest_sum", static_cast<double>(totals.largestSum))
      .bind(":fastest", fastestRightText(totals.fastestRight))
      .bind(":recent", recentSheetsText(totals.recentSheets))
      .run();
  // The joined SQL text is a temporary, which lives until the end of this whole chain, run()
  // included.
  prepared(upsertFact_, (std::string("INSERT OR REPLACE INTO fact_summaries (child, ") + kFactColumns +
                         ") VALUES (:child, :first, :second, :asked, :right, :wrong, :in_a_row, :latest,"
                         " :last_asked, :last_right, :last_wrong)")
                            .c_str())
      .bind(":child", child)
      .bind(":first", static_cast<double>(fact.first))
      .bind(":second", static_cast<double>(fact.second))
      .bind(":asked", std::int64_t{fact.asked})
      .bind(":right", std::int64_t{fact.right})
      .bind(":wrong", std::int64_t{fact.wrong})
      .bind(":in_a_row", std::int64_t{fact.rightInARow})
      .bind(":latest", latestRightText(fact.latestRight))
      .bind(":last_asked", std::int64_t{fact.lastAskedSheet})
      .bind(":last_right", std::int64_t{fact.lastRightSheet})
      .bind(":last_wrong", std::int64_t{fact.lastWrongSheet})
      .run();
}

// To be called after the answer's own row is written: hasAnswersBefore counts that row, and a
// summary made again reads it from the table. Otherwise just the totals and this one fact are
// read, changed and written back.
void HistoryStore::addToSummary(const KeptAnswer& answer) {
  const std::string& child = answer.sheet.child;
  FactSummaries summaries;
  std::string why;
  const bool kept = readKeptTotals(child, summaries.totals, why);
  Statement& select = prepared(selectFact_, (std::string("SELECT ") + kFactColumns +
                                             " FROM fact_summaries WHERE child = :child AND first_addend = :first"
                                             " AND second_addend = :second")
                                                .c_str());
  select.bind(":child", child)
      .bind(":first", static_cast<double>(answer.first))
      .bind(":second", static_cast<double>(answer.second));
  // A fact without a row is no problem: the map stays empty, and addKeptAnswer starts the fact.
  // With bad totals the row isn't read at all, as everything is made again below.
  if (why.empty() && select.step()) {
    FactSummary fact;
    why = readFact(select, 0, fact, summaries.totals.sheets);
    summaries.facts[{fact.first, fact.second}] = fact;
  }
  // Needed even where the step was skipped, because the parameters are bound by then.
  select.reset();
  // A summary changed by hand is made again from the answers it sums,
  // this one among them; so is one that was never made for a child whose
  // answers came before it.
  if (!why.empty() || (!kept && hasAnswersBefore(child))) {
    // The new answer is among the rows read there, so adding it here as well would count it twice.
    summarizeAnswers(child);
    return;
  }
  addKeptAnswer(summaries, answer);
  // Only the fact with this answer's addends was looked up, so the map's first entry is the one
  // just changed.
  writeSummary(child, summaries.totals, summaries.facts.begin()->second);
}

// Asked before the new answer is written, this would take a child with exactly one older answer
// for a new child, as the count would be 1.
bool HistoryStore::hasAnswersBefore(const std::string& child) {
  // The answer just written is one; a child's first answer has no other.
  Statement count(*this,
                  "SELECT count(*) FROM answers AS a JOIN sheets AS s ON a.sheet_id = s.id WHERE s.child = :child");
  count.bind(":child", child);
  return count.step() && count.whole(0) > 1;
}

// Makes the summaries of one child, or of all children without a name. The answers are summed in
// memory before the old facts are deleted and the new ones written. It relies on the caller's
// transaction, without which a failure after the delete would lose the facts.
void HistoryStore::summarizeAnswers(const std::optional<std::string>& child) {
  // In the order they were kept, which is the rows' order: a summary made
  // again is the one kept answer by answer.
  const std::string sql = "SELECT " + sheetColumns("s.") +
                          ", a.problem, a.first_addend, a.second_addend, a.typed, a.is_right, a.seconds, a.practice"
                          " FROM answers AS a JOIN sheets AS s ON a.sheet_id = s.id" +
                          std::string(child ? " WHERE s.child = :child" : "") + " ORDER BY a.rowid";
  Statement select(*this, sql.c_str());
  if (child) select.bind(":child", *child);
  std::map<std::string, FactSummaries> made;
  KeptAnswer answer;
  // The sheet's nine columns are 0 to 8, so the answer's own start at kSheetColumns, 9.
  while (select.step()) {
    // A row the drill cannot have written counts for nothing, as in every reading.
    if (!readSheet(select, 0, answer.sheet).empty() || !readAnswer(select, kSheetColumns, answer).empty()) continue;
    addKeptAnswer(made[answer.sheet.child], answer);
  }
  // Replacing rows would not be enough: a stored fact that no answer supports would stay behind.
  if (child) {
    Statement remove(*this, "DELETE FROM fact_summaries WHERE child = :child");
    remove.bind(":child", *child).run();
  } else {
    execute("DELETE FROM fact_summaries");
  }
  // The totals are already final here, so writing them again with each of a child's facts changes
  // nothing.
  for (const auto& [name, summaries] : made)
    for (const auto& [key, fact] : summaries.facts)
      writeSummary(name, summaries.totals, fact);
}

// The transaction makes the totals and the facts one snapshot. Without it, another connection
// could add a sheet in between: with 12 sheets read, a fact last asked on sheet 12 would be
// refused, as 11 is the highest allowed.
FactSummaries HistoryStore::factSummariesOf(const std::string& child, LeftOut& leftOut) {
  FactSummaries summaries;
  execute("BEGIN");
  try {
    std::string why;
    readKeptTotals(child, summaries.totals, why);
    if (why.empty()) {
      Statement select(*this,
                       (std::string("SELECT ") + kFactColumns + " FROM fact_summaries WHERE child = :child").c_str());
      select.bind(":child", child);
      while (select.step()) {
        FactSummary fact;
        if (const std::string problem = readFact(select, 0, fact, summaries.totals.sheets); !problem.empty()) {
          // Every bad row is counted, but only the first one gives the reason.
          if (leftOut.rows++ == 0) leftOut.firstReason = "a fact's summary: " + problem;
          continue;
        }
        summaries.facts[{fact.first, fact.second}] = fact;
      }
    } else {
      // Each fact is checked against the count of sheets, so without sound totals no fact is read,
      // and the half-filled totals are cleared too.
      ++leftOut.rows;
      leftOut.firstReason = "the child's totals: " + why;
      summaries = {};
    }
    execute("COMMIT");
  } catch (...) {
    // Called directly with its result ignored, so that a failing rollback, as when SQLite has
    // already rolled back, cannot hide the first error.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return summaries;
}

std::optional<FactSummaries> readFactSummaries(const std::string& path, const std::string& child, LeftOut* leftOut) {
  // Only a missing file means no history. Any other failure, such as a directory that may not be
  // searched, goes on to the opening.
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
  HistoryStore store(path, StoreOpening{.create = false});
  LeftOut ignored;
  return store.factSummariesOf(child, leftOut != nullptr ? *leftOut : ignored);
}

}  // namespace tallywick
