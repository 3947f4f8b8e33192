// The drill on a web page. The page's script (web/page.js) loads this module
// and starts it; a new drill is a new module on the same page.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/system_clock.hpp"
#include "console/web/page_bridge.hpp"
#include "console/web/web_clock.hpp"
#include "console/web/web_front_end.hpp"
#include "console/web/web_sound.hpp"
#include "drill/controller.hpp"
#include "drill/practice.hpp"           // views
#include "history/child_name.hpp"       // views
#include "mastery/fact_model.hpp"       // views
#include "page/page_history_store.hpp"  // views
#include "page/spoken_screen.hpp"
#include "program/run_to_end.hpp"

using namespace tallywick;

// The page shows the build's picture of the title already, so the module's
// start is cut in parts (each emscripten_sleep(0) a turn of the browser's
// loop), none of which keeps the page from answering for long.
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

  emscripten_sleep(0);
  // views: the page's history, kept in the browser; the page's script keeps
  // nothing while its switch "Keep history" is off.
  PageHistoryStore history;
  options.log = &history;
  if (const std::string child = pageChildName(); childNameProblem(child).empty()) options.child = child;
  // views: "Practise missed sums" learns from the child's kept answers, read
  // once before the title, and from this run's as they are judged.
  std::unique_ptr<PracticeRun> practice;
  std::unique_ptr<PracticeLog> practiceLog;
  if (pagePractice()) {
    practice = std::make_unique<PracticeRun>();
    if (std::optional<std::vector<KeptAnswer>> kept = pageKeptAnswers(options.child)) {
      practice->summaries = mastery::factSummariesOf(*kept);
      practiceLog = std::make_unique<PracticeLog>(*practice, history);
      options.log = practiceLog.get();
      options.practice = practice.get();
    }
  }

  emscripten_sleep(0);
  SpokenScreen narrator;
  WebFrontEnd frontEnd(builtInFont(), narrator);
  SystemClock clock(browserTimeOfDay, browserSteadyNow);
  WebSound sound(clock);
  Console console(frontEnd, clock, sound);
  // views: the seed is chosen now, from the time of day as the drill would,
  // so the page can name it (and print its sheets) before the first sheet.
  if (!options.seed) options.seed = console.timeOfDay();
  pageSeedChosen(*options.seed);
  emscripten_sleep(0);
  const DrillOutcome outcome = runToEnd([&] { runDrill(console, options); });
  page::ended(outcome.exitStatus, outcome.message.c_str());
  return outcome.exitStatus;
}
