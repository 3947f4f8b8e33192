// What a report keeps of a child's history as the answers and sheets stream
// past: the facts' summaries the mastery model reads, the chart's sheets
// (each sheet while they are few enough to be told apart, each day's after
// that), the summary's counts and the days practised. What it holds grows
// with the facts and the days, never with the answers, so a report of a
// million answers needs the memory of one of a few.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "history/fact_summary.hpp"
#include "history/history_summary.hpp"
#include "history/records.hpp"

namespace tallywick::paper {

// A sheet as the chart draws it, or a day's sheets drawn as one.
struct ChartSheet {
  long long day = 0;  // days since 1970-01-01 of its local date
  double score = 0;
  double seconds = 0;
  bool counted = true;  // it counts for the records: all judged, the clock never stopped
  float largestSum = 0;
};

// A day's sheets together: their means, and the range of their values.
struct ChartDay {
  int sheets = 0;
  double scores = 0;
  double seconds = 0;
  double lowestScore = 0;
  double highestScore = 0;
  double fewestSeconds = 0;
  double mostSeconds = 0;
  float largestSum = 0;  // of the day's first sheet
};

// Beyond this many sheets a point each would be a band, and cost memory
// without telling more: the chart draws each day instead.
inline constexpr std::size_t kMostSheetsDrawnOneByOne = 5000;
// Beyond this many days a point each would be narrower than a printer's dot:
// the days are taken two, four, eight... together, so the chart's memory stays
// the same whatever the years of history.
inline constexpr std::size_t kMostPointsAcross = 1000;

struct ChartData {
  std::vector<ChartSheet> sheets;  // emptied once there are more than kMostSheetsDrawnOneByOne
  // By the first day of each stretch of daysPerPoint days.
  std::map<long long, ChartDay> days;
  long long daysPerPoint = 1;
  long long firstDay = 0;  // of the sheets themselves, whatever the stretches
  long long lastDay = 0;
  std::size_t count = 0;  // sheets with a score and a time
  bool bySheet = true;
};
void addToChart(ChartData& chart, const KeptSheet& sheet);

struct ChildReportData {
  std::string child;
  FactSummaries facts;
  ChartData chart;
  HistorySummaryFold summary;
  std::size_t sheets = 0;
  std::size_t answers = 0;
  std::set<std::string> dates;  // the local dates with a sheet
  std::string lastStarted;      // of the latest sheet given
};

// `now`: seconds since 1970 UTC, for the summary's last 7 and 30 days.
ChildReportData emptyReportData(const std::string& child, std::int64_t now);
// A sheet of the child, each once, in the order they were kept.
void addSheet(ChildReportData& data, const KeptSheet& sheet);
// An answer of the child, in the order they were kept.
void addAnswer(ChildReportData& data, const KeptAnswer& answer);

}  // namespace tallywick::paper
