// The keyboard side as the Console keeps it: the key queue, the F1 trap's
// state and pending press, and the break request. Plain data and free
// functions, so every rule can be tested by a table; the Console adds the
// trap's handler and the wiring to a front end.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "console/ports.hpp"

namespace tallywick {

// Like the PC's keyboard buffer the queue is bounded, so a paste or a held key
// while the drill is busy cannot pile up without end: keys past it are dropped.
inline constexpr std::size_t kKeyQueueCapacity = 1024;

enum class TrapState { Disarmed, Armed, Active };

struct Keyboard {
  std::deque<std::string> keys;
  TrapState trap = TrapState::Disarmed;
  bool trapPending = false;
  bool breakRequested = false;
  bool displayClosed = false;
};

// Records one event: a key joins the queue, an F1 press is a key while the
// trap is disarmed and a pending press otherwise, the break and the closing
// of the display are noted.
void takeEvent(Keyboard& keyboard, const InputEvent& event);

// The first waiting key, taken out of the queue; nothing when none waits.
std::optional<std::string> takeKey(Keyboard& keyboard);

// True once for each break request; the keys waiting go with it.
bool takeBreakRequest(Keyboard& keyboard);

void armTrap(Keyboard& keyboard);
// A pending press is forgotten.
void disarmTrap(Keyboard& keyboard);

// When the trap is armed and a press pending: the press is taken, the trap
// becomes active, and the caller runs the handler. False otherwise.
bool beginTrapDelivery(Keyboard& keyboard);
// The handler has finished, by returning or by abandoning the work: armed
// again, so a press made meanwhile is delivered at the next stop point.
void endTrapDelivery(Keyboard& keyboard);

}  // namespace tallywick
