#include "history/history_csv.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "history/child_name.hpp"
#include "history/number_text.hpp"
#include "history/sheet_end.hpp"
#include "history/time_stamp.hpp"

namespace tallywick {

namespace {

enum Column : std::size_t {
  kChild,
  kStarted,
  kSeed,
  kSheet,
  kLargestSum,
  kProblem,
  kFirst,
  kSecond,
  kTyped,
  kRight,
  kSeconds,
  kClockStopped,
  kPractice,
  kScore,
  kTime,
  kEnded,
  kColumnCount
};

constexpr std::array<std::string_view, kColumnCount> kColumnNames{
    "child", "started", "seed",    "sheet",         "largest_sum", "problem", "first", "second",
    "typed", "right",   "seconds", "clock_stopped", "practice",    "score",   "time",  "ended"};

// Columns a file may lack: an older file, or another program's.
constexpr bool isOptional(std::size_t column) {
  return column >= kPractice;
}

std::string quoted(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string text = "\"";
  for (const char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + '"';
}

// One record of the file: its fields, the line it starts on, and what made
// it unreadable as CSV.
struct Record {
  std::vector<std::string> fields;
  std::size_t line = 0;
  std::string fault;
};

class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {
    // Spreadsheets often begin their CSV with a byte order mark.
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
  }

  // False at the end of the text.
  bool next(Record& record) {
    record.fields.clear();
    record.fault.clear();
    // Blank lines carry nothing; a file's last line end is one.
    while (at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n'))
      takeLineEnd();
    if (at_ >= text_.size()) return false;
    record.line = line_;
    for (;;) {
      record.fields.emplace_back();
      std::string& field = record.fields.back();
      if (at_ < text_.size() && text_[at_] == '"') {
        if (!readQuoted(field)) {
          record.fault = "cut short inside a quoted field";
          return true;
        }
        if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' && text_[at_] != '\n') {
          record.fault = "text after a quoted field";
          skipRestOfLine();
          return true;
        }
      } else {
        const std::size_t end = text_.find_first_of(",\r\n\"", at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        field.assign(text_.substr(at_, stop - at_));
        at_ = stop;
        if (at_ < text_.size() && text_[at_] == '"') {
          record.fault = "a quote inside an unquoted field";
          skipRestOfLine();
          return true;
        }
      }
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size()) takeLineEnd();
      return true;
    }
  }

 private:
  void takeLineEnd() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  void skipRestOfLine() {
    while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n')
      ++at_;
    if (at_ < text_.size()) takeLineEnd();
  }

  // From the opening quote to just after the closing one; false when the
  // text ends first.
  bool readQuoted(std::string& field) {
    ++at_;
    for (;;) {
      const std::size_t quote = text_.find('"', at_);
      if (quote == std::string_view::npos) {
        countLines(text_.substr(at_));
        at_ = text_.size();
        return false;
      }
      const std::string_view piece = text_.substr(at_, quote - at_);
      countLines(piece);
      field.append(piece);
      at_ = quote + 1;
      if (at_ < text_.size() && text_[at_] == '"') {
        field += '"';
        ++at_;
        continue;
      }
      return true;
    }
  }

  void countLines(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i)
      if (piece[i] == '\n' || (piece[i] == '\r' && (i + 1 == piece.size() || piece[i + 1] != '\n'))) ++line_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

std::optional<bool> flagOf(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

bool isTypedText(std::string_view text) {
  if (text.size() > 7) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The row as a kept answer, or why it cannot be one.
std::string readRow(const std::vector<std::string>& fields, const std::array<std::size_t, kColumnCount>& where,
                    KeptAnswer& answer) {
  constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
  const auto field = [&](std::size_t column) -> std::string_view {
    return where[column] == kAbsent ? std::string_view{} : std::string_view(fields[where[column]]);
  };
  const auto present = [&](std::size_t column) { return where[column] != kAbsent; };

  answer.sheet.child = field(kChild);
  if (std::string problem = childNameProblem(answer.sheet.child); !problem.empty()) return "child: " + problem;
  answer.sheet.started = field(kStarted);
  if (!secondsOfTimeStamp(answer.sheet.started)) return "started: not a date and time with its offset";
  const auto seed = numberOfText(field(kSeed));
  if (!seed) return "seed: not a number";
  answer.sheet.seed = *seed;
  const auto sheet = wholeOfText(field(kSheet), 1, std::numeric_limits<int>::max());
  if (!sheet) return "sheet: not a whole number from 1";
  answer.sheet.sheet = static_cast<int>(*sheet);
  const auto largest = numberOfText(field(kLargestSum));
  if (!largest || !std::isfinite(static_cast<float>(*largest))) return "largest_sum: not a number";
  answer.sheet.largestSum = static_cast<float>(*largest);
  const auto problem = wholeOfText(field(kProblem), 1, 12);
  if (!problem) return "problem: not a whole number from 1 to 12";
  answer.problem = static_cast<int>(*problem);
  const auto first = numberOfText(field(kFirst));
  if (!first || !std::isfinite(static_cast<float>(*first))) return "first: not a number";
  answer.first = static_cast<float>(*first);
  const auto second = numberOfText(field(kSecond));
  if (!second || !std::isfinite(static_cast<float>(*second))) return "second: not a number";
  answer.second = static_cast<float>(*second);
  answer.typed = field(kTyped);
  if (!isTypedText(answer.typed)) return "typed: not up to seven digits";
  const auto right = flagOf(field(kRight));
  if (!right) return "right: not 0 or 1";
  answer.right = *right;
  const auto seconds = numberOfText(field(kSeconds));
  if (!seconds || *seconds < 0) return "seconds: not a number of seconds";
  answer.seconds = *seconds;
  const auto stopped = flagOf(field(kClockStopped));
  if (!stopped) return "clock_stopped: not 0 or 1";
  answer.sheet.clockStopped = *stopped;
  answer.practice = false;
  if (present(kPractice)) {
    const auto practice = flagOf(field(kPractice));
    if (!practice) return "practice: not 0 or 1";
    answer.practice = *practice;
  }
  answer.sheet.score.reset();
  if (present(kScore) && !field(kScore).empty()) {
    const auto score = wholeOfText(field(kScore), 0, 12);
    if (!score) return "score: not a whole number from 0 to 12";
    answer.sheet.score = static_cast<float>(*score);
  }
  answer.sheet.elapsedSeconds.reset();
  if (present(kTime) && !field(kTime).empty()) {
    const auto time =
        wholeOfText(field(kTime), std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    if (!time) return "time: not a whole number of seconds";
    answer.sheet.elapsedSeconds = static_cast<std::int16_t>(*time);
  }
  answer.sheet.end = SheetEnd::Running;
  if (present(kEnded) && !field(kEnded).empty()) {
    const auto end = sheetEndFromName(field(kEnded));
    if (!end) return "ended: not a way a sheet ends";
    answer.sheet.end = *end;
  }
  return {};
}

}  // namespace

std::string historyCsvHeader() {
  std::string header;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    if (column > 0) header += ',';
    header += kColumnNames[column];
  }
  return header + "\r\n";
}

std::string historyCsvRow(const KeptAnswer& a) {
  std::string row = quoted(a.sheet.child);
  const auto add = [&row](std::string_view field) {
    row += ',';
    row += field;
  };
  add(quoted(a.sheet.started));
  add(shortestText(a.sheet.seed));
  add(std::to_string(a.sheet.sheet));
  add(shortestText(a.sheet.largestSum));
  add(std::to_string(a.problem));
  add(shortestText(a.first));
  add(shortestText(a.second));
  add(quoted(a.typed));
  add(a.right ? "1" : "0");
  add(tenthsText(a.seconds));
  add(a.sheet.clockStopped ? "1" : "0");
  add(a.practice ? "1" : "0");
  add(a.sheet.score ? shortestText(*a.sheet.score) : "");
  add(a.sheet.elapsedSeconds ? std::to_string(*a.sheet.elapsedSeconds) : "");
  add(a.sheet.end == SheetEnd::Running ? "" : sheetEndName(a.sheet.end));
  return row + "\r\n";
}

std::string historyCsv(const std::vector<KeptAnswer>& answers) {
  std::string text = historyCsvHeader();
  for (const KeptAnswer& answer : answers)
    text += historyCsvRow(answer);
  return text;
}

CsvImport parseHistoryCsv(std::string_view text) {
  CsvImport result;
  RecordReader reader(text);
  Record record;
  if (!reader.next(record) || !record.fault.empty()) {
    result.refusal = "no header row";
    return result;
  }
  constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
  std::array<std::size_t, kColumnCount> where;
  where.fill(kAbsent);
  for (std::size_t at = 0; at < record.fields.size(); ++at) {
    for (std::size_t column = 0; column < kColumnCount; ++column)
      if (record.fields[at] == kColumnNames[column] && where[column] == kAbsent) where[column] = at;
  }
  std::string missing;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    if (where[column] != kAbsent || isOptional(column)) continue;
    missing += missing.empty() ? "" : ", ";
    missing += kColumnNames[column];
  }
  if (!missing.empty()) {
    result.refusal = "not a history: the header lacks " + missing;
    return result;
  }
  const std::size_t width = record.fields.size();
  const auto skip = [&result](std::size_t line, std::string reason) {
    ++result.skippedCount;
    if (result.skipped.size() < kCsvSkipsKept) result.skipped.push_back({line, std::move(reason)});
  };
  while (reader.next(record)) {
    if (!record.fault.empty()) {
      skip(record.line, record.fault);
      continue;
    }
    if (record.fields.size() != width) {
      skip(record.line, std::to_string(record.fields.size()) + " fields where the header has " + std::to_string(width));
      continue;
    }
    KeptAnswer answer;
    if (std::string reason = readRow(record.fields, where, answer); !reason.empty()) {
      skip(record.line, std::move(reason));
      continue;
    }
    result.answers.push_back(std::move(answer));
  }
  return result;
}

}  // namespace tallywick
