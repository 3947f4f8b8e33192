// The store's rows as SQLite hands them over, for the store's own sources:
// its prepared statement, and the reading of a row's columns checked against
// what the drill writes. No other part of the program includes this.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_text.hpp"
#include "history/history_store.hpp"
#include "history/kept_checks.hpp"
#include "history/sheet_end.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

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
  bool isNull(int column) const { return type(column) == SQLITE_NULL; }
  int type(int column) const { return sqlite3_column_type(statement_, column); }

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

namespace store_rows {

// A sheet's columns, in the order sheetOfRow reads them, each name after
// `prefix` (a table's alias and a dot, or nothing).
constexpr std::array<const char*, 9> kSheetColumnNames = {
    "child", "started", "seed", "sheet", "largest_sum", "score", "elapsed_seconds", "clock_stopped", "ended"};
constexpr int kSheetColumns = static_cast<int>(kSheetColumnNames.size());

inline std::string sheetColumns(const std::string& prefix) {
  std::string columns;
  for (const char* name : kSheetColumnNames) {
    if (!columns.empty()) columns += ", ";
    columns += prefix + name;
  }
  return columns;
}

// The columns of a row read one after the other, each checked for the kind
// of value the drill writes there; the first that is not says why.
template <typename Row>
class CheckedColumns {
 public:
  CheckedColumns(const Row& row, int first) : row_(row), at_(first) {}

  std::string text(const char* name) {
    const int column = next();
    if (row_.type(column) != SQLITE_TEXT) refuse(name, "not text");
    return row_.text(column);
  }
  // A number within [low, high], or nothing where the column may be NULL.
  std::optional<double> number(const char* name, double low, double high, bool mayBeNull = false) {
    const int column = next();
    const int type = row_.type(column);
    if (type == SQLITE_NULL && mayBeNull) return std::nullopt;
    const double value = row_.real(column);
    if ((type != SQLITE_INTEGER && type != SQLITE_FLOAT) || !(value >= low && value <= high)) {
      refuse(name, "not a number from " + shortestText(low) + " to " + shortestText(high));
      return std::nullopt;
    }
    return value;
  }
  std::optional<std::int64_t> whole(const char* name, std::int64_t low, std::int64_t high, bool mayBeNull = false) {
    const int column = next();
    const int type = row_.type(column);
    if (type == SQLITE_NULL && mayBeNull) return std::nullopt;
    const std::int64_t value = row_.whole(column);
    if (type != SQLITE_INTEGER || value < low || value > high) {
      refuse(name, "not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
      return std::nullopt;
    }
    return value;
  }
  bool flag(const char* name) { return whole(name, 0, 1).value_or(0) != 0; }
  void refuse(const char* name, const std::string& why) {
    if (problem.empty()) problem = std::string(name) + ": " + why;
  }

  std::string problem;

 private:
  int next() { return at_++; }
  const Row& row_;
  int at_;
};

// The sheet in the columns of a row selected with sheetColumns from
// `first`, or why it is not one the drill can have written.
template <typename Row>
std::string readSheet(const Row& row, int first, KeptSheet& s) {
  CheckedColumns columns(row, first);
  s.child = columns.text("child");
  s.started = columns.text("started");
  s.seed = columns.number("seed", -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()).value_or(0);
  s.sheet = static_cast<int>(columns.whole("sheet", 1, std::numeric_limits<int>::max()).value_or(1));
  s.largestSum = static_cast<float>(columns.number("largest_sum", kLowestMaxSum, kHighestMaxSum).value_or(0));
  s.score.reset();
  if (const auto score = columns.number("score", 0, kProblemsPerSheet, true)) s.score = static_cast<float>(*score);
  s.elapsedSeconds.reset();
  if (const auto seconds = columns.whole("elapsed_seconds", std::numeric_limits<std::int16_t>::min(),
                                         std::numeric_limits<std::int16_t>::max(), true))
    s.elapsedSeconds = static_cast<std::int16_t>(*seconds);
  s.clockStopped = columns.flag("clock_stopped");
  const std::optional<SheetEnd> end = sheetEndFromName(columns.text("ended"));
  if (!end) columns.refuse("ended", "not a way a sheet ends");
  s.end = end.value_or(SheetEnd::Running);
  if (!columns.problem.empty()) return columns.problem;
  return keptSheetProblem(s);
}

// The answer's own columns from `first`, or why they are not the drill's.
template <typename Row>
std::string readAnswer(const Row& row, int first, KeptAnswer& a) {
  CheckedColumns columns(row, first);
  a.problem = static_cast<int>(columns.whole("problem", 1, kProblemsPerSheet).value_or(1));
  a.first = static_cast<float>(columns.number("first_addend", kLowestMaxSum, kHighestMaxSum).value_or(0));
  a.second = static_cast<float>(columns.number("second_addend", kLowestMaxSum, kHighestMaxSum).value_or(0));
  a.typed = columns.text("typed");
  a.right = columns.flag("is_right");
  a.seconds = columns.number("seconds", 0, kMostAnswerSeconds).value_or(0);
  a.practice = columns.flag("practice");
  if (!columns.problem.empty()) return columns.problem;
  return keptAnswerProblem(a);
}

}  // namespace store_rows

}  // namespace tallywick
