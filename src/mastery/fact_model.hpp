// What a child knows, fact by fact, read from the kept answers alone. Pure:
// the same answers always give the same model, on the program and the page,
// whether they are read one by one or from the summaries a store keeps of
// them.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "history/fact_summary.hpp"
#include "history/records.hpp"

namespace tallywick::mastery {

// A young child who knows a sum answers it at once; two seconds of thinking
// beyond the typing is the most we still call recall rather than counting.
inline constexpr double kRecallLimitSeconds = 2.0;

// The typing time of n digits is the median of the child's five fastest
// right answers of n digits: fast enough to leave out the sums that needed
// thought, and not the one lucky answer that was typed ahead. It is never
// more than n digits at the rate of the child's quickest length, so sums the
// child still counts out cannot pass for typing.
inline constexpr std::size_t kTypingSample = kTypingSampleKept;

// One addition fact as the drill asks it: first + second, in that order
// (3 + 4 and 4 + 3 are two facts, as they are two different problems).
struct Fact {
  float first = 0;
  float second = 0;
  friend auto operator<=>(const Fact&, const Fact&) = default;
};

// Known: right twice in a row, each within the limit. Right once: right
// within the limit last time, but not twice in a row yet; to a parent that is
// good news, not a sum the child is slow at. Slow: right last time, but not
// within the limit. Missed: wrong last time.
enum class FactState { NotSeen, Missed, Slow, RightOnce, Known };
inline constexpr std::size_t kFactStateCount = 5;

// The states from the best to the least known: the one list that legends
// and counts of every state go through (the text map reads it backwards).
inline constexpr std::array<FactState, kFactStateCount> kStatesBestFirst = {
    FactState::Known, FactState::RightOnce, FactState::Slow, FactState::Missed, FactState::NotSeen};

struct FactRecord {
  Fact fact;
  int asked = 0;
  int right = 0;
  int wrong = 0;
  // The latest right answers, oldest first: seconds as kept, and the recall
  // time left after the child's own typing time.
  std::vector<double> recentRightSeconds;
  std::vector<double> recentRecallSeconds;
  FactState state = FactState::NotSeen;
  // Sheets counted from 0, in the order the child met them.
  int lastAskedSheet = -1;
  int lastRightSheet = -1;  // -1: never answered right
  // The sheet on which the practice should bring the fact back; -1 while it
  // is not in the practice of missed facts (never missed, or right twice
  // since).
  int dueSheet = -1;
};

// The child's typing time for a number of digits, from the right answers.
struct TypingTimes {
  std::map<std::size_t, double> secondsByDigits;
  // Zero for a length never answered right: then there is nothing to subtract.
  double forDigits(std::size_t digits) const;
};

struct Mastery {
  std::map<Fact, FactRecord> facts;  // the facts asked at least once
  TypingTimes typing;
  int sheets = 0;        // sheets with at least one answer
  float largestSum = 0;  // the largest of the sheets' largest sums
  double limitSeconds = kRecallLimitSeconds;
  // The record of a fact, or a record of a fact never asked.
  FactRecord recordOf(Fact fact) const;
};

// `answers` oldest first, all of one child: the same model as their
// summaries give.
Mastery masteryOf(std::span<const KeptAnswer> answers, double limitSeconds = kRecallLimitSeconds);
Mastery masteryOfSummaries(const FactSummaries& summaries, double limitSeconds = kRecallLimitSeconds);
FactSummaries factSummariesOf(std::span<const KeptAnswer> answers);

// The facts the generator can ask at a largest sum: whole addends from 0 to
// the largest whole number below it (0 when it is at most 1), with their sum
// no larger than it. Empty below 0, where no problem can be answered right.
bool factInRange(Fact fact, float largestSum);
float largestAddend(float largestSum);
// How many there are (a double: a large largest sum has billions).
double factCountInRange(float largestSum);
// Those of them whose sum is from `lowestSum` to `highestSum`.
double factCountWithSums(float largestSum, double lowestSum, double highestSum);
// Every one of them, first addend then second, when there are at most `most`;
// otherwise nothing.
std::vector<Fact> factsInRange(float largestSum, std::size_t most);

// The one name of each state, wherever a state is named: the text map, the
// report, its titles and the page's views.
const char* stateName(FactState state);
// The rule of each state in plain words, for the legends, and the one
// sentence (without its full stop) that says what "the thinking time" of the
// rules is, with its numbers.
std::string stateRule(FactState state);
std::string thinkingTimeRule(double limitSeconds = kRecallLimitSeconds);

}  // namespace tallywick::mastery
