// The history as CSV (RFC 4180): one header row, then one row per kept
// answer, oldest first, with its sheet's facts repeated so that every row
// stands alone. The same text from the program and from the page; importing
// it elsewhere and exporting again gives it back.
#pragma once

#include <cstddef>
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

struct CsvSkip {
  std::size_t line = 0;  // where the row starts, counted from 1
  std::string reason;
};

struct CsvImport {
  std::vector<KeptAnswer> answers;  // the rows taken, in the file's order
  std::size_t skippedCount = 0;
  // The first reasons, line by line; at most kCsvSkipsKept of them, so that
  // a file of another kind cannot fill the memory with complaints.
  std::vector<CsvSkip> skipped;
  // Set when the whole file is refused (no header, a column missing); then
  // nothing is taken.
  std::string refusal;
};

inline constexpr std::size_t kCsvSkipsKept = 100;

// Columns may come in any order and others may stand beside them; practice,
// score, time and ended may be missing (an older or another program's file).
CsvImport parseHistoryCsv(std::string_view text);

}  // namespace tallywick
