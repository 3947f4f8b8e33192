// The drill's one flow of control: title, set-up, then sheet after sheet
// until Esc. It owns the stop-clock key and the end of the program.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "drill/drill_state.hpp"

namespace tallywick {

enum class DrillPhase { Title, Setup, NewSheet, Answering, SheetDone, NewScreen, ResetMaximum, Ended };

struct PracticeRun;

struct DrillOptions {
  // Seeds the generator instead of the time of day, so sheets can be repeated.
  std::optional<double> seed;
  // --practice: the child's history and the practice facts of the sheet on
  // screen; without it every sheet is the generator's alone.
  PracticeRun* practice = nullptr;
};

// A seed as a person types it, on a command line or in a page's address: the
// whole text one finite number, or nothing.
std::optional<double> seedFromText(std::string_view text);

// Thrown by the stop-clock key to abandon whatever the drill was doing; the
// controller picks up at the end of the sheet.
struct StopClock {};

// Runs the whole drill. It ends only by ProgramEnd, thrown from the Console.
[[noreturn]] void runDrill(Console& console, const DrillOptions& options = {});

// The F1 trap's handler: the sheet no longer counts, and the work in hand is
// abandoned.
[[noreturn]] void onStopKey(DrillState& state);

// One state's steps; returns the state that follows. Exposed so that a state
// can be driven on its own.
DrillPhase runPhase(DrillPhase phase, DrillState& state, Console& console, const DrillOptions& options);

}  // namespace tallywick
