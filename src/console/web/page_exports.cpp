// What the page's script calls in the module. The page calls it from its key
// handler and its keypad, also while the drill sleeps in a wait, so it only
// translates: the page queues the result and the drill takes it at its next
// poll.
#include <emscripten.h>

#include "console/web/page_bridge.hpp"
#include "console/web/page_keys.hpp"

// The key press the page holds out as `press` (see pageKeyDownOf): the
// KeyboardEvent's code and key and the names of the keys held, or the same
// names of a keypad button. Its fields are fetched from here, so the page
// needs nothing of the module's memory. Returns the drill's input event as
// one number, for the page to hand back unread, or -1 when the press stays
// the browser's.
extern "C" EMSCRIPTEN_KEEPALIVE int tallywick_page_key(int repeat) {
  using namespace tallywick;
  const std::optional<InputEvent> event = pageKeyEvent(
      pageKeyDownOf(page::pressField("code"), page::pressField("key"), page::pressField("modifiers"), repeat != 0));
  return event ? packInput(*event) : -1;
}
