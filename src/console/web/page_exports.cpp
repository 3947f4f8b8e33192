// What the page's script calls in the module. The page calls it from its key
// handler, also while the drill sleeps in a wait, so it only translates: the
// page queues the result and the drill takes it at its next poll.
#include <emscripten.h>

#include "console/web/page_keys.hpp"

// A key press of the page: `usage` where the key is (USB HID usage),
// `typed` the character it types or 0, `modifiers` the key_modifier bits.
// Returns the packed input event for the drill, or -1 when the press stays
// the browser's.
extern "C" EMSCRIPTEN_KEEPALIVE int tallywick_page_key(int usage, int typed, int modifiers, int repeat) {
  using namespace tallywick;
  const std::optional<InputEvent> event =
      pageKeyEvent(PageKeyDown{static_cast<KeyPosition>(usage), static_cast<char32_t>(typed),
                               static_cast<std::uint16_t>(modifiers), repeat != 0});
  return event ? packInput(*event) : -1;
}
