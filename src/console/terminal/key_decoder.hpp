// Bytes from the terminal become PC key texts. The decoder is pure: it is fed
// bytes with the moment they arrived and is told when time has passed, so a
// lone Esc, an Alt combination and a split escape sequence can all be told
// apart in tests without a terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.hpp"
#include "console/ports.hpp"

namespace tallywick {

// An Esc byte waits this long for the rest of a sequence before it counts as
// the Esc key. Terminals send a whole sequence in one write, so a few tens of
// milliseconds tell a typed Esc from a function key even over a slow link.
inline constexpr Nanos kEscapeWait = std::chrono::milliseconds(25);

// The most bytes the decoder keeps waiting for the rest of a key: more than
// any key sequence a terminal sends (xterm's longest with modifiers are under
// ten), so a run past it is noise and is resolved at once.
inline constexpr std::size_t kMostPendingKeyBytes = 32;

enum class KeyEventKind : std::uint8_t {
  Key,      // `text` is the PC key text
  F1Press,  // F1 with any modifier
  Break,    // Ctrl+C
  Suspend,  // Ctrl+Z: raw mode delivers it as a byte, so the front end stops itself
};

struct KeyEvent {
  KeyEventKind kind = KeyEventKind::Key;
  std::string text;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A sequence this terminal type sends for a key, taken from its description;
// looked for before the generic forms so that an odd terminal still works.
struct KeySequence {
  std::string bytes;
  KeyEvent event;
};

struct KeyDecoder {
  std::vector<KeySequence> knownSequences;
  std::string pending;  // the start of a sequence that may still go on
  Nanos pendingSince{0};
  std::optional<Nanos> returnAt;  // when the last byte decoded was a carriage return
};

// Decodes every complete key in `bytes` (after what was pending) into `out`.
void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, Nanos now, std::vector<KeyEvent>& out);
// Resolves what is pending once kEscapeWait has passed since it arrived.
void expireKeyBytes(KeyDecoder& decoder, Nanos now, std::vector<KeyEvent>& out);
// When expireKeyBytes next has something to do.
std::optional<Nanos> keyDeadline(const KeyDecoder& decoder);

}  // namespace tallywick
