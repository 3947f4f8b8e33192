// What the program does once, before the first sheet: the title screen, then
// the set-up of the drill's state and the grid.
#pragma once

#include <functional>
#include <optional>

#include "console/console.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

// Shows the title and returns once a key is waiting; the key stays queued.
void showTitleScreen(Console& console);

// Seeds the generator (from the time of day, or from `seed` for sheets that
// can be repeated), fills the cells, prepared strings and first values,
// registers `stopHandler` for the F1 trap, and draws the grid and header.
// Returns the seed, which repeats the run's sheets when given again.
double setUpDrill(DrillState& state, Console& console, std::function<void()> stopHandler,
                  std::optional<double> seed = std::nullopt);

}  // namespace tallywick
