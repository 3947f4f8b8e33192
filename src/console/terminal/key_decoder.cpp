#include "console/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "console/cp437.hpp"
#include "console/pc_keyboard.hpp"
#include "console/utf8.hpp"

namespace tallywick {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlC = 0x03;
constexpr char kCtrlZ = 0x1A;
constexpr char kDel = 0x7F;

// Consumed 0 means: the bytes so far may still become a key, wait for more.
struct Step {
  std::size_t consumed = 0;
  std::optional<KeyEvent> event;
};

KeyEvent keyEvent(std::string_view text) {
  return KeyEvent{KeyEventKind::Key, std::string(text)};
}
KeyEvent f1Press() {
  return KeyEvent{KeyEventKind::F1Press, {}};
}

bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}
bool isParameterByte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(char c) {
  return c >= 0x20 && c <= 0x2F;
}

KeyEvent pcKey(PcKey key, PcModifier modifier) {
  return keyEvent(pcKeyText(pcCode(key, modifier)));
}

// The PC gives Alt+letter and Alt+digit the key's scan code as an extended
// code; there is no character to send.
std::optional<KeyEvent> altKey(char c) {
  const std::optional<PcKey> key = pcKeyOfCharacter(c);
  if (!key) return std::nullopt;
  return pcKey(*key, PcModifier::Alt);
}

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl).
PcModifier modifierFrom(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return pcModifierOf((bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0);
}

// F1 is never a key here: whatever the modifiers, it is a press for the trap.
KeyEvent functionKey(int number, PcModifier held) {
  if (number == 1) return f1Press();
  return pcKey(pcFunctionKey(number), held);
}

// A final byte or a parameter number and the key it stands for.
struct KeyByCode {
  int code;
  PcKey key;
};

std::optional<PcKey> lookUp(std::span<const KeyByCode> table, int code) {
  for (const KeyByCode& entry : table) {
    if (entry.code == code) return entry.key;
  }
  return std::nullopt;
}

constexpr KeyByCode kCursorFinals[] = {
    {'A', PcKey::Up},   {'B', PcKey::Down}, {'C', PcKey::Right},
    {'D', PcKey::Left}, {'H', PcKey::Home}, {'F', PcKey::End},
};

std::optional<KeyEvent> cursorKey(char final, PcModifier held) {
  const std::optional<PcKey> key = lookUp(kCursorFinals, final);
  if (!key) return std::nullopt;
  return pcKey(*key, held);
}

std::vector<int> numbersIn(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    }
  }
  return numbers;
}

// F1 to F4 end in P to S in both of the VT100's sequence forms.
std::optional<KeyEvent> vt100FunctionKey(char final, PcModifier held) {
  if (final >= 'P' && final <= 'S') return functionKey(final - 'P' + 1, held);
  return std::nullopt;
}

// "\E[" number "~": the editing keys, vt220 and rxvt numbering both.
constexpr KeyByCode kEditingNumbers[] = {
    {1, PcKey::Home}, {7, PcKey::Home}, {2, PcKey::Insert}, {3, PcKey::Delete},
    {4, PcKey::End},  {8, PcKey::End},  {5, PcKey::PageUp}, {6, PcKey::PageDown},
};

// "\E[" number "~" for the function keys: runs of numbers with gaps where
// the vt220 had keys of its own (16, 22).
struct FunctionKeyRun {
  int firstNumber;
  int count;
  int firstKey;
};
constexpr FunctionKeyRun kFunctionNumbers[] = {{11, 5, 1}, {17, 5, 6}, {23, 2, 11}};

// "\E[" parameters final, as xterm, VTE, tmux, rxvt and the Linux console send.
std::optional<KeyEvent> csiKey(std::string_view parameters, std::string_view intermediates, char final) {
  if (!intermediates.empty()) return std::nullopt;
  // Private parameters ("<", "=", ">", "?") belong to replies and mouse reports.
  if (!parameters.empty() && parameters.front() >= 0x3C) return std::nullopt;
  const std::vector<int> numbers = numbersIn(parameters);
  const PcModifier held = modifierFrom(numbers.size() > 1 ? numbers[1] : 0);
  if (auto key = cursorKey(final, held)) return key;
  if (auto key = vt100FunctionKey(final, held)) return key;
  if (final == 'Z') return pcKey(PcKey::Tab, PcModifier::Shift);
  if (final != '~') return std::nullopt;
  if (auto key = lookUp(kEditingNumbers, numbers[0])) return pcKey(*key, held);
  for (const FunctionKeyRun& run : kFunctionNumbers) {
    if (numbers[0] >= run.firstNumber && numbers[0] < run.firstNumber + run.count) {
      return functionKey(run.firstKey + numbers[0] - run.firstNumber, held);
    }
  }
  return std::nullopt;
}

// "\EO" final: the application-mode keypad and F1 to F4 of VT100 heritage,
// with Konsole's "\EO2P" style modifiers.
std::optional<KeyEvent> ss3Key(std::string_view parameters, char final) {
  const PcModifier held = modifierFrom(numbersIn(parameters)[0]);
  if (auto key = cursorKey(final, held)) return key;
  if (auto key = vt100FunctionKey(final, held)) return key;
  // The keypad's Enter ('M'), Tab ('I') and '=' ('X'), then '*' to '9' as
  // the finals 'j' to 'y'.
  static constexpr std::string_view kKeypadFinals = "MIXjklmnopqrstuvwxy";
  static constexpr std::string_view kKeypadKeys = "\r\t=*+,-./0123456789";
  if (const std::size_t at = kKeypadFinals.find(final); at != std::string_view::npos) {
    return keyEvent(std::string(1, kKeypadKeys[at]));
  }
  return std::nullopt;
}

// Parameters and intermediates up to the final byte, starting at `from`.
// A byte that cannot be part of a sequence ends it as malformed.
struct SequenceScan {
  enum { Incomplete, Complete, Malformed } result = Incomplete;
  std::size_t end = 0;  // one past the final byte, or the malformed byte
  std::string_view parameters;
  std::string_view intermediates;
};

SequenceScan scanSequence(std::string_view bytes, std::size_t from) {
  SequenceScan scan;
  std::size_t at = from;
  while (at < bytes.size() && isParameterByte(bytes[at]))
    ++at;
  scan.parameters = bytes.substr(from, at - from);
  const std::size_t intermediatesFrom = at;
  while (at < bytes.size() && isIntermediateByte(bytes[at]))
    ++at;
  scan.intermediates = bytes.substr(intermediatesFrom, at - intermediatesFrom);
  scan.end = at;
  if (at == bytes.size()) return scan;
  if (isFinalByte(bytes[at])) {
    scan.result = SequenceScan::Complete;
    scan.end = at + 1;
  } else {
    scan.result = SequenceScan::Malformed;
  }
  return scan;
}

Step plainByte(char c) {
  switch (c) {
    case kCtrlC:
      return Step{1, KeyEvent{KeyEventKind::Break, {}}};
    case kCtrlZ:
      return Step{1, KeyEvent{KeyEventKind::Suspend, {}}};
    case '\0':
      return Step{1, std::nullopt};  // Ctrl+Space has no PC key text
    case kDel:
      return Step{1, keyEvent(key_text::kBackspace)};
    default:
      return Step{1, keyEvent(std::string(1, c))};
  }
}

// A character typed in a UTF-8 terminal is a key when code page 437 has it.
Step utf8Character(std::string_view bytes, bool expired) {
  const Utf8Character read = decodeUtf8(bytes);
  switch (read.status) {
    case Utf8Character::Status::Incomplete:
      return Step{expired ? read.length : 0, std::nullopt};
    case Utf8Character::Status::Invalid:
      return Step{read.length, std::nullopt};
    case Utf8Character::Status::Complete:
      break;
  }
  const std::optional<std::uint8_t> code = typedCp437(read.character);
  if (!code) return Step{read.length, std::nullopt};
  return Step{read.length, keyEvent(characterKeyText(*code))};
}

Step knownSequence(const std::vector<KeySequence>& known, std::string_view bytes, bool expired, bool& mayGrow) {
  const KeySequence* best = nullptr;
  mayGrow = false;
  for (const KeySequence& sequence : known) {
    if (bytes.starts_with(sequence.bytes)) {
      if (best == nullptr || sequence.bytes.size() > best->bytes.size()) best = &sequence;
    } else if (!expired && std::string_view(sequence.bytes).starts_with(bytes)) {
      mayGrow = true;
    }
  }
  if (best == nullptr) return Step{};
  return Step{best->bytes.size(), best->event};
}

Step decodeStep(const KeyDecoder& decoder, std::string_view bytes, bool expired);

// Alt with a key that types a control character.
constexpr KeyByCode kAltControlKeys[] = {
    {kDel, PcKey::Backspace},
    {'\b', PcKey::Backspace},
    {'\r', PcKey::Enter},
    {'\t', PcKey::Tab},
};

// Esc and what follows it: a sequence, an Alt combination or the Esc key.
Step escapeStep(const KeyDecoder& decoder, std::string_view bytes, bool expired) {
  // A third Esc means the first cannot begin an Alt sequence: it was the Esc
  // key. Deciding this first keeps a run of Esc bytes cheap and from piling up.
  if (bytes.size() >= 3 && bytes[1] == kEsc && bytes[2] == kEsc) return Step{1, keyEvent(key_text::kEsc)};
  bool mayGrow = false;
  if (Step known = knownSequence(decoder.knownSequences, bytes, expired, mayGrow); known.consumed > 0) return known;
  if (mayGrow) return Step{};
  if (bytes.size() == 1) return expired ? Step{1, keyEvent(key_text::kEsc)} : Step{};

  const char second = bytes[1];
  if (second == '[' || second == 'O') {
    // The Linux console's F1 to F5: "\E[[A" to "\E[[E".
    if (second == '[' && bytes.size() >= 3 && bytes[2] == '[') {
      if (bytes.size() == 3) return expired ? Step{3, std::nullopt} : Step{};
      if (bytes[3] >= 'A' && bytes[3] <= 'E') return Step{4, functionKey(bytes[3] - 'A' + 1, PcModifier::Plain)};
      // Another final byte ends an unknown key of the same form; anything else
      // (Ctrl+C, the Esc of the next key) stands for itself.
      return Step{isFinalByte(bytes[3]) ? 4u : 3u, std::nullopt};
    }
    const SequenceScan scan = scanSequence(bytes, 2);
    switch (scan.result) {
      case SequenceScan::Incomplete:
        if (!expired) return Step{};
        // "\E[" or "\EO" alone was Alt with that key: never a stray Esc.
        if (bytes.size() == 2) return Step{2, second == 'O' ? altKey('o') : std::nullopt};
        return Step{bytes.size(), std::nullopt};
      case SequenceScan::Malformed:
        return Step{std::max<std::size_t>(scan.end, 2), std::nullopt};
      case SequenceScan::Complete: {
        const char final = bytes[scan.end - 1];
        if (second == '[') return Step{scan.end, csiKey(scan.parameters, scan.intermediates, final)};
        return Step{scan.end, scan.intermediates.empty() ? ss3Key(scan.parameters, final) : std::nullopt};
      }
    }
  }
  if (second == kEsc) {
    // Esc before a sequence is how many terminals send Alt with that key.
    Step rest = decodeStep(decoder, bytes.substr(1), expired);
    if (rest.consumed == 0) return rest;
    if (rest.event && rest.event->text == key_text::kEsc) rest.event = pcKey(PcKey::Escape, PcModifier::Alt);
    return Step{rest.consumed + 1, rest.event};
  }
  if (auto key = lookUp(kAltControlKeys, second)) return Step{2, pcKey(*key, PcModifier::Alt)};
  if (second >= 0x20 && second < kDel) return Step{2, altKey(second)};
  // A control byte or a non-ASCII character after Esc stands for itself; the
  // Esc is dropped so that Ctrl+C still breaks.
  return Step{1, std::nullopt};
}

Step decodeStep(const KeyDecoder& decoder, std::string_view bytes, bool expired) {
  if (bytes[0] == kEsc) return escapeStep(decoder, bytes, expired);
  if (static_cast<unsigned char>(bytes[0]) >= 0x80) return utf8Character(bytes, expired);
  return plainByte(bytes[0]);
}

// A line feed that follows a carriage return at once is the rest of the same
// Enter (a pasted line end, a terminal that sends both); alone it is Ctrl+J.
bool endsTheSameEnter(const KeyDecoder& decoder, char c, Nanos now) {
  return c == '\n' && decoder.returnAt && now - *decoder.returnAt <= kEscapeWait;
}

void decodePending(KeyDecoder& decoder, Nanos now, bool expired, std::vector<KeyEvent>& out) {
  std::size_t at = 0;
  while (at < decoder.pending.size()) {
    const char first = decoder.pending[at];
    if (endsTheSameEnter(decoder, first, now)) {
      decoder.returnAt.reset();
      ++at;
      continue;
    }
    const Step step = decodeStep(decoder, std::string_view(decoder.pending).substr(at), expired);
    if (step.consumed == 0) break;
    if (step.event) out.push_back(*step.event);
    decoder.returnAt = (first == '\r') ? std::optional<Nanos>(now) : std::nullopt;
    at += step.consumed;
  }
  if (at > 0) {
    decoder.pending.erase(0, at);
    decoder.pendingSince = now;
  }
}

}  // namespace

void feedKeyBytes(KeyDecoder& decoder, std::string_view bytes, Nanos now, std::vector<KeyEvent>& out) {
  if (bytes.empty()) return;
  if (decoder.pending.empty()) decoder.pendingSince = now;
  decoder.pending.append(bytes);
  decodePending(decoder, now, false, out);
  // Past the bound no key sequence is in the making: what waits is noise, and
  // is resolved now rather than kept.
  if (decoder.pending.size() > kMostPendingKeyBytes) decodePending(decoder, now, true, out);
}

void expireKeyBytes(KeyDecoder& decoder, Nanos now, std::vector<KeyEvent>& out) {
  if (decoder.pending.empty() || now - decoder.pendingSince < kEscapeWait) return;
  decodePending(decoder, now, true, out);
}

std::optional<Nanos> keyDeadline(const KeyDecoder& decoder) {
  if (decoder.pending.empty()) return std::nullopt;
  return decoder.pendingSince + kEscapeWait;
}

}  // namespace tallywick
