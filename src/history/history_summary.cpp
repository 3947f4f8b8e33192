/*
 * Condenses a child's sheets and answers into a short summary, and sets out both the sheets and
 * the summary as plain text. Sheets and answers go one at a time into a HistorySummaryFold, which
 * gathers distinct dates, best results and wrong counts; summaryOf then turns the fold into a
 * HistorySummary. The fold's nowSeconds must be set before the first sheet goes in, because a
 * sheet's age is worked out as it is added. Sheets and answers may be added in any order. The
 * table is built separately, straight from the sheets.
 */
#include "history/history_summary.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "console/number_text.hpp"
#include "history/time_stamp.hpp"

namespace tallywick {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Requires the score and the time to be present as well, so addSheetToSummary can dereference both
// once this returns true.
bool counts(const KeptSheet& sheet) {
  return sheet.end == SheetEnd::AllJudged && !sheet.clockStopped && sheet.score && sheet.elapsedSeconds;
}

std::string_view leftEarlyNote(SheetEnd end) {
  switch (end) {
    case SheetEnd::Running:
      return "left early (the program was stopped)";
    case SheetEnd::Esc:
      return "left early (Esc)";
    case SheetEnd::Break:
      return "left early (Ctrl+C)";
    case SheetEnd::Signal:
      return "left early (closed)";
    case SheetEnd::Stopped:
      return "left early";
    case SheetEnd::Error:
      return "left early (an error)";
    case SheetEnd::AllJudged:
      break;
  }
  // Reached for AllJudged, which has no note; historyTableLine asks only about the other ends.
  return "";
}

std::string sheetsAndDays(int sheets, int days) {
  return std::to_string(sheets) + (sheets == 1 ? " sheet" : " sheets") + " on " + std::to_string(days) +
         (days == 1 ? " day" : " days");
}

}  // namespace

void addSheetToSummary(HistorySummaryFold& fold, const KeptSheet& sheet) {
  HistorySummary& summary = fold.summary;
  // A start that cannot be read keeps the sheet out of both day counts, but it can still set a
  // best score or time below.
  if (const auto at = secondsOfTimeStamp(sheet.started)) {
    const std::int64_t age = fold.nowSeconds - *at;
    const std::string date(dateOfTimeStamp(sheet.started));
    // A clock a little ahead of this one still counts as today.
    if (age < 7 * kSecondsPerDay) {
      ++summary.sheetsLast7Days;
      fold.days7.insert(date);
    }
    if (age < 30 * kSecondsPerDay) {
      ++summary.sheetsLast30Days;
      fold.days30.insert(date);
    }
  }
  // Comes after the day counts, so a sheet left early still shows as practice though it cannot set
  // a best.
  if (!counts(sheet)) return;
  if (!summary.bestScore || *sheet.score > *summary.bestScore) summary.bestScore = sheet.score;
  if (!summary.bestTime || *sheet.elapsedSeconds < *summary.bestTime) summary.bestTime = sheet.elapsedSeconds;
}

void addAnswerToSummary(HistorySummaryFold& fold, const KeptAnswer& answer) {
  // The key keeps the order of the two numbers, so 3 + 4 and 4 + 3 are counted apart.
  if (!answer.right) ++fold.wrong[{answer.first, answer.second}];
}

HistorySummary summaryOf(const HistorySummaryFold& fold) {
  // Works on a copy, so the fold stays as it was and can take more sheets or be summed up again
  // without listing a sum twice.
  HistorySummary summary = fold.summary;
  summary.daysLast7Days = static_cast<int>(fold.days7.size());
  summary.daysLast30Days = static_cast<int>(fold.days30.size());
  // The map yields sums by first number, then second, and the stable sort keeps that order among
  // equal counts: 2 + 3 once, 4 + 5 and 6 + 1 three times each become 4 + 5, 6 + 1, 2 + 3.
  for (const auto& [sum, count] : fold.wrong)
    summary.mostMissed.push_back({sum.first, sum.second, count});
  // Most often missed first; among equals, the smaller sums first, so the
  // order is the same every time.
  std::stable_sort(summary.mostMissed.begin(), summary.mostMissed.end(),
                   [](const MissedSum& a, const MissedSum& b) { return a.wrong > b.wrong; });
  if (summary.mostMissed.size() > kMostMissedShown) summary.mostMissed.resize(kMostMissedShown);
  return summary;
}

HistorySummary summarizeHistory(const std::vector<KeptSheet>& sheets, const std::vector<KeptAnswer>& answers,
                                std::int64_t nowSeconds) {
  HistorySummaryFold fold;
  fold.nowSeconds = nowSeconds;
  for (const KeptSheet& sheet : sheets)
    addSheetToSummary(fold, sheet);
  for (const KeptAnswer& answer : answers)
    addAnswerToSummary(fold, answer);
  return summaryOf(fold);
}

// The spacing matches the column widths in historyTableLine's format; change the two together.
std::string historyTableHeader() {
  return "Date        Time   Largest sum  Score  Seconds  Seed and sheet\n";
}

std::string historyTableLine(const KeptSheet& sheet, int practised) {
  // Holds only the fixed columns, which snprintf would cut at the buffer's end; the marks vary in
  // length and are appended afterwards as a string.
  char line[160];
  const std::string score = sheet.score ? shortestText(*sheet.score) + "/12" : "-";
  const std::string seconds = sheet.elapsedSeconds ? std::to_string(*sheet.elapsedSeconds) : "-";
  // The seed and the sheet's number print the same sheet again (--print).
  std::string marks = "  seed " + shortestText(sheet.seed) + ", sheet " + std::to_string(sheet.sheet);
  if (practised > 0) marks += "  " + std::to_string(practised) + " practised";
  if (sheet.clockStopped) marks += "  clock stopped";
  if (sheet.end != SheetEnd::AllJudged) {
    marks += "  ";
    marks += leftEarlyNote(sheet.end);
  }
  const std::string date(dateOfTimeStamp(sheet.started));
  const std::string time(timeOfTimeStamp(sheet.started));
  std::snprintf(line, sizeof line, "%-10s  %-5s  %11s  %5s  %7s", date.c_str(), time.c_str(),
                shortestText(sheet.largestSum).c_str(), score.c_str(), seconds.c_str());
  return line + marks + "\n";
}

std::string historyTableText(const std::vector<KeptSheet>& sheets) {
  std::string text = historyTableHeader();
  for (const KeptSheet& sheet : sheets)
    text += historyTableLine(sheet);
  return text;
}

std::vector<SummaryTerm> summaryTerms(const HistorySummary& summary) {
  std::string missed;
  for (const MissedSum& sum : summary.mostMissed) {
    if (!missed.empty()) missed += ", ";
    missed += shortestText(sum.first) + " + " + shortestText(sum.second) + " (" + std::to_string(sum.wrong) +
              (sum.wrong == 1 ? " time)" : " times)");
  }
  // Left empty when there is no best time; the list below then shows "none yet" instead.
  const std::string seconds =
      summary.bestTime ? std::to_string(*summary.bestTime) + (*summary.bestTime == 1 ? " second" : " seconds") : "";
  return {
      {"Last 7 days", sheetsAndDays(summary.sheetsLast7Days, summary.daysLast7Days)},
      {"Last 30 days", sheetsAndDays(summary.sheetsLast30Days, summary.daysLast30Days)},
      {"Best score", summary.bestScore ? shortestText(*summary.bestScore) + " of 12"
                                       : "none yet (no sheet done to the end with the clock running)"},
      {"Best time", summary.bestTime ? seconds : "none yet"},
      {"Most often wrong", missed.empty() ? "none" : missed},
  };
}

std::string historySummaryText(const HistorySummary& summary) {
  std::string text;
  for (const SummaryTerm& term : summaryTerms(summary))
    text += term.term + ": " + term.value + ".\n";
  return text;
}

}  // namespace tallywick
