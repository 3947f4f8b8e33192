// What a parent reads of a child's history: the table of sheets, oldest
// first, and a short summary. Pure: the moment "now" is an argument.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "history/records.hpp"

namespace tallywick {

struct MissedSum {
  float first = 0;
  float second = 0;
  int wrong = 0;  // times answered wrong
};

struct HistorySummary {
  int sheetsLast7Days = 0;
  int daysLast7Days = 0;
  int sheetsLast30Days = 0;
  int daysLast30Days = 0;
  // Of the sheets that would count for the drill's records: all twelve
  // judged and the clock never stopped.
  std::optional<float> bestScore;
  std::optional<std::int16_t> bestTime;
  // At most five, most often missed first.
  std::vector<MissedSum> mostMissed;
};

inline constexpr int kMostMissedShown = 5;

// `nowSeconds`: seconds since 1970 UTC. A day practised is a local date on
// which a sheet was started.
HistorySummary summarizeHistory(const std::vector<KeptSheet>& sheets, const std::vector<KeptAnswer>& answers,
                                std::int64_t nowSeconds);

// The same summary made one sheet and one answer at a time, for a reader that
// streams a history: what it holds grows with the days of the last month and
// with the sums asked, never with the answers.
struct HistorySummaryFold {
  std::int64_t nowSeconds = 0;
  HistorySummary summary;  // without its most missed, which summaryOf adds
  std::set<std::string> days7;
  std::set<std::string> days30;
  std::map<std::pair<float, float>, int> wrong;
};
void addSheetToSummary(HistorySummaryFold& fold, const KeptSheet& sheet);
void addAnswerToSummary(HistorySummaryFold& fold, const KeptAnswer& answer);
HistorySummary summaryOf(const HistorySummaryFold& fold);

// One line per sheet under a line of column names.
std::string historyTableText(const std::vector<KeptSheet>& sheets);
std::string historyTableHeader();
// `practised`: how many of its answers the practice chose, marked when any.
std::string historyTableLine(const KeptSheet& sheet, int practised = 0);
std::string historySummaryText(const HistorySummary& summary);

// The summary as one list of terms and their values, in plain words: the
// terminal, the report and the page print this same list.
struct SummaryTerm {
  std::string term;
  std::string value;
};
std::vector<SummaryTerm> summaryTerms(const HistorySummary& summary);

}  // namespace tallywick
