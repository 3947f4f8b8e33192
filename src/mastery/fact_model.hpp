// What a child knows, fact by fact, read from the kept answers alone. Pure:
// the same answers always give the same model, on the program and the page.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <span>
#include <vector>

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
inline constexpr std::size_t kTypingSample = 5;

// How many of a fact's latest right answers keep their times.
inline constexpr std::size_t kRecentRightKept = 3;

// One addition fact as the drill asks it: first + second, in that order
// (3 + 4 and 4 + 3 are two facts, as they are two different problems).
struct Fact {
  float first = 0;
  float second = 0;
  friend auto operator<=>(const Fact&, const Fact&) = default;
};

enum class FactState { NotSeen, Missed, Slow, Known };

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
  // is not in the practice of missed facts (never missed, or known again).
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

// `answers` oldest first, all of one child.
Mastery masteryOf(std::span<const KeptAnswer> answers, double limitSeconds = kRecallLimitSeconds);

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

const char* stateName(FactState state);

}  // namespace tallywick::mastery
