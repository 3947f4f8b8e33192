/*
 * Feeds raw terminal bytes to a `KeyDecoder` and checks the key events that come out, with time
 * passed in as plain numbers so nothing sleeps. `feedKeyBytes` appends events and may keep an
 * unfinished sequence in `pending`; `expireKeyBytes` settles what is kept once `keyDeadline` is
 * reached. Most tests are tables run through `decodeBurst`, which does both steps on its own copy
 * of a decoder. The timing tests drive one decoder by hand, giving it times that do not decrease,
 * and the last test does so with random bytes.
 */
#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace tallywick {

// Failures name the key instead of dumping its bytes.
void PrintTo(const KeyEvent& event, std::ostream* out) {
  switch (event.kind) {
    case KeyEventKind::F1Press:
      *out << "F1 press";
      return;
    case KeyEventKind::Break:
      *out << "break";
      return;
    case KeyEventKind::Suspend:
      *out << "suspend";
      return;
    // Only a key carries text worth printing, so this case leaves the switch for the byte loop
    // below while the others return.
    case KeyEventKind::Key:
      break;
  }
  *out << "key";
  // An extended key's text starts with a zero byte, so the bytes are written as numbers. The cast
  // keeps a byte such as 0x82 at 130 where plain `char` is signed and would give a negative
  // number.
  for (const char c : event.text)
    *out << ' ' << static_cast<int>(static_cast<unsigned char>(c));
}

namespace {

using namespace std::chrono_literals;

KeyEvent key(std::string_view text) {
  return KeyEvent{KeyEventKind::Key, std::string(text)};
}
KeyEvent character(int code) {
  return key(characterKeyText(code));
}
// A key without a character: its text is a zero byte and then the code, the second form that
// `isPcKeyText` accepts.
KeyEvent extended(int code) {
  return key(extendedKeyText(code));
}
// The kinds other than Key have empty text; RandomInputStaysValid holds the decoder to the same
// rule.
const KeyEvent kF1{KeyEventKind::F1Press, {}};
const KeyEvent kBreak{KeyEventKind::Break, {}};
const KeyEvent kSuspend{KeyEventKind::Suspend, {}};

// Everything one burst of bytes gives, including what the Esc wait resolves.
std::vector<KeyEvent> decodeBurst(std::string_view bytes, KeyDecoder decoder = {}) {
  std::vector<KeyEvent> events;
  // The decoder was passed by value, so a test can hand over one with `knownSequences` set and use
  // it again unchanged.
  feedKeyBytes(decoder, bytes, 0ms, events);
  // The wait counts from the feed at 0ms and ends at `kEscapeWait` itself, so this one call
  // settles a lone Esc or an unfinished sequence.
  expireKeyBytes(decoder, kEscapeWait, events);
  EXPECT_TRUE(decoder.pending.empty());
  return events;
}

struct BurstCase {
  const char* name;
  // A `std::string` rather than a C string, because the Ctrl+Space case is a single zero byte.
  std::string bytes;
  // Empty when the bytes must be swallowed without giving a key.
  std::vector<KeyEvent> events;
};

// Characters arrive as UTF-8 and leave as one byte of code page 437: C3 A9 becomes 0x82, and E2 95
// 94 becomes 0xC9. The euro sign has no place in that page and gives nothing. A stray continuation
// byte is dropped alone, so the z behind it still arrives.
TEST(KeyDecoder, BytesBecomePcKeyTexts) {
  const std::vector<BurstCase> cases = {
      {"digits", "42", {key("4"), key("2")}},
      {"Enter as CR", "\r", {key(key_text::kEnter)}},
      {"Backspace as DEL", "\x7f", {key(key_text::kBackspace)}},
      {"Backspace as Ctrl+H", "\b", {key(key_text::kBackspace)}},
      {"Tab", "\t", {character(pc_key::kTab)}},
      {"Ctrl+A and Ctrl+Y", "\x01\x19", {key("\x01"), key("\x19")}},
      {"Ctrl+C is a break", "\x03", {kBreak}},
      {"Ctrl+Z suspends", "\x1a", {kSuspend}},
      {"Ctrl+Space has no key", std::string(1, '\0'), {}},
      {"Esc alone", "\x1b", {key(key_text::kEsc)}},
      {"e acute", "\xc3\xa9", {key("\x82")}},
      {"box corner", "\xe2\x95\x94", {key("\xc9")}},
      {"a character code page 437 lacks", "\xe2\x82\xac", {}},
      {"a stray continuation byte", "\x80z", {key("z")}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

// F1 is an event kind of its own and carries no modifiers, so each form must give exactly one
// `kF1`. In the xterm forms the number after the semicolon is one plus Shift 1, Alt 2 and Ctrl 4,
// so 8 means all three. The doubled Esc of the last case must not leave an Esc key in front.
TEST(KeyDecoder, EveryF1FormIsAPress) {
  const std::vector<BurstCase> cases = {
      {"SS3", "\x1bOP", {kF1}},
      {"Shift xterm", "\x1b[1;2P", {kF1}},
      {"Alt xterm", "\x1b[1;3P", {kF1}},
      {"Ctrl xterm", "\x1b[1;5P", {kF1}},
      {"Ctrl+Shift+Alt xterm", "\x1b[1;8P", {kF1}},
      {"Konsole Shift", "\x1bO2P", {kF1}},
      {"Konsole Alt", "\x1bO3P", {kF1}},
      {"vt220", "\x1b[11~", {kF1}},
      {"vt220 with Ctrl", "\x1b[11;5~", {kF1}},
      {"Linux console", "\x1b[[A", {kF1}},
      {"Esc-prefixed Alt", "\x1b\x1bOP", {kF1}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

// Modified function keys count up from a base for each modifier: Shift+F2 is 84 + 1 = 85, Ctrl+F3
// is 94 + 2 = 96, Alt+F10 is 104 + 9 = 113. F11 and F12 lie outside these runs, from 133 on. With
// Ctrl and Alt together Alt wins, so Ctrl+Alt+F2 is 104 + 1 = 105. Shift+Left has no code of its
// own and stays Left.
TEST(KeyDecoder, FunctionAndEditingKeys) {
  // The numbers 16 and 22 are gaps in the vt220 numbering; the 7 behind them shows that the
  // sequence is swallowed up to its tilde and no further. Most keypad letters are the character
  // plus 0x40, as y (0x79) is for 9 (0x39), but X for the equals sign breaks that pattern and
  // needs its own entry.
  const std::vector<BurstCase> cases = {
      {"F2 SS3", "\x1bOQ", {extended(pc_key::kF1 + 1)}},
      {"F4 SS3", "\x1bOS", {extended(pc_key::kF1 + 3)}},
      {"F5", "\x1b[15~", {extended(pc_key::kF1 + 4)}},
      {"F6", "\x1b[17~", {extended(pc_key::kF1 + 5)}},
      {"F10", "\x1b[21~", {extended(pc_key::kF1 + 9)}},
      {"F11", "\x1b[23~", {extended(133)}},
      {"F12", "\x1b[24~", {extended(134)}},
      {"Shift+F11", "\x1b[23;2~", {extended(135)}},
      {"Ctrl+F12", "\x1b[24;5~", {extended(138)}},
      {"Alt+F11", "\x1b[23;3~", {extended(139)}},
      {"no key 16", "\x1b[16~7", {key("7")}},
      {"no key 22", "\x1b[22~7", {key("7")}},
      {"Linux F5", "\x1b[[E", {extended(pc_key::kF1 + 4)}},
      {"Shift+F2", "\x1b[1;2Q", {extended(85)}},
      {"Ctrl+F3", "\x1b[1;5R", {extended(96)}},
      {"Alt+F10", "\x1b[21;3~", {extended(113)}},
      {"Up", "\x1b[A", {extended(pc_key::kUp)}},
      {"Down keypad mode", "\x1bOB", {extended(pc_key::kDown)}},
      {"Ctrl+Left", "\x1b[1;5D", {extended(115)}},
      {"Ctrl+Home", "\x1b[1;5H", {extended(119)}},
      {"Alt+Up", "\x1b[1;3A", {extended(152)}},
      {"Ctrl+Delete", "\x1b[3;5~", {extended(147)}},
      {"Shift+Left is Left", "\x1b[1;2D", {extended(pc_key::kLeft)}},
      {"Ctrl+Alt+F2 is Alt+F2", "\x1b[1;7Q", {extended(105)}},
      {"Right", "\x1b[C", {extended(pc_key::kRight)}},
      {"Home", "\x1b[H", {extended(pc_key::kHome)}},
      {"Home vt220", "\x1b[1~", {extended(pc_key::kHome)}},
      {"Home rxvt", "\x1b[7~", {extended(pc_key::kHome)}},
      {"End", "\x1b[F", {extended(pc_key::kEnd)}},
      {"End vt220", "\x1b[4~", {extended(pc_key::kEnd)}},
      {"End rxvt", "\x1b[8~", {extended(pc_key::kEnd)}},
      {"Page Up", "\x1b[5~", {extended(pc_key::kPageUp)}},
      {"Page Down", "\x1b[6~", {extended(pc_key::kPageDown)}},
      {"Insert", "\x1b[2~", {extended(pc_key::kInsert)}},
      {"Delete", "\x1b[3~", {extended(pc_key::kDelete)}},
      {"Shift+Tab", "\x1b[Z", {extended(15)}},
      {"keypad Enter", "\x1bOM", {key(key_text::kEnter)}},
      {"keypad Tab", "\x1bOI", {character(pc_key::kTab)}},
      {"keypad =", "\x1bOX", {key("=")}},
      {"keypad *", "\x1bOj", {key("*")}},
      {"keypad 9", "\x1bOy", {key("9")}},
      {"keypad 7", "\x1bOw", {key("7")}},
      {"keypad minus", "\x1bOm", {key("-")}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

// An Esc directly before a key means Alt, and whatever is not understood vanishes whole instead of
// leaking an Esc or its tail as keys. A control byte or a new Esc inside a sequence drops the
// unfinished part and is then decoded itself, so Ctrl+C breaks even after half a sequence. Of
// three Esc the first is a key and the other two are Alt+Esc.
TEST(KeyDecoder, AltAndUnknownLeaveNoEsc) {
  // The literals for Alt+1 and Alt+0 are in two pieces because a hex escape takes every hex digit
  // that follows: written together, the digit would become part of the escape.
  const std::vector<BurstCase> cases = {
      {"Alt+x", "\x1bx", {extended(45)}},
      {"Alt+Q", "\x1bQ", {extended(16)}},
      {"Alt+1",
       "\x1b"
       "1",
       {extended(120)}},
      {"Alt+0",
       "\x1b"
       "0",
       {extended(129)}},
      {"Alt+=", "\x1b=", {extended(131)}},
      {"Alt+comma has no PC key", "\x1b,", {}},
      {"Alt+[ alone", "\x1b[", {}},
      {"Alt+O alone", "\x1bO", {extended(24)}},
      {"Alt+Backspace", "\x1b\x7f", {extended(14)}},
      {"Alt+Ctrl+H", "\x1b\b", {extended(14)}},
      {"Alt+Enter", "\x1b\r", {extended(28)}},
      {"Alt+Tab", "\x1b\t", {extended(165)}},
      {"Alt+Esc", "\x1b\x1b", {extended(1)}},
      {"three Esc", "\x1b\x1b\x1b", {key(key_text::kEsc), extended(1)}},
      {"Esc then Ctrl+C still breaks", "\x1b\x03", {kBreak}},
      {"unknown CSI", "\x1b[99;9X7", {key("7")}},
      {"private reply", "\x1b[?1;2c7", {key("7")}},
      {"mouse report", "\x1b[<0;10;5M7", {key("7")}},
      {"intermediate byte", "\x1b[1 q7", {key("7")}},
      {"unknown SS3", "\x1bO~7", {key("7")}},
      {"Linux console unknown", "\x1b[[Z7", {key("7")}},
      {"Linux console prefix then Ctrl+C", "\x1b[[\x03", {kBreak}},
      {"Linux console prefix then F1", "\x1b[[\x1bOP", {kF1}},
      {"broken by a control byte", "\x1b[1;\r", {key(key_text::kEnter)}},
      {"cut short by Esc", "\x1b[1\x1bOP", {kF1}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

// A pasted line end (CR LF) is one Enter; a line feed of its own is Ctrl+J,
// the control code 10, which the drill ignores as it ignores other controls.
TEST(KeyDecoder, LineFeedAfterCrIsSameEnter) {
  const KeyEvent enter = key(key_text::kEnter);
  const KeyEvent lineFeed = character(10);
  // One CR takes at most one line feed with it, and only when that comes directly behind: a second
  // line feed, or one after another key, is Ctrl+J. The keypad Enter and Alt+Enter do not take a
  // line feed at all.
  const std::vector<BurstCase> cases = {
      {"line feed alone", "\n", {lineFeed}},
      {"pasted answer", "7\r\n", {key("7"), enter}},
      {"two line ends", "\r\n\r\n", {enter, enter}},
      {"one line feed too many", "\r\n\n", {enter, lineFeed}},
      {"two returns", "\r\r\n", {enter, enter}},
      {"line feed first", "\n\r", {lineFeed, enter}},
      {"a key between", "\rx\n", {enter, key("x"), lineFeed}},
      {"keypad Enter", "\x1bOM\n", {enter, lineFeed}},
      {"Alt+Enter", "\x1b\r\n", {extended(28), lineFeed}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;

  // The two halves in two reads: the same Enter while they come together.
  struct Split {
    // When the line feed is read, counted from the CR at 0ms.
    Nanos lineFeedAt;
    std::vector<KeyEvent> events;
  };
  // The limit belongs to the pair: at exactly `kEscapeWait` the line feed is still part of the
  // Enter, 1ms later it is a key.
  for (const Split& split :
       {Split{5ms, {enter}}, Split{kEscapeWait, {enter}}, Split{kEscapeWait + 1ms, {enter, lineFeed}}}) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    feedKeyBytes(decoder, "\r", 0ms, events);
    feedKeyBytes(decoder, "\n", split.lineFeedAt, events);
    EXPECT_EQ(events, split.events) << split.lineFeedAt.count() << " ns";
  }
}

TEST(KeyDecoder, EscWaitsOnlyForTheEscapeDelay) {
  // Long enough for a sequence's bytes to follow, short enough to feel at once.
  EXPECT_GE(kEscapeWait, 10ms);
  EXPECT_LE(kEscapeWait, 50ms);
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  // Starting at 100ms rather than 0 shows that the deadline runs from the arrival of the byte.
  feedKeyBytes(decoder, "\x1b", 100ms, events);
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(keyDeadline(decoder), 100ms + kEscapeWait);
  // One nanosecond early nothing may happen; at the deadline itself the Esc is given. A caller
  // that sleeps until `keyDeadline` therefore needs no extra margin.
  expireKeyBytes(decoder, 100ms + kEscapeWait - 1ns, events);
  EXPECT_TRUE(events.empty());
  expireKeyBytes(decoder, 100ms + kEscapeWait, events);
  EXPECT_EQ(events, std::vector<KeyEvent>{key(key_text::kEsc)});
  EXPECT_FALSE(keyDeadline(decoder).has_value());
}

TEST(KeyDecoder, SplitSequenceIsOneKey) {
  const std::string sequence = "\x1b[1;2P";
  // Every cut of the six bytes is tried, from 1 to 5, so each possible first part must wait
  // silently, including the bare Esc.
  for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    feedKeyBytes(decoder, sequence.substr(0, cut), 0ms, events);
    EXPECT_TRUE(events.empty()) << cut;
    // 5ms lies inside the wait, which EscWaitsOnlyForTheEscapeDelay keeps at 10ms or more.
    feedKeyBytes(decoder, sequence.substr(cut), 5ms, events);
    EXPECT_EQ(events, std::vector<KeyEvent>{kF1}) << cut;
    EXPECT_TRUE(decoder.pending.empty());
  }
}

TEST(KeyDecoder, KeySoonAfterEscIsAlt) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  feedKeyBytes(decoder, "\x1b", 0ms, events);
  feedKeyBytes(decoder, "5", 10ms, events);
  // Alt+1 is 120, so Alt+5 is 120 + 4 = 124.
  EXPECT_EQ(events, std::vector<KeyEvent>{extended(124)});
  events.clear();
  feedKeyBytes(decoder, "\x1b", 20ms, events);
  // Ending the wait first makes the Esc a key of its own, so the 5 that follows is a plain digit
  // and not Alt+5.
  expireKeyBytes(decoder, 20ms + kEscapeWait, events);
  feedKeyBytes(decoder, "5", 50ms, events);
  EXPECT_EQ(events, (std::vector<KeyEvent>{key(key_text::kEsc), key("5")}));
}

TEST(KeyDecoder, DescriptionSequencesFirst) {
  KeyDecoder decoder;
  // The first entry contradicts the built-in meaning of its bytes, F11 or 133, and must win over
  // it. The last is a sequence that has to be recognised from this list.
  decoder.knownSequences = {{"\x1b[23~", kF1}, {"\x1b[1;2P", kF1}, {"\x1b[25;1;1~", extended(99)}};
  EXPECT_EQ(decodeBurst("\x1b[23~", decoder), std::vector<KeyEvent>{kF1});
  // A sequence that is not listed still gets its built-in meaning.
  EXPECT_EQ(decodeBurst("\x1b[24~", decoder), std::vector<KeyEvent>{extended(134)});
  // A prefix of a known sequence waits for the rest rather than decoding early.
  std::vector<KeyEvent> events;
  feedKeyBytes(decoder, "\x1b[25;1", 0ms, events);
  EXPECT_TRUE(events.empty());
  feedKeyBytes(decoder, ";1~", 1ms, events);
  EXPECT_EQ(events, std::vector<KeyEvent>{extended(99)});
}

TEST(PcKeyText, OneCharacterOrZeroAndACode) {
  EXPECT_TRUE(isPcKeyText("a"));
  EXPECT_TRUE(isPcKeyText(extendedKeyText(pc_key::kF1)));
  EXPECT_FALSE(isPcKeyText(""));
  EXPECT_FALSE(isPcKeyText(std::string(1, '\0')));
  EXPECT_FALSE(isPcKeyText("ab"));
  // The explicit length is needed, since a string built from the literal alone would end at the
  // first zero and be empty.
  EXPECT_FALSE(isPcKeyText(std::string("\0\0", 2)));
}

// Arbitrary bytes in arbitrary pieces at arbitrary pauses: every key is a
// valid text, the bytes kept waiting stay within one sequence, and the wait
// always ends.
TEST(KeyDecoder, RandomInputStaysValid) {
  // The seed is fixed and the C++ standard defines the output of `mt19937` exactly, so a failing
  // run can be repeated.
  std::mt19937 random(20240611);
  // Bytes weighted towards the ones that start and shape sequences.
  const std::string interesting = "\x1b\x1b\x1b[O;~0123456789PQRSABCDHF\x7f\r\n\x03\x1a\xc3\xa9\xe2\x95";
  for (int run = 0; run < 2000; ++run) {
    KeyDecoder decoder;
    // Odd runs have known sequences as well, so waiting for the rest of one is tried with broken
    // input too.
    if (run % 2 == 1) decoder.knownSequences = {{"\x1bOP", kF1}, {"\x1b[25~", kF1}, {"\x1b[[A", kF1}};
    Nanos now{0};
    std::vector<KeyEvent> events;
    const int pieces = 1 + static_cast<int>(random() % 12);
    for (int piece = 0; piece < pieces; ++piece) {
      std::string bytes;
      const int length = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < length; ++i) {
        // About a third of the bytes can be any value; the rest come from the list, where Esc
        // stands three times so that it is picked more often.
        bytes += (random() % 3 == 0) ? static_cast<char>(random() % 256) : interesting[random() % interesting.size()];
      }
      now += std::chrono::milliseconds(random() % 40);
      // A wait that ended during the pause is settled before the new bytes go in, the same order
      // as in KeySoonAfterEscIsAlt.
      expireKeyBytes(decoder, now, events);
      feedKeyBytes(decoder, bytes, now, events);
      ASSERT_LE(decoder.pending.size(), kMostPendingKeyBytes);
      // A deadline exists exactly while bytes are waiting. Without one a caller would not know
      // when to settle them; one with nothing waiting would wake it for nothing.
      ASSERT_EQ(keyDeadline(decoder).has_value(), !decoder.pending.empty());
    }
    expireKeyBytes(decoder, now + kEscapeWait, events);
    ASSERT_TRUE(decoder.pending.empty());
    for (const KeyEvent& event : events) {
      if (event.kind == KeyEventKind::Key) {
        ASSERT_TRUE(isPcKeyText(event.text));
      } else {
        ASSERT_TRUE(event.text.empty());
      }
    }
  }
}

}  // namespace
}  // namespace tallywick
