// The drill on a web page. The page's script (web/page.js) loads this module
// and starts it; a new drill is a new module on the same page.
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/system_clock.hpp"
#include "console/web/page_bridge.hpp"
#include "console/web/web_clock.hpp"
#include "console/web/web_front_end.hpp"
#include "console/web/web_sound.hpp"
#include "drill/controller.hpp"
#include "program/run_to_end.hpp"

using namespace tallywick;

int main() {
  DrillOptions options;
  char seed[64] = {};
  if (page::seedText(seed, sizeof seed)) {
    options.seed = seedFromText(seed);  // `?seed=N`, as --seed N
    if (!options.seed) {
      page::ended(kExitCannotStart, (std::string("the seed in the address is not a number: ") + seed).c_str());
      return kExitCannotStart;
    }
  }

  WebFrontEnd frontEnd(builtInFont());
  SystemClock clock(browserTimeOfDay, browserSteadyNow);
  WebSound sound(clock);
  Console console(frontEnd, clock, sound);
  const DrillOutcome outcome = runToEnd([&] { runDrill(console, options); });
  page::ended(outcome.exitStatus, outcome.message.c_str());
  return outcome.exitStatus;
}
