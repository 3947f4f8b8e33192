// Taking, correcting and judging the answer to the current problem.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "history/sheet_log.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

// An answer longer than this is judged wrong at once, without Enter.
inline constexpr std::size_t kMaxAnswerLength = 6;
inline constexpr std::string_view kCorrectTune = "MBT225O3FGGA";
inline constexpr std::string_view kWrongTune = "MBT225O2F#F#D";

// Runs for problem `currentProblem`, whose box is highlighted, and returns
// once the answer is judged, scored, marked and its tune started. The clock
// in the header keeps running while it waits for a key. The judgement is
// told to the sheet's log the moment it is made, before anything is shown of
// it; the first form tells nobody.
void answerProblem(DrillState& state, Console& console);
void answerProblem(DrillState& state, Console& console, SheetLog& sheetLog);

}  // namespace tallywick
