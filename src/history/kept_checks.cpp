/*
 * Tests the values of one sheet or answer and words the first fault it meets as the field's name
 * and the reason. Each check returns at that fault, so later fields may be wrong too. A whole
 * record needs both checks, since the answer's leaves its sheet untested.
 */
#include "history/kept_checks.hpp"

#include <cmath>

#include "console/number_text.hpp"
#include "history/child_name.hpp"
#include "history/time_stamp.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

namespace {

bool inDrillRange(double value) {
  return std::isfinite(value) && value >= kLowestMaxSum && value <= kHighestMaxSum;
}

bool isWhole(double value) {
  return value == std::trunc(value);
}

bool isTypedText(const std::string& text) {
  // An empty text passes, as a bare Enter leaves one; a sign or a blank does not.
  if (text.size() > 7) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string drillRangeText() {
  return wholeText(kLowestMaxSum) + " to " + wholeText(kHighestMaxSum);
}

}  // namespace

std::string keptSheetProblem(const KeptSheet& sheet) {
  if (std::string problem = keptChildNameProblem(sheet.child); !problem.empty()) return "child: " + problem;
  if (!secondsOfTimeStamp(sheet.started)) return "started: not a date and time with its offset";
  if (!std::isfinite(sheet.seed)) return "seed: not a number";
  if (sheet.sheet < 1) return "sheet: not a whole number from 1";
  if (!inDrillRange(sheet.largestSum)) return "largest_sum: not a number from " + drillRangeText();
  // No score is no fault: the sheet's end was never written. NaN slips past both comparisons but
  // fails isWhole, since it does not equal itself.
  if (sheet.score && (*sheet.score < 0 || *sheet.score > kProblemsPerSheet || !isWhole(*sheet.score)))
    return "score: not a whole number from 0 to 12";
  return {};
}

std::string keptAnswerProblem(const KeptAnswer& answer) {
  if (answer.problem < 1 || answer.problem > kProblemsPerSheet) return "problem: not a whole number from 1 to 12";
  if (!inDrillRange(answer.first) || !isWhole(answer.first))
    return "first: not a whole number from " + drillRangeText();
  if (!inDrillRange(answer.second) || !isWhole(answer.second))
    return "second: not a whole number from " + drillRangeText();
  if (!isTypedText(answer.typed)) return "typed: not up to seven digits";
  // Negated as a whole so that NaN, for which both comparisons are false, is refused.
  if (!(answer.seconds >= 0 && answer.seconds <= kMostAnswerSeconds)) return "seconds: not a number of seconds";
  return {};
}

}  // namespace tallywick
