// --practice at the start of a drill: the child's history read once, and the
// practice put between the drill and the history's log, so that it learns
// from this run's answers as they are judged.
#pragma once

#include <memory>
#include <string>

#include "drill/controller.hpp"
#include "drill/practice.hpp"

namespace tallywick {

struct PracticeStart {
  std::unique_ptr<PracticeRun> run;
  std::unique_ptr<PracticeLog> log;
  // One line for standard error after the end, or empty.
  std::string endNote;
};

// Sets `options.practice` and `options.log` when the practice can run.
// Without a history to learn from (--no-history) the sheets stay ordinary and
// the note says so; a history that cannot be read leaves the practice to
// learn from this run alone, and the note says that.
PracticeStart startPractice(DrillOptions& options, bool keepHistory, const std::string& historyFile);

}  // namespace tallywick
