// Worksheets on paper: the drill's own sheets, one page each (two with large
// print), with a line for the child's name, date, score and time, and after
// them an answer key. Pure layout, shared by the program's PDF and the web
// page's print.
#pragma once

#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "paper/page_shapes.hpp"
#include "paper/paper_size.hpp"
#include "state/drill_state.hpp"

namespace tallywick::paper {

inline constexpr int kMostSheets = 1000;
// Clear of what any usual printer cannot reach (most need 5 mm or less).
inline constexpr double kMarginPt = 15 * 72 / 25.4;
// The digits' size: the sheet's problems are shrunk to fit their boxes, never
// below these.
inline constexpr double kDigitPt = 28;
inline constexpr double kSmallestDigitPt = 18;
inline constexpr double kLargeDigitPt = 48;
inline constexpr double kSmallestLargeDigitPt = 36;
// Large print halves a sheet, in its own order: problems 1 to 6, then 7 to 12.
inline constexpr int kLargeProblemsPerPage = 6;

struct WorksheetRequest {
  double seed = 0;  // as the drill takes it: kept in single precision
  float largestSum = kDefaultMaxSum;
  int sheets = 1;
  // The first sheet printed, counted from 1: a page that has shown sheets 1
  // and 2 of its seed prints the next ones from 3.
  int firstSheet = 1;
  PaperSize paper = kA4;
  bool large = false;
  bool answerKey = true;
};

// The seed as the drill keeps it, in the fewest digits that give it back: what
// the foot of a page and the program say, so the set can be made again.
using tallywick::seedText;

// The foot of sheet `sheet` (counted from 1): "seed 1234, sheet 3".
std::string sheetFoot(double seed, int sheet);

// The pages for the sheets given, made by the drill for the request's seed
// and largest sum, the first of them sheet `request.firstSheet`.
Document layOutWorksheets(const WorksheetRequest& request, const std::vector<ProblemSheet>& sheets);

}  // namespace tallywick::paper
