// What is worth keeping of a child's answers, folded one answer at a time:
// per fact its counts, its latest answers and the sheets they were on; per
// child the typing samples and the totals. It holds no judgement of its own
// (what "known" or "due" means is the mastery model's), only what such a
// judgement reads, so a store can keep it beside the answers and update it in
// each answer's transaction: reading it costs the same at a million answers
// as with none.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "history/records.hpp"

namespace tallywick {

// How many of a fact's latest right answers keep their times: the state
// reads the last two, the report shows three.
inline constexpr std::size_t kLatestRightKept = 3;

// How many of the fastest right answers of each length are kept to estimate
// the child's typing time.
inline constexpr std::size_t kTypingSampleKept = 5;

// How many of the latest sheets are remembered by their start, so that the
// answers of two drills running at once, which arrive between each other's,
// are still counted on their own sheets.
inline constexpr std::size_t kRecentSheetsKept = 8;

// One answer's time and length, the two things its recall time is made of.
struct TimedAnswer {
  double seconds = 0;
  std::size_t digits = 0;  // the characters typed
  friend bool operator==(const TimedAnswer&, const TimedAnswer&) = default;
};

// One fact as the drill asks it, first addend then second.
struct FactSummary {
  float first = 0;
  float second = 0;
  int asked = 0;
  int right = 0;
  int wrong = 0;
  // Right answers since the latest wrong one (or since the first answer).
  int rightInARow = 0;
  std::vector<TimedAnswer> latestRight;  // oldest first, at most kLatestRightKept
  // Sheets counted from 0 in the order the child met them; -1 for never.
  int lastAskedSheet = -1;
  int lastRightSheet = -1;
  int lastWrongSheet = -1;
  friend bool operator==(const FactSummary&, const FactSummary&) = default;
};

// A sheet as the answers name it: its start and its number in the run.
struct RecentSheet {
  std::string started;
  int sheet = 0;
  int index = 0;  // counted from 0, as the facts' sheets are
  friend bool operator==(const RecentSheet&, const RecentSheet&) = default;
};

struct ChildTotals {
  int sheets = 0;        // sheets with at least one answer
  float largestSum = 0;  // the largest of the sheets' largest sums
  // Per number of digits typed, the fastest right answers, fastest first.
  std::map<std::size_t, std::vector<double>> fastestRight;
  std::vector<RecentSheet> recentSheets;  // oldest first, at most kRecentSheetsKept
  friend bool operator==(const ChildTotals&, const ChildTotals&) = default;
};

struct FactKey {
  float first = 0;
  float second = 0;
  friend auto operator<=>(const FactKey&, const FactKey&) = default;
};

struct FactSummaries {
  ChildTotals totals;
  std::map<FactKey, FactSummary> facts;  // the facts asked at least once
  friend bool operator==(const FactSummaries&, const FactSummaries&) = default;
};

// Adds one kept answer of the child, given in the order they were kept.
void addKeptAnswer(FactSummaries& summaries, const KeptAnswer& answer);

}  // namespace tallywick
