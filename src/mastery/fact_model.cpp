#include "mastery/fact_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace tallywick::mastery {

namespace {

// A missed fact comes back on the next sheet and, once it is answered right,
// two sheets after that; right twice in a row it is no longer due. The
// spacing's length is the number of right answers that end it.
constexpr std::array<int, 2> kSpacingSheets = {1, 2};

TypingTimes typingTimesOf(const ChildTotals& totals) {
  TypingTimes typing;
  for (const auto& [digits, fastest] : totals.fastestRight) {
    if (fastest.empty()) continue;
    const std::size_t sample = std::min(kTypingSample, fastest.size());
    const std::size_t middle = sample / 2;
    typing.secondsByDigits[digits] = sample % 2 == 1 ? fastest[middle] : (fastest[middle - 1] + fastest[middle]) / 2;
  }
  // A length the child has never answered quickly would have its slow
  // answers taken for typing: each digit costs no more than a digit of a
  // shorter answer does. The map runs from the shortest length up.
  double perDigit = -1;
  for (auto& [digits, seconds] : typing.secondsByDigits) {
    if (digits == 0) continue;
    const auto length = static_cast<double>(digits);
    if (perDigit >= 0) seconds = std::min(seconds, perDigit * length);
    perDigit = perDigit < 0 ? seconds / length : std::min(perDigit, seconds / length);
  }
  return typing;
}

FactState stateOf(const FactSummary& summary, const std::vector<double>& recall, double limitSeconds) {
  if (summary.asked == 0) return FactState::NotSeen;
  if (summary.rightInARow == 0 || recall.empty()) return FactState::Missed;
  if (recall.back() > limitSeconds) return FactState::Slow;
  const bool twiceInARow = summary.rightInARow >= 2 && recall.size() >= 2;
  return twiceInARow && recall[recall.size() - 2] <= limitSeconds ? FactState::Known : FactState::RightOnce;
}

int dueSheetOf(const FactSummary& summary) {
  if (summary.lastWrongSheet < 0) return -1;
  const auto rights = static_cast<std::size_t>(summary.rightInARow);
  if (rights >= kSpacingSheets.size()) return -1;
  const int since = rights == 0 ? summary.lastWrongSheet : summary.lastRightSheet;
  return since + kSpacingSheets[rights];
}

FactRecord recordOf(const FactSummary& summary, const TypingTimes& typing, double limitSeconds) {
  FactRecord record;
  record.fact = {summary.first, summary.second};
  record.asked = summary.asked;
  record.right = summary.right;
  record.wrong = summary.wrong;
  for (const TimedAnswer& answer : summary.latestRight) {
    record.recentRightSeconds.push_back(answer.seconds);
    record.recentRecallSeconds.push_back(std::max(0.0, answer.seconds - typing.forDigits(answer.digits)));
  }
  record.state = stateOf(summary, record.recentRecallSeconds, limitSeconds);
  record.lastAskedSheet = summary.lastAskedSheet;
  record.lastRightSheet = summary.lastRightSheet;
  record.dueSheet = dueSheetOf(summary);
  return record;
}

}  // namespace

double TypingTimes::forDigits(std::size_t digits) const {
  const auto found = secondsByDigits.find(digits);
  return found == secondsByDigits.end() ? 0 : found->second;
}

FactRecord Mastery::recordOf(Fact fact) const {
  const auto found = facts.find(fact);
  if (found != facts.end()) return found->second;
  FactRecord unseen;
  unseen.fact = fact;
  return unseen;
}

FactSummaries factSummariesOf(std::span<const KeptAnswer> answers) {
  FactSummaries summaries;
  for (const KeptAnswer& answer : answers)
    addKeptAnswer(summaries, answer);
  return summaries;
}

Mastery masteryOf(std::span<const KeptAnswer> answers, double limitSeconds) {
  return masteryOfSummaries(factSummariesOf(answers), limitSeconds);
}

Mastery masteryOfSummaries(const FactSummaries& summaries, double limitSeconds) {
  Mastery mastery;
  mastery.limitSeconds = limitSeconds;
  mastery.typing = typingTimesOf(summaries.totals);
  mastery.sheets = summaries.totals.sheets;
  mastery.largestSum = summaries.totals.largestSum;
  for (const auto& [key, summary] : summaries.facts)
    mastery.facts.emplace(Fact{key.first, key.second}, recordOf(summary, mastery.typing, limitSeconds));
  return mastery;
}

float largestAddend(float largestSum) {
  if (!(largestSum >= 0)) return -1;
  return std::max(0.0f, std::ceil(largestSum) - 1);
}

bool factInRange(Fact fact, float largestSum) {
  const float top = largestAddend(largestSum);
  const auto addendFits = [top](float addend) { return addend >= 0 && addend <= top && addend == std::floor(addend); };
  return addendFits(fact.first) && addendFits(fact.second) && fact.first + fact.second <= largestSum;
}

namespace {

// Facts with both addends from 0 to `top` and a sum of at most `sumTop`. For
// each first addend a, the second runs from 0 to min(top, sumTop - a); the
// rows are whole up to a = sumTop - top and shrink by one after it.
double countFacts(double top, double sumTop) {
  if (top < 0 || sumTop < 0) return 0;
  const double full = std::min(top, sumTop - top);  // the last whole row
  double count = 0;
  if (full >= 0) count += (full + 1) * (top + 1);
  const double from = std::max(0.0, full + 1);
  const double to = std::min(top, sumTop);  // the last row at all
  if (to >= from) count += (to - from + 1) * ((sumTop - from + 1) + (sumTop - to + 1)) / 2;
  return count;
}

}  // namespace

double factCountInRange(float largestSum) {
  return countFacts(largestAddend(largestSum), std::floor(static_cast<double>(largestSum)));
}

double factCountWithSums(float largestSum, double lowestSum, double highestSum) {
  const double top = largestAddend(largestSum);
  const double high = std::min(highestSum, std::floor(static_cast<double>(largestSum)));
  if (high < lowestSum) return 0;
  return countFacts(top, high) - countFacts(top, lowestSum - 1);
}

std::vector<Fact> factsInRange(float largestSum, std::size_t most) {
  std::vector<Fact> facts;
  if (factCountInRange(largestSum) > static_cast<double>(most)) return facts;
  const float top = largestAddend(largestSum);
  for (float first = 0; first <= top; ++first)
    for (float second = 0; second <= top && first + second <= largestSum; ++second)
      facts.push_back({first, second});
  return facts;
}

const char* stateName(FactState state) {
  switch (state) {
    case FactState::NotSeen:
      return "not seen";
    case FactState::Missed:
      return "missed";
    case FactState::Slow:
      return "slow";
    case FactState::RightOnce:
      return "right once";
    case FactState::Known:
      return "known";
  }
  return "";
}

std::string stateRule(FactState state) {
  switch (state) {
    case FactState::NotSeen:
      return "never asked";
    case FactState::Missed:
      return "wrong last time";
    case FactState::Slow:
      return "right last time, but beyond the thinking time";
    case FactState::RightOnce:
      return "right once within the thinking time, not yet twice in a row";
    case FactState::Known:
      return "right twice in a row, each within the thinking time";
  }
  return "";
}

std::string thinkingTimeRule(double limitSeconds) {
  char text[128];
  std::snprintf(text, sizeof text, "Thinking time: %g s, the child's own typing time for the digits taken away",
                limitSeconds);
  return text;
}

}  // namespace tallywick::mastery
