#include "console/terminal/terminal_description.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/pc_keyboard.hpp"
#include "console/pc_keys.hpp"
#include "console/terminal/terminfo_padding.hpp"

// term.h defines a macro for every capability name; none may leak into the
// code below.
#undef lines
#undef columns

namespace tallywick {

namespace {

// A string capability of the loaded description as terminfo holds it, delay
// markers included, or "" when it has none.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// The bytes to send for a capability with parameters. The delays are taken
// out after the expansion, as tputs would see the expanded string.
std::string withParameters(const std::string& pattern, int first, int second = 0) {
  if (pattern.empty()) return {};
  const char* expanded = tiparm(pattern.c_str(), first, second);
  return expanded == nullptr ? std::string{} : withoutPadding(expanded);
}

void addSequence(std::vector<KeySequence>& sequences, const std::string& bytes, KeyEvent event) {
  // Only escape sequences: single bytes (Backspace, Enter) are decoded the
  // same everywhere, and a two-byte entry would swallow Alt combinations.
  if (bytes.size() < 3 || bytes[0] != '\x1b') return;
  sequences.push_back(KeySequence{bytes, std::move(event)});
}

bool termNameStartsWith(std::string_view prefix) {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term).starts_with(prefix);
}

}  // namespace

std::string terminfoString(const char* name) {
  return withoutPadding(capability(name));
}

bool terminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}

TerminalStrings loadTerminalStrings(int fd, TerminalCharset charset) {
  // Without TERM terminfo has no description to look up, and "the type \"\"
  // is not known" would not say what to set.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw std::runtime_error("TERM is not set, so the terminal's type is not known");
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    throw std::runtime_error(std::string("the terminal type \"") + term + "\" is not known here");
  }
  TerminalStrings strings;
  const std::string cursorAddress = capability("cup");
  if (cursorAddress.empty()) throw std::runtime_error("this terminal cannot place the cursor");
  strings.moveTo.resize(kScreenCells);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      strings.moveTo[ScreenImage::cellIndex(row, column)] = withParameters(cursorAddress, row - 1, column - 1);
  }
  const std::string foreground = capability("setaf");
  const std::string background = capability("setab");
  const int colours = tigetnum("colors");
  if (!foreground.empty() && !background.empty() && colours >= 8) {
    strings.colours = colours;
    const int usable = colours >= 16 ? 16 : 8;
    for (int colour = 0; colour < usable; ++colour) {
      strings.setForeground[static_cast<std::size_t>(colour)] = withParameters(foreground, colour);
    }
    for (int colour = 0; colour < 8; ++colour) {
      strings.setBackground[static_cast<std::size_t>(colour)] = withParameters(background, colour);
    }
  }
  for (int glyph = 0; glyph < 256; ++glyph) {
    strings.glyphs[static_cast<std::size_t>(glyph)] = terminalGlyphText(static_cast<std::uint8_t>(glyph), charset);
  }
  const std::pair<const char*, std::string TerminalStrings::*> plainStrings[] = {
      {"sgr0", &TerminalStrings::resetLook},        {"bold", &TerminalStrings::bold},
      {"blink", &TerminalStrings::blink},           {"civis", &TerminalStrings::hideCursor},
      {"cnorm", &TerminalStrings::showCursor},      {"clear", &TerminalStrings::clearAll},
      {"smcup", &TerminalStrings::enterFullScreen}, {"rmcup", &TerminalStrings::leaveFullScreen},
      {"smkx", &TerminalStrings::keypadTransmit},   {"rmkx", &TerminalStrings::keypadLocal},
  };
  for (const auto& [name, member] : plainStrings)
    strings.*member = terminfoString(name);
  if (strings.clearAll.empty()) strings.clearAll = strings.moveTo[0];
  return strings;
}

std::vector<KeySequence> loadTerminalKeySequences() {
  std::vector<KeySequence> sequences;
  const KeyEvent f1{KeyEventKind::F1Press, {}};
  addSequence(sequences, capability("kf1"), f1);
  if (termNameStartsWith("rxvt")) {
    // rxvt numbers its keys its own way (its F13 is Shift+F3): Shift+F1 sends
    // the F11 sequence, and the Ctrl forms end in '^'.
    for (const char* bytes : {"\x1b[23~", "\x1b[11^", "\x1b[23^"})
      addSequence(sequences, bytes, f1);
  } else {
    // ncurses numbers Shift+F1 as F13, Ctrl+F1 as F25, Ctrl+Shift+F1 as F37
    // and Alt+F1 as F49.
    for (const char* name : {"kf13", "kf25", "kf37", "kf49"})
      addSequence(sequences, capability(name), f1);
  }
  // The Linux console sends the F11 or the F13 sequence for Shift+F1.
  if (termNameStartsWith("linux")) {
    addSequence(sequences, "\x1b[23~", f1);
    addSequence(sequences, "\x1b[25~", f1);
  }
  for (int number = 2; number <= 10; ++number) {
    addSequence(sequences, capability(("kf" + std::to_string(number)).c_str()),
                KeyEvent{KeyEventKind::Key, pcKeyText(pcCode(pcFunctionKey(number), PcModifier::Plain))});
  }
  const std::pair<const char*, PcKey> editingKeys[] = {
      {"kcuu1", PcKey::Up},     {"kcud1", PcKey::Down},   {"kcub1", PcKey::Left}, {"kcuf1", PcKey::Right},
      {"khome", PcKey::Home},   {"kend", PcKey::End},     {"kpp", PcKey::PageUp}, {"knp", PcKey::PageDown},
      {"kich1", PcKey::Insert}, {"kdch1", PcKey::Delete},
  };
  for (const auto& [name, key] : editingKeys) {
    addSequence(sequences, capability(name), KeyEvent{KeyEventKind::Key, pcKeyText(pcCode(key, PcModifier::Plain))});
  }
  addSequence(sequences, capability("kent"), KeyEvent{KeyEventKind::Key, std::string(key_text::kEnter)});
  return sequences;
}

}  // namespace tallywick
