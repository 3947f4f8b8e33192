#include "history/history_csv.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "console/number_text.hpp"
#include "history/child_name.hpp"
#include "history/sheet_end.hpp"
#include "history/time_stamp.hpp"
#include "state/drill_state.hpp"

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

// An answer's seconds are real time and have no bound of their own; a
// billion (31 years) is more than any drill can last and keeps the text short.
constexpr double kMostAnswerSeconds = 1e9;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string quoted(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string text = "\"";
  for (const char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + '"';
}

// A name kept before such names were refused could still begin as a formula
// does: written with the apostrophe that spreadsheets read as "this is text".
std::string nameCell(std::string_view name) {
  if (!name.empty() && std::string_view("=+-@").find(name.front()) != std::string_view::npos)
    return quoted("'" + std::string(name));
  return quoted(name);
}

constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();

// Where each of our columns stands in a file's rows.
struct ColumnPlaces {
  std::array<std::size_t, kColumnCount> at{};
  std::size_t width = 0;
};

// The places of a header's columns; `missing` names the columns it lacks.
ColumnPlaces placesOf(const std::vector<std::string>& header, std::string& missing) {
  ColumnPlaces places;
  places.at.fill(kAbsent);
  places.width = header.size();
  for (std::size_t at = 0; at < header.size(); ++at) {
    for (std::size_t column = 0; column < kColumnCount; ++column)
      if (header[at] == kColumnNames[column] && places.at[column] == kAbsent) places.at[column] = at;
  }
  missing.clear();
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    if (places.at[column] != kAbsent || isOptional(column)) continue;
    missing += missing.empty() ? "" : ", ";
    missing += kColumnNames[column];
  }
  return places;
}

// One row's fields by column.
struct Row {
  const std::vector<std::string>& fields;
  const ColumnPlaces& places;

  bool has(Column column) const { return places.at[column] != kAbsent; }
  std::string_view operator[](Column column) const {
    return has(column) ? std::string_view(fields[places.at[column]]) : std::string_view{};
  }
};

std::optional<bool> flagOf(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

bool isTypedText(std::string_view text) {
  if (text.size() > 7) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number of the drill's range (a largest sum, or a whole addend) in
// `value`, or why not, after the column's name.
std::string readDrillNumber(std::string_view text, std::string_view column, bool whole, float& value) {
  const auto number = numberOfText(text);
  if (!number) return std::string(column) + ": not a number";
  if (*number < kLowestMaxSum || *number > kHighestMaxSum || (whole && *number != std::trunc(*number)))
    return std::string(column) + (whole ? ": not a whole number from " : ": not a number from ") +
           wholeText(kLowestMaxSum) + " to " + wholeText(kHighestMaxSum);
  value = static_cast<float>(*number);
  return {};
}

// The sheet's start and the run it belongs to, or why not.
std::string readSheetStart(const Row& row, KeptAnswer& answer) {
  answer.sheet.child = row[kChild];
  if (std::string problem = childNameProblem(answer.sheet.child); !problem.empty()) return "child: " + problem;
  answer.sheet.started = row[kStarted];
  if (!secondsOfTimeStamp(answer.sheet.started)) return "started: not a date and time with its offset";
  const auto seed = numberOfText(row[kSeed]);
  if (!seed) return "seed: not a number";
  answer.sheet.seed = *seed;
  const auto sheet = wholeOfText(row[kSheet], 1, std::numeric_limits<int>::max());
  if (!sheet) return "sheet: not a whole number from 1";
  answer.sheet.sheet = static_cast<int>(*sheet);
  return readDrillNumber(row[kLargestSum], "largest_sum", false, answer.sheet.largestSum);
}

// The problem and its judgement, or why not.
std::string readJudgement(const Row& row, KeptAnswer& answer) {
  const auto problem = wholeOfText(row[kProblem], 1, 12);
  if (!problem) return "problem: not a whole number from 1 to 12";
  answer.problem = static_cast<int>(*problem);
  if (std::string reason = readDrillNumber(row[kFirst], "first", true, answer.first); !reason.empty()) return reason;
  if (std::string reason = readDrillNumber(row[kSecond], "second", true, answer.second); !reason.empty()) return reason;
  answer.typed = row[kTyped];
  if (!isTypedText(answer.typed)) return "typed: not up to seven digits";
  const auto right = flagOf(row[kRight]);
  if (!right) return "right: not 0 or 1";
  answer.right = *right;
  const auto seconds = numberOfText(row[kSeconds]);
  if (!seconds || *seconds < 0 || *seconds > kMostAnswerSeconds) return "seconds: not a number of seconds";
  answer.seconds = *seconds;
  const auto stopped = flagOf(row[kClockStopped]);
  if (!stopped) return "clock_stopped: not 0 or 1";
  answer.sheet.clockStopped = *stopped;
  answer.practice = false;
  if (row.has(kPractice)) {
    const auto practice = flagOf(row[kPractice]);
    if (!practice) return "practice: not 0 or 1";
    answer.practice = *practice;
  }
  return {};
}

// How the sheet ended, where the file says it, or why not.
std::string readSheetEnd(const Row& row, KeptAnswer& answer) {
  answer.sheet.score.reset();
  if (!row[kScore].empty()) {
    const auto score = wholeOfText(row[kScore], 0, 12);
    if (!score) return "score: not a whole number from 0 to 12";
    answer.sheet.score = static_cast<float>(*score);
  }
  answer.sheet.elapsedSeconds.reset();
  if (!row[kTime].empty()) {
    const auto time =
        wholeOfText(row[kTime], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    if (!time) return "time: not a whole number of seconds from -32768 to 32767";
    answer.sheet.elapsedSeconds = static_cast<std::int16_t>(*time);
  }
  answer.sheet.end = SheetEnd::Running;
  if (!row[kEnded].empty()) {
    const auto end = sheetEndFromName(row[kEnded]);
    if (!end) return "ended: not a way a sheet ends";
    answer.sheet.end = *end;
  }
  return {};
}

// The row as a kept answer, or why it cannot be one.
std::string readRow(const Row& row, KeptAnswer& answer) {
  if (std::string reason = readSheetStart(row, answer); !reason.empty()) return reason;
  if (std::string reason = readJudgement(row, answer); !reason.empty()) return reason;
  return readSheetEnd(row, answer);
}

// Where the reading of one record stands, byte by byte.
enum class Lexing { FieldStart, Unquoted, Quoted, QuoteInQuoted, Faulty };

}  // namespace

struct HistoryCsvReader::State {
  CsvAnswerTaker take;
  CsvReading reading;
  bool haveHeader = false;
  ColumnPlaces places;

  // The record being read.
  std::vector<std::string> fields;
  std::string fault;
  std::size_t bytes = 0;
  bool tooLong = false;
  bool open = false;  // a byte of it has come
  std::size_t startLine = 0;
  Lexing lexing = Lexing::FieldStart;

  std::size_t line = 1;
  bool afterCarriageReturn = false;
  std::size_t markBytes = 0;  // of a byte order mark at the start, so far
  bool atStart = true;

  void byte(char c);
  void recordByte(char c);
  void field(char c);
  void endRecord();
  void header();
  void row();
  void skip(std::size_t at, std::string reason);
};

void HistoryCsvReader::State::byte(char c) {
  // Spreadsheets often begin their CSV with a byte order mark.
  if (atStart) {
    if (markBytes < kByteOrderMark.size() && c == kByteOrderMark[markBytes]) {
      if (++markBytes == kByteOrderMark.size()) atStart = false;
      return;
    }
    atStart = false;
    for (std::size_t k = 0; k < markBytes; ++k)
      byte(kByteOrderMark[k]);
  }
  const bool secondOfCrLf = afterCarriageReturn && c == '\n';
  afterCarriageReturn = c == '\r';
  if (c == '\r' || c == '\n') {
    if (!secondOfCrLf) ++line;
    if (lexing == Lexing::Quoted) {
      recordByte(c);
    } else if (!secondOfCrLf && open) {
      endRecord();
    }
    return;
  }
  recordByte(c);
}

void HistoryCsvReader::State::recordByte(char c) {
  if (!open) {
    open = true;
    startLine = line;
    fields.emplace_back();
  }
  if (!tooLong && ++bytes > kCsvLineLimit) {
    tooLong = true;
    fields.clear();
  }
  switch (lexing) {
    case Lexing::FieldStart:
      if (c == '"') {
        lexing = Lexing::Quoted;
      } else if (c == ',') {
        if (!tooLong) fields.emplace_back();
      } else {
        lexing = Lexing::Unquoted;
        field(c);
      }
      return;
    case Lexing::Unquoted:
      if (c == ',') {
        lexing = Lexing::FieldStart;
        if (!tooLong) fields.emplace_back();
      } else if (c == '"') {
        lexing = Lexing::Faulty;
        fault = "a quote inside an unquoted field";
      } else {
        field(c);
      }
      return;
    case Lexing::Quoted:
      if (c == '"')
        lexing = Lexing::QuoteInQuoted;
      else
        field(c);
      return;
    case Lexing::QuoteInQuoted:
      if (c == '"') {
        lexing = Lexing::Quoted;
        field(c);
      } else if (c == ',') {
        lexing = Lexing::FieldStart;
        if (!tooLong) fields.emplace_back();
      } else {
        lexing = Lexing::Faulty;
        fault = "text after a quoted field";
      }
      return;
    case Lexing::Faulty:
      return;
  }
}

void HistoryCsvReader::State::field(char c) {
  if (!tooLong) fields.back() += c;
}

void HistoryCsvReader::State::endRecord() {
  if (lexing == Lexing::Quoted) fault = "cut short inside a quoted field";
  if (!haveHeader) {
    header();
  } else if (tooLong) {
    skip(startLine, "longer than any row of a history (more than " + std::to_string(kCsvLineLimit) + " bytes)");
  } else if (!fault.empty()) {
    skip(startLine, fault);
  } else {
    row();
  }
  fields.clear();
  fault.clear();
  bytes = 0;
  tooLong = false;
  open = false;
  lexing = Lexing::FieldStart;
}

void HistoryCsvReader::State::header() {
  if (tooLong) {
    reading.refusal = "not a history: its first line is longer than any header of ours";
    return;
  }
  if (!fault.empty()) {
    reading.refusal = "no header row";
    return;
  }
  std::string missing;
  places = placesOf(fields, missing);
  if (!missing.empty()) {
    reading.refusal = "not a history: the header lacks " + missing;
    return;
  }
  haveHeader = true;
}

void HistoryCsvReader::State::row() {
  // A header again: two exports pasted into one file, perhaps of two versions.
  if (std::find(fields.begin(), fields.end(), kColumnNames[kStarted]) != fields.end()) {
    std::string missing;
    ColumnPlaces again = placesOf(fields, missing);
    if (missing.empty()) {
      places = again;
      return;
    }
  }
  if (fields.size() != places.width) {
    skip(startLine, std::to_string(fields.size()) + " fields where the header has " + std::to_string(places.width));
    return;
  }
  KeptAnswer answer;
  if (std::string reason = readRow(Row{fields, places}, answer); !reason.empty()) {
    skip(startLine, std::move(reason));
    return;
  }
  ++reading.taken;
  take(std::move(answer));
}

void HistoryCsvReader::State::skip(std::size_t at, std::string reason) {
  ++reading.skippedCount;
  if (reading.skipped.size() < kCsvSkipsKept) reading.skipped.push_back({at, std::move(reason)});
}

HistoryCsvReader::HistoryCsvReader(CsvAnswerTaker take) : state_(std::make_unique<State>()) {
  state_->take = std::move(take);
}

HistoryCsvReader::~HistoryCsvReader() = default;

void HistoryCsvReader::read(std::string_view piece) {
  for (const char c : piece) {
    if (refused()) return;
    state_->byte(c);
  }
}

bool HistoryCsvReader::refused() const {
  return !state_->reading.refusal.empty();
}

CsvReading HistoryCsvReader::finish() {
  State& s = *state_;
  if (!refused()) {
    if (s.atStart) {
      s.atStart = false;
      for (std::size_t k = 0; k < s.markBytes; ++k)
        s.byte(kByteOrderMark[k]);
    }
    if (s.open) s.endRecord();
    if (!s.haveHeader && s.reading.refusal.empty()) s.reading.refusal = "no header row";
  }
  if (refused()) {
    s.reading.taken = 0;
    s.reading.skippedCount = 0;
    s.reading.skipped.clear();
  }
  return std::move(s.reading);
}

CsvReading readHistoryCsv(std::istream& in, const CsvAnswerTaker& take) {
  HistoryCsvReader reader(take);
  std::array<char, 64 * 1024> buffer;
  while (!reader.refused() && in) {
    in.read(buffer.data(), buffer.size());
    reader.read(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) throw std::runtime_error("the file could not be read to its end");
  return reader.finish();
}

CsvImport parseHistoryCsv(std::string_view text) {
  CsvImport result;
  HistoryCsvReader reader([&result](KeptAnswer&& answer) { result.answers.push_back(std::move(answer)); });
  reader.read(text);
  CsvReading reading = reader.finish();
  result.skippedCount = reading.skippedCount;
  result.skipped = std::move(reading.skipped);
  result.refusal = std::move(reading.refusal);
  if (!result.refusal.empty()) result.answers.clear();
  return result;
}

std::string rowCountText(std::size_t rows) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

// ---------------------------------------------------------------- writing

std::string historyCsvHeader() {
  std::string header;
  for (std::size_t column = 0; column < kColumnCount; ++column) {
    if (column > 0) header += ',';
    header += kColumnNames[column];
  }
  return header + "\r\n";
}

std::string historyCsvRow(const KeptAnswer& a) {
  std::string row = nameCell(a.sheet.child);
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

}  // namespace tallywick
