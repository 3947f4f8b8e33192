/*
 * Folds a child's sheets and answers, one at a time, into the totals that a report needs. A sheet
 * goes to the chart, the summary and the dates, an answer to the facts and the summary. The chart
 * keeps single sheets up to a limit, and beside them stretches of days that double in length when
 * they become too many.
 */
#include "paper/report_data.hpp"

#include <algorithm>

#include "history/time_stamp.hpp"

namespace tallywick::paper {

namespace {

void mergeDays(ChartDay& into, const ChartDay& day) {
  // An entry new in the map has no sheets: it is copied whole, or its zeros would become the
  // lowest score and the fewest seconds.
  if (into.sheets == 0) {
    into = day;
    return;
  }
  into.sheets += day.sheets;
  into.scores += day.scores;
  into.seconds += day.seconds;
  into.lowestScore = std::min(into.lowestScore, day.lowestScore);
  into.highestScore = std::max(into.highestScore, day.highestScore);
  into.fewestSeconds = std::min(into.fewestSeconds, day.fewestSeconds);
  into.mostSeconds = std::max(into.mostSeconds, day.mostSeconds);
}

void addToDay(ChartDay& day, const ChartSheet& sheet) {
  mergeDays(day,
            {1, sheet.score, sheet.seconds, sheet.score, sheet.score, sheet.seconds, sheet.seconds, sheet.largestSum});
}

long long stretchOf(long long day, long long daysPerPoint) {
  // The remainder of a negative day is negative in C++, so it is lifted first: day -3 with 2 days
  // a point has offset 1 and belongs to stretch -4.
  const long long offset = ((day % daysPerPoint) + daysPerPoint) % daysPerPoint;
  return day - offset;
}

// Twice as many days a point, the stretches merged pairwise in order.
void widenStretches(ChartData& chart) {
  chart.daysPerPoint *= 2;
  std::map<long long, ChartDay> wider;
  for (const auto& [day, sheets] : chart.days)
    mergeDays(wider[stretchOf(day, chart.daysPerPoint)], sheets);
  chart.days = std::move(wider);
}

}  // namespace

void addToChart(ChartData& chart, const KeptSheet& sheet) {
  if (!sheet.score || !sheet.elapsedSeconds) return;
  const auto day = dayNumber(dateOfTimeStamp(sheet.started));
  if (!day) return;
  const ChartSheet drawn{*day, static_cast<double>(*sheet.score), static_cast<double>(*sheet.elapsedSeconds),
                         sheet.end == SheetEnd::AllJudged && !sheet.clockStopped, sheet.largestSum};
  const long long at = *day;
  // Read before `count` goes up, since only a count of 0 tells that firstDay and lastDay are not
  // set yet.
  chart.firstDay = chart.count == 0 ? at : std::min(chart.firstDay, at);
  chart.lastDay = chart.count == 0 ? at : std::max(chart.lastDay, at);
  addToDay(chart.days[stretchOf(*day, chart.daysPerPoint)], drawn);
  if (chart.days.size() > kMostPointsAcross) widenStretches(chart);
  ++chart.count;
  if (!chart.bySheet) return;
  chart.sheets.push_back(drawn);
  if (chart.sheets.size() > kMostSheetsDrawnOneByOne) {
    chart.bySheet = false;
    chart.sheets.clear();
    chart.sheets.shrink_to_fit();
  }
}

ChildReportData emptyReportData(const std::string& child, std::int64_t now) {
  ChildReportData data;
  data.child = child;
  data.summary.nowSeconds = now;
  return data;
}

void addSheet(ChildReportData& data, const KeptSheet& sheet) {
  ++data.sheets;
  addToChart(data.chart, sheet);
  addSheetToSummary(data.summary, sheet);
  data.dates.emplace(dateOfTimeStamp(sheet.started));
  data.lastStarted = sheet.started;
}

void addAnswer(ChildReportData& data, const KeptAnswer& answer) {
  ++data.answers;
  addKeptAnswer(data.facts, answer);
  addAnswerToSummary(data.summary, answer);
}

}  // namespace tallywick::paper
