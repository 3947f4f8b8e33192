// The drill's one flow of control: title, set-up, then sheet after sheet
// until Esc. It owns the stop-clock key and the end of the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "history/answer_log.hpp"
#include "history/child_name.hpp"
#include "history/sheet_log.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

enum class DrillPhase { Title, Setup, NewSheet, Answering, SheetDone, NewScreen, ResetMaximum, Ended };

// What --practice does to a new sheet once the generator has made it (the
// practice of missed facts, drill/practice.hpp). A port, so that a drill run
// without it carries none of its code.
class SheetPractice {
 public:
  virtual ~SheetPractice() = default;
  virtual void practise(DrillState& state, Console& console) = 0;
};

struct DrillOptions {
  // Seeds the generator instead of the time of day, so sheets can be repeated.
  std::optional<double> seed;
  // Told of each sheet's start and end and of each judged answer; never null.
  AnswerLog* log = &noAnswerLog();
  // Whose history the log keeps.
  std::string child = std::string(kDefaultChild);
  // --practice: the child's history and the practice facts of the sheet on
  // screen; without it every sheet is the generator's alone.
  SheetPractice* practice = nullptr;
  // The largest sum from the first sheet on, as if typed after "/" at the
  // start; without it the drill starts at kDefaultMaxSum.
  // (Initialised, so that DrillOptions{seed} needs no second value.)
  std::optional<float> largestSum = std::nullopt;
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
// can be driven on its own. The sheet's log carries the run's facts for the
// answer log from phase to phase; the first form tells no log.
DrillPhase runPhase(DrillPhase phase, DrillState& state, Console& console, const DrillOptions& options);
DrillPhase runPhase(DrillPhase phase, DrillState& state, Console& console, const DrillOptions& options,
                    SheetLog& sheetLog);

}  // namespace tallywick
