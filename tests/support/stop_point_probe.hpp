// Lets a test stop an operation of the drill at any chosen stop point, as an
// F1 press can in a real run.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_machine.hpp"

namespace tallywick::testing {

// What a test throws to abandon the operation a stop point interrupts, as the
// drill's stop-clock key does.
struct Abandoned {};

// Arms the F1 trap with a press already pending and presses F1 again every
// time the trap's handler runs, so that every stop point delivers. The handler
// counts the stop points it has seen and runs `stop` at the chosen one
// (counted from 1; 0 never); `stop` abandons the work by throwing.
class StopPointProbe {
 public:
  StopPointProbe(TestMachine& machine, int stopAt, std::function<void()> stop);
  ~StopPointProbe();
  StopPointProbe(const StopPointProbe&) = delete;
  StopPointProbe& operator=(const StopPointProbe&) = delete;

  int seen() const { return seen_; }

 private:
  void pressF1Now();

  TestMachine& machine_;
  int stopAt_;
  std::function<void()> stop_;
  int seen_ = 0;
};

}  // namespace tallywick::testing

namespace tallywick::testing {

// Marks an operation has made so far, each one staying once made, in the
// order the operation makes them.
using StageMarks = std::vector<bool>;

struct StopRun {
  StageMarks marks;
  bool stopped = false;
};

// Runs an operation on a fresh machine once through (stopAt 0), and then once
// for each of its stop points, stopped there by `stop`. `run` builds the state,
// starts a StopPointProbe with the stopAt and stop it is given, runs the
// operation and catches what `stop` throws, returning whether it did and the
// number of stop points the probe saw; `marks` then reads what was done.
std::vector<StopRun> runStoppedAtEveryPoint(const std::function<std::pair<bool, int>(TestMachine&, int stopAt)>& run,
                                            const std::function<StageMarks(TestMachine&)>& marks);

// The whole run makes every mark; no stop leaves a later mark without an
// earlier one; and a stop can fall between any two marks.
void expectStopsLeaveOrderedPrefixes(const std::vector<StopRun>& runs, const std::string& what);

}  // namespace tallywick::testing
