// The history as CSV (RFC 4180): one header row, then one row per kept
// answer, oldest first, with its sheet's facts repeated so that every row
// stands alone. The same text from the program and from the page; importing
// it elsewhere and exporting again gives it back.
//
// No cell begins with =, +, -, @, a tab or a carriage return unless it is a
// number, so that a spreadsheet never takes one for a formula: a child's name
// cannot begin so (childNameProblem), nor hold a control character, and every
// other cell is a number, a date, digits or a word of ours.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/records.hpp"

namespace tallywick {

// child,started,seed,sheet,largest_sum,problem,first,second,typed,right,
// seconds,clock_stopped,practice,score,time,ended
std::string historyCsvHeader();
// One row with its CRLF.
std::string historyCsvRow(const KeptAnswer& answer);
std::string historyCsv(const std::vector<KeptAnswer>& answers);

// The longest line a reader takes, quoted line ends counted in. A row of ours
// is under 400 bytes (a name of 40 four-byte characters, every quote doubled,
// and numbers of 24 characters at most), so a longer line is not a history's,
// and the bound keeps the reader's memory to one line whatever the file.
inline constexpr std::size_t kCsvLineLimit = 4096;

struct CsvSkip {
  std::size_t line = 0;  // where the row starts, counted from 1
  std::string reason;
};

// What a reading made of a file.
struct CsvReading {
  std::size_t taken = 0;
  std::size_t skippedCount = 0;
  // The first reasons, line by line; at most kCsvSkipsKept of them, so that
  // a file of another kind cannot fill the memory with complaints.
  std::vector<CsvSkip> skipped;
  // Set when the whole file is refused (no header, a column missing); then
  // nothing is taken.
  std::string refusal;
};

inline constexpr std::size_t kCsvSkipsKept = 100;

// Each row taken, as it is read.
using CsvAnswerTaker = std::function<void(KeptAnswer&&)>;

// Reads a history's CSV from pieces of any size, in order, and hands each row
// taken to `take` as soon as its line has ended; what it holds is one line.
// Columns may come in any order and others may stand beside them; practice,
// score, time and ended may be missing (an older or another program's file).
// A byte order mark before the header is passed over, and a header again
// further on (two exports pasted into one) is read as the header from there.
class HistoryCsvReader {
 public:
  explicit HistoryCsvReader(CsvAnswerTaker take);
  ~HistoryCsvReader();
  HistoryCsvReader(const HistoryCsvReader&) = delete;
  HistoryCsvReader& operator=(const HistoryCsvReader&) = delete;

  void read(std::string_view piece);
  // The end of the file: the last line is read, and what was made of it all.
  CsvReading finish();
  // Once the header is refused nothing more is read: the caller may stop.
  bool refused() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole of `in`, read in pieces; an error of the stream is thrown as a
// std::runtime_error after what came before it was handed over.
CsvReading readHistoryCsv(std::istream& in, const CsvAnswerTaker& take);

// A whole text read at once: the rows taken, and what was made of them.
struct CsvImport {
  std::vector<KeptAnswer> answers;  // the rows taken, in the file's order
  std::size_t skippedCount = 0;
  std::vector<CsvSkip> skipped;
  std::string refusal;
};
CsvImport parseHistoryCsv(std::string_view text);

// "1 row", "2 rows": how the readers' reports count them.
std::string rowCountText(std::size_t rows);

}  // namespace tallywick
