// The records the views' module holds of one child while the page runs: the
// sheets and answers the page handed over, and the child's fact summaries
// folded from them. A view opened after a sheet, of this tab or another,
// hands over that sheet alone: the summaries take its new answers, so the
// Progress view costs the same after a sheet at any size of history.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "history/fact_summary.hpp"
#include "page/page_history_store.hpp"

namespace tallywick {

struct ViewRecords {
  PageRecords kept;  // sheets in the order they came, answers in the order they came
  // The answers folded so far, the first `folded` of kept.answers: folded
  // when the summaries are first asked for, so the views that read none
  // (the History, the Export) do not wait for them.
  FactSummaries summaries;
  std::size_t folded = 0;
  // How a sheet is told apart (its child, start, seed and number in the run)
  // and where it stands in kept.sheets.
  using SheetKey = std::tuple<std::string, std::string, double, int>;
  std::map<SheetKey, std::size_t> sheetAt;
  // Per sheet, where its answers stand in kept.answers.
  std::vector<std::vector<std::size_t>> answersOf;
};

// Sheets in the page's packed text (pageRecordsOfText, which cuts the text
// up) added: a sheet already held takes the new facts of its end and its
// answers not yet held; a new one is added at the end.
void addToViewRecords(ViewRecords& records, char* packed);

// The child's summaries, every answer held folded in.
const FactSummaries& summariesOf(ViewRecords& records);

}  // namespace tallywick
