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

#include "console/ports.hpp"

namespace tallywick {

// An Esc byte waits this long for the rest of a sequence before it counts as
// the Esc key. Terminals send a whole sequence in one write, so a few tens of
// milliseconds tell a typed Esc from a function key even over a slow link.
inline constexpr Nanos kEscapeWait = std::chrono::milliseconds(25);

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
};

// Decodes every complete key in `bytes` (after what was pending) into `out`.
void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, Nanos now, std::vector<KeyEvent>& out);
// Resolves what is pending once kEscapeWait has passed since it arrived.
void expireKeyBytes(KeyDecoder& decoder, Nanos now, std::vector<KeyEvent>& out);
// When expireKeyBytes next has something to do.
std::optional<Nanos> keyDeadline(const KeyDecoder& decoder);

// The PC key text of an extended key: code 0 followed by its code.
std::string extendedKeyText(int code);
// True for a text a PC keyboard can produce: one character 1 to 255, or 0
// followed by a code 1 to 255.
bool isPcKeyText(std::string_view text);

// PC extended codes of the keys the decoder knows.
namespace pc_key {
inline constexpr int kAltEsc = 1;
inline constexpr int kAltBackspace = 14;
inline constexpr int kShiftTab = 15;
inline constexpr int kAltEnter = 28;
inline constexpr int kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
inline constexpr int kShiftF1 = 84;  // Shift+F1 to F10 are 84 to 93
inline constexpr int kCtrlF1 = 94;   // Ctrl+F1 to F10 are 94 to 103
inline constexpr int kAltF1 = 104;   // Alt+F1 to F10 are 104 to 113
inline constexpr int kF11 = 133;     // F11, F12; Shift 135, 136; Ctrl 137, 138; Alt 139, 140
inline constexpr int kAltTab = 165;
}  // namespace pc_key

}  // namespace tallywick
