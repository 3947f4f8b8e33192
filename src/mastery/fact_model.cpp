#include "mastery/fact_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

namespace tallywick::mastery {

namespace {

// A missed fact comes back on the next sheet, then, while it is answered
// right, after 2 sheets and after 4, and every 4 after that until it is known.
constexpr std::array<int, 3> kSpacingSheets = {1, 2, 4};

int spacingAfter(int rightSinceMiss) {
  const auto step = std::min<std::size_t>(static_cast<std::size_t>(rightSinceMiss), kSpacingSheets.size() - 1);
  return kSpacingSheets[step];
}

TypingTimes typingTimesOf(std::span<const KeptAnswer> answers) {
  std::map<std::size_t, std::vector<double>> byDigits;
  for (const KeptAnswer& answer : answers)
    if (answer.right) byDigits[answer.typed.size()].push_back(answer.seconds);
  TypingTimes typing;
  for (auto& [digits, seconds] : byDigits) {
    const std::size_t sample = std::min(kTypingSample, seconds.size());
    std::partial_sort(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(sample), seconds.end());
    const std::size_t middle = sample / 2;
    typing.secondsByDigits[digits] = sample % 2 == 1 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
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

void keepLatest(std::vector<double>& kept, double value) {
  kept.push_back(value);
  if (kept.size() > kRecentRightKept) kept.erase(kept.begin());
}

// A fact's record while its answers are read, with what the reading needs
// and the record does not keep.
struct Reading {
  FactRecord record;
  bool lastWasQuickRight = false;
  int rightSinceMiss = 0;
};

void read(Reading& reading, int sheet, const KeptAnswer& answer, double recallSeconds, double limitSeconds) {
  FactRecord& record = reading.record;
  ++record.asked;
  record.lastAskedSheet = sheet;
  if (!answer.right) {
    ++record.wrong;
    record.state = FactState::Missed;
    reading.lastWasQuickRight = false;
    reading.rightSinceMiss = 0;
    record.dueSheet = sheet + spacingAfter(0);
    return;
  }
  ++record.right;
  record.lastRightSheet = sheet;
  keepLatest(record.recentRightSeconds, answer.seconds);
  keepLatest(record.recentRecallSeconds, recallSeconds);
  const bool quick = recallSeconds <= limitSeconds;
  const bool known = quick && reading.lastWasQuickRight;
  record.state = known ? FactState::Known : FactState::Slow;
  reading.lastWasQuickRight = quick;
  if (record.dueSheet < 0) return;  // never missed, or known again since
  ++reading.rightSinceMiss;
  record.dueSheet = known ? -1 : sheet + spacingAfter(reading.rightSinceMiss);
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

Mastery masteryOf(std::span<const KeptAnswer> answers, double limitSeconds) {
  Mastery mastery;
  mastery.limitSeconds = limitSeconds;
  mastery.typing = typingTimesOf(answers);
  // A sheet is known by its start and its number in the run; two drills at
  // once may interleave their answers, so the sheets are looked up, not
  // counted at each change.
  std::unordered_map<std::string, int> sheetIndex;
  std::map<Fact, Reading> readings;
  bool anySheet = false;
  for (const KeptAnswer& answer : answers) {
    const std::string key = answer.sheet.started + '\n' + std::to_string(answer.sheet.sheet);
    const auto [place, added] = sheetIndex.try_emplace(key, mastery.sheets);
    if (added) ++mastery.sheets;
    mastery.largestSum = anySheet ? std::max(mastery.largestSum, answer.sheet.largestSum) : answer.sheet.largestSum;
    anySheet = true;
    const Fact fact{answer.first, answer.second};
    Reading& reading = readings[fact];
    reading.record.fact = fact;
    const double recall = std::max(0.0, answer.seconds - mastery.typing.forDigits(answer.typed.size()));
    read(reading, place->second, answer, recall, limitSeconds);
  }
  for (auto& [fact, reading] : readings)
    mastery.facts.emplace(fact, std::move(reading.record));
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
    case FactState::Known:
      return "known";
  }
  return "";
}

}  // namespace tallywick::mastery
