/*
 * Keeps the rules of the key queue, the F1 trap and the break request on a plain Keyboard value.
 * Events enter through takeEvent and wait as queued keys or flags until the other functions take
 * them. A trap delivery is a pair: beginTrapDelivery, the handler, then endTrapDelivery.
 */
#include "console/keyboard.hpp"

#include <utility>

#include "console/pc_keys.hpp"

namespace tallywick {

namespace {

void queueKey(Keyboard& keyboard, std::string key) {
  if (keyboard.keys.size() < kKeyQueueCapacity) keyboard.keys.push_back(std::move(key));
}

}  // namespace

void takeEvent(Keyboard& keyboard, const InputEvent& event) {
  switch (event.kind) {
    case InputKind::Key:
      if (!event.text.empty()) queueKey(keyboard, event.text);
      break;
    case InputKind::F1Press:
      if (keyboard.trap == TrapState::Disarmed) {
        queueKey(keyboard, std::string(key_text::kF1));
      } else {
        // A flag, not a count: several presses before the next delivery run the handler once.
        keyboard.trapPending = true;
      }
      break;
    case InputKind::Break:
      keyboard.breakRequested = true;
      break;
    case InputKind::Closed:
      keyboard.displayClosed = true;
      break;
  }
}

std::optional<std::string> takeKey(Keyboard& keyboard) {
  if (keyboard.keys.empty()) return std::nullopt;
  std::string key = std::move(keyboard.keys.front());
  keyboard.keys.pop_front();
  return key;
}

bool takeBreakRequest(Keyboard& keyboard) {
  if (!keyboard.breakRequested) return false;
  keyboard.breakRequested = false;
  keyboard.keys.clear();
  return true;
}

void armTrap(Keyboard& keyboard) {
  keyboard.trap = TrapState::Armed;
}

void disarmTrap(Keyboard& keyboard) {
  keyboard.trap = TrapState::Disarmed;
  keyboard.trapPending = false;
}

bool beginTrapDelivery(Keyboard& keyboard) {
  // An Active trap refuses too, so the handler is never entered a second time while it runs.
  if (keyboard.trap != TrapState::Armed || !keyboard.trapPending) return false;
  keyboard.trapPending = false;
  keyboard.trap = TrapState::Active;
  return true;
}

void endTrapDelivery(Keyboard& keyboard) {
  // A handler that disarmed the trap itself finds it still disarmed afterwards.
  if (keyboard.trap == TrapState::Active) keyboard.trap = TrapState::Armed;
}

}  // namespace tallywick
