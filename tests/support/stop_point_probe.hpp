// Lets a test stop an operation of the drill at any chosen stop point, as an
// F1 press can in a real run.
#pragma once

#include <functional>

#include "support/test_machine.hpp"

namespace tallywick::testing {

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
