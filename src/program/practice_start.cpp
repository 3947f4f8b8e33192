/*
 * Swaps the drill's log for one that also feeds the practice, so the returned value must outlive
 * every use of the options, which hold plain pointers into it.
 */
#include "program/practice_start.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "history/history_store.hpp"

namespace tallywick {

PracticeStart startPractice(DrillOptions& options, bool keepHistory, const std::string& historyFile) {
  PracticeStart start;
  if (!keepHistory) {
    // This return leaves `options` untouched, and `run` and `log` stay null.
    start.endNote = "--practice: with --no-history there is nothing to learn from, so the sheets were ordinary";
    return start;
  }
  start.run = std::make_unique<PracticeRun>();
  if (!historyFile.empty()) {
    try {
      // The summaries kept beside the answers: the same at a million answers
      // as with none.
      if (std::optional<FactSummaries> kept = readFactSummaries(historyFile, options.child))
        start.run->summaries = std::move(*kept);
    } catch (const std::exception& e) {
      start.endNote = "--practice: the history could not be read (" + std::string(e.what()) + ", " + historyFile +
                      "), so the practice learnt from this run's answers alone";
    }
  }
  // Built over the log already in `options`, so that must be set beforehand and be wrapped before
  // the next line replaces it.
  start.log = std::make_unique<PracticeLog>(*start.run, *options.log);
  options.log = start.log.get();
  options.practice = start.run.get();
  return start;
}

}  // namespace tallywick
