// The sound tests' name for the tests' one clock, until they include
// support/fake_clock.hpp themselves.
#pragma once

#include "support/fake_clock.hpp"

namespace tallywick::testing {

using FakeClock = VirtualClock;

}  // namespace tallywick::testing
