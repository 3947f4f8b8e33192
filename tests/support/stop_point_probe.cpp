#include "support/stop_point_probe.hpp"

namespace tallywick::testing {

StopPointProbe::StopPointProbe(TestMachine& machine, int stopAt, std::function<void()> stop)
    : machine_(machine), stopAt_(stopAt), stop_(std::move(stop)) {
  machine_.console().setKeyTrap([this] {
    ++seen_;
    if (seen_ == stopAt_) stop_();
    pressF1Now();
  });
  machine_.console().armKeyTrap();
  pressF1Now();
}

StopPointProbe::~StopPointProbe() {
  machine_.console().disarmKeyTrap();
}

// keyPending is how the Console takes in what the keyboard delivered; with
// keys already queued it returns at once, so virtual time stands still.
void StopPointProbe::pressF1Now() {
  machine_.at(machine_.clock().now()).pressF1();
  machine_.console().keyPending();
}

}  // namespace tallywick::testing
