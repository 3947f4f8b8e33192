// The map of a child's facts: the grid of the small sums, cell by cell, and
// the larger sums grouped by bands. The text map of --history, the printed
// report and the page's view all read this one layout of the facts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "mastery/fact_model.hpp"

namespace tallywick::mastery {

// The grid holds the facts with sums up to 20: a child's first years of
// sums, 231 cells at most, which still fit a page and a line of 80.
inline constexpr float kMapLargestSum = 20;

struct SumBand {
  double lowestSum = 0;
  double highestSum = 0;
  std::array<double, kFactStateCount> factsByState{};  // indexed by FactState
};

struct MasteryMap {
  float largestSum = 0;     // the child's
  float largestAddend = 0;  // the grid's last row and column
  // Every fact of the grid, first addend then second.
  std::vector<FactRecord> cells;
  // The sums above the grid's, when the child has them.
  std::vector<SumBand> bands;
};

// The map at the child's largest sum; a child without answers gets the
// drill's first largest sum.
MasteryMap masteryMapOf(const Mastery& mastery);
MasteryMap masteryMapOf(const Mastery& mastery, float largestSum);

// "7 + 5: missed, 4 answers, 2 right": what a cell says to a mouse and a
// screen reader.
std::string cellText(const FactRecord& record);

// A whole number as the drill shows it, without a sign position: the one of
// the program's number texts.
using tallywick::wholeText;

// The one sign of each state, for the text map and the printed cells.
char stateSign(FactState state);

}  // namespace tallywick::mastery
