/*
 * Checks how a terminal's bytes become PC key events. The tables send each burst through
 * decodeBurst, which feeds it at time zero and then lets the Esc wait run out; the later tests
 * call feedKeyBytes, expireKeyBytes and keyDeadline themselves. Times are plain arguments, so
 * nothing sleeps and a deadline can be tested to the nanosecond. Undecided bytes stay in the
 * decoder's pending text between calls, and events are appended to the caller's list, so a test
 * that goes on after a check either clears the list or counts the earlier events too.
 */
#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tallywick {
namespace {

using namespace std::chrono_literals;

// The text is in the PC's own character set, not UTF-8.
KeyEvent key(std::string text) {
  return KeyEvent{KeyEventKind::Key, std::move(text)};
}
// A key without a character: its text is a zero byte followed by the code.
KeyEvent extended(int code) {
  return key(extendedKeyText(code));
}
const KeyEvent kF1{KeyEventKind::F1Press, {}};
const KeyEvent kBreak{KeyEventKind::Break, {}};
const KeyEvent kSuspend{KeyEventKind::Suspend, {}};

// Everything one burst of bytes gives, including what the Esc wait resolves.
std::vector<KeyEvent> decodeBurst(std::string_view bytes, KeyDecoder decoder = {}) {
  // The decoder comes in by value, so a test can pass one with known sequences and find its own
  // copy unchanged afterwards.
  std::vector<KeyEvent> events;
  feedKeyBytes(decoder, bytes, 0ms, events);
  // The bytes came at time zero, so this is the exact moment their wait ends: a lone Esc or an
  // unfinished sequence must resolve now.
  expireKeyBytes(decoder, kEscapeWait, events);
  EXPECT_TRUE(decoder.pending.empty());
  return events;
}

// The bytes are a std::string because one case is a single zero byte, which a plain literal would
// lose as its terminator.
struct BurstCase {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> events;
};

// Characters go from UTF-8 to code page 437: C3 A9, e acute, becomes 82, and E2 95 94 becomes C9.
// What has no key there, such as the euro sign, gives no event at all instead of a substitute.
TEST(KeyDecoder, BytesBecomePcKeyTexts) {
  const std::vector<BurstCase> cases = {
      {"digits", "42", {key("4"), key("2")}},
      {"Enter as CR", "\r", {key("\r")}},
      {"Enter as LF", "\n", {key("\r")}},
      {"Backspace as DEL", "\x7f", {key("\b")}},
      {"Backspace as Ctrl+H", "\b", {key("\b")}},
      {"Tab", "\t", {key("\t")}},
      {"Ctrl+A and Ctrl+Y", "\x01\x19", {key("\x01"), key("\x19")}},
      {"Ctrl+C is a break", "\x03", {kBreak}},
      {"Ctrl+Z suspends", "\x1a", {kSuspend}},
      {"Ctrl+Space has no key", std::string(1, '\0'), {}},
      {"Esc alone", "\x1b", {key("\x1b")}},
      {"e acute", "\xc3\xa9", {key("\x82")}},
      {"box corner", "\xe2\x95\x94", {key("\xc9")}},
      {"a character code page 437 lacks", "\xe2\x82\xac", {}},
      {"a stray continuation byte", "\x80z", {key("z")}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

// In xterm's form the number before the P is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 8 is
// all three. Each of them must give the same plain press, with no text.
TEST(KeyDecoder, F1WithAnyModifierAndFromAnyTerminalIsAPress) {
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

// F1 to F10 are codes 59 to 68. Shift adds 25, Ctrl 35 and Alt 45: F2 is 60 and Shift+F2 is 85, F3
// is 61 and Ctrl+F3 is 96, F10 is 68 and Alt+F10 is 113. F11 and F12 lie outside that run, and the
// vt220 numbers have gaps, with F5 at 15 but F6 at 17.
TEST(KeyDecoder, FunctionAndEditingKeysHaveTheirExtendedCodes) {
  const std::vector<BurstCase> cases = {
      {"F2 SS3", "\x1bOQ", {extended(60)}},
      {"F4 SS3", "\x1bOS", {extended(62)}},
      {"F5", "\x1b[15~", {extended(63)}},
      {"F6", "\x1b[17~", {extended(64)}},
      {"F10", "\x1b[21~", {extended(68)}},
      {"F11", "\x1b[23~", {extended(133)}},
      {"F12", "\x1b[24~", {extended(134)}},
      {"Linux F5", "\x1b[[E", {extended(63)}},
      {"Shift+F2", "\x1b[1;2Q", {extended(85)}},
      {"Ctrl+F3", "\x1b[1;5R", {extended(96)}},
      {"Alt+F10", "\x1b[21;3~", {extended(113)}},
      {"Up", "\x1b[A", {extended(72)}},
      {"Down keypad mode", "\x1bOB", {extended(80)}},
      {"Ctrl+Left keeps Left", "\x1b[1;5D", {extended(75)}},
      {"Right", "\x1b[C", {extended(77)}},
      {"Home", "\x1b[H", {extended(71)}},
      {"Home vt220", "\x1b[1~", {extended(71)}},
      {"Home rxvt", "\x1b[7~", {extended(71)}},
      {"End", "\x1b[F", {extended(79)}},
      {"End vt220", "\x1b[4~", {extended(79)}},
      {"Page Up", "\x1b[5~", {extended(73)}},
      {"Page Down", "\x1b[6~", {extended(81)}},
      {"Insert", "\x1b[2~", {extended(82)}},
      {"Delete", "\x1b[3~", {extended(83)}},
      {"Shift+Tab", "\x1b[Z", {extended(15)}},
      {"keypad Enter", "\x1bOM", {key("\r")}},
      {"keypad 7", "\x1bOw", {key("7")}},
      {"keypad minus", "\x1bOm", {key("-")}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

// Many cases end in a 7 that belongs to no sequence. It must come out as the only key, which shows
// that the unknown sequence was swallowed whole and not a byte further.
TEST(KeyDecoder, AltCombinationsAndUnknownSequencesLeaveNoStrayEsc) {
  // The digits stand in a literal of their own because a hex escape takes in every hex digit after
  // it: written together, the 1 would become part of the escape.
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
      {"Alt+Enter", "\x1b\r", {extended(28)}},
      {"Alt+Esc", "\x1b\x1b", {extended(1)}},
      {"Esc then Ctrl+C still breaks", "\x1b\x03", {kBreak}},
      {"unknown CSI", "\x1b[99;9X7", {key("7")}},
      {"private reply", "\x1b[?1;2c7", {key("7")}},
      {"mouse report", "\x1b[<0;10;5M7", {key("7")}},
      {"intermediate byte", "\x1b[1 q7", {key("7")}},
      {"unknown SS3", "\x1bO~7", {key("7")}},
      {"Linux console unknown", "\x1b[[Z7", {key("7")}},
      {"Linux console prefix then Ctrl+C", "\x1b[[\x03", {kBreak}},
      {"Linux console prefix then F1", "\x1b[[\x1bOP", {kF1}},
      {"broken by a control byte", "\x1b[1;\r", {key("\r")}},
      {"cut short by Esc", "\x1b[1\x1bOP", {kF1}},
  };
  for (const BurstCase& c : cases)
    EXPECT_EQ(decodeBurst(c.bytes), c.events) << c.name;
}

TEST(KeyDecoder, EscWaitsOnlyForTheEscapeDelay) {
  // Long enough for a sequence's bytes to follow, short enough to feel at once.
  EXPECT_GE(kEscapeWait, 10ms);
  EXPECT_LE(kEscapeWait, 50ms);
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  // Starting at 100 ms rather than zero shows that the deadline counts from the arrival of the
  // byte.
  feedKeyBytes(decoder, "\x1b", 100ms, events);
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(keyDeadline(decoder), 100ms + kEscapeWait);
  // One nanosecond early must change nothing; the deadline itself already counts as expired.
  expireKeyBytes(decoder, 100ms + kEscapeWait - 1ns, events);
  EXPECT_TRUE(events.empty());
  expireKeyBytes(decoder, 100ms + kEscapeWait, events);
  EXPECT_EQ(events, std::vector<KeyEvent>{key("\x1b")});
  EXPECT_FALSE(keyDeadline(decoder).has_value());
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  const std::string sequence = "\x1b[1;2P";
  // Cuts the six bytes at each of the five inner places. The rest follows after 5 ms, less than
  // the shortest wait allowed above, so no cut may give an Esc or an Alt key.
  for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    feedKeyBytes(decoder, sequence.substr(0, cut), 0ms, events);
    EXPECT_TRUE(events.empty()) << cut;
    feedKeyBytes(decoder, sequence.substr(cut), 5ms, events);
    EXPECT_EQ(events, std::vector<KeyEvent>{kF1}) << cut;
    EXPECT_TRUE(decoder.pending.empty());
  }
}

TEST(KeyDecoder, AKeyTypedRightAfterEscWithinTheDelayIsAnAltCombination) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  feedKeyBytes(decoder, "\x1b", 0ms, events);
  feedKeyBytes(decoder, "5", 10ms, events);
  EXPECT_EQ(events, std::vector<KeyEvent>{extended(124)});
  events.clear();
  feedKeyBytes(decoder, "\x1b", 20ms, events);
  // Here the wait runs out first, so Esc is already a key of its own and the 5 stays a plain
  // digit.
  expireKeyBytes(decoder, 20ms + kEscapeWait, events);
  feedKeyBytes(decoder, "5", 50ms, events);
  EXPECT_EQ(events, (std::vector<KeyEvent>{key("\x1b"), key("5")}));
}

TEST(KeyDecoder, SequencesOfTheTerminalDescriptionComeFirst) {
  KeyDecoder decoder;
  // The first entry contradicts the built-in meaning, F11, and must win; F12 is not listed and
  // still decodes as usual.
  decoder.knownSequences = {{"\x1b[23~", kF1}, {"\x1b[1;2P", kF1}, {"\x1b[25;1;1~", extended(99)}};
  EXPECT_EQ(decodeBurst("\x1b[23~", decoder), std::vector<KeyEvent>{kF1});
  EXPECT_EQ(decodeBurst("\x1b[24~", decoder), std::vector<KeyEvent>{extended(134)});
  // A prefix of a known sequence waits for the rest rather than decoding early.
  std::vector<KeyEvent> events;
  feedKeyBytes(decoder, "\x1b[25;1", 0ms, events);
  EXPECT_TRUE(events.empty());
  feedKeyBytes(decoder, ";1~", 1ms, events);
  EXPECT_EQ(events, std::vector<KeyEvent>{extended(99)});
}

TEST(KeyDecoder, PcKeyTextsAreOneCharacterOrZeroAndACode) {
  EXPECT_TRUE(isPcKeyText("a"));
  EXPECT_TRUE(isPcKeyText(extendedKeyText(59)));
  EXPECT_FALSE(isPcKeyText(""));
  EXPECT_FALSE(isPcKeyText(std::string(1, '\0')));
  EXPECT_FALSE(isPcKeyText("ab"));
  // The length is given because the constructor would otherwise stop at the first zero and test an
  // empty text.
  EXPECT_FALSE(isPcKeyText(std::string("\0\0", 2)));
}

// Arbitrary bytes in arbitrary pieces at arbitrary pauses: every key is a
// valid text, the bytes kept waiting stay within one sequence, and the wait
// always ends.
TEST(KeyDecoder, RandomInputGivesOnlyValidKeysAndNeverHangs) {
  // A fixed seed, and remainders instead of the library's distributions, give the same input with
  // every standard library, so a failing run can be repeated.
  std::mt19937 random(20240611);
  // Bytes weighted towards the ones that start and shape sequences.
  const std::string interesting = "\x1b\x1b\x1b[O;~0123456789PQRSABCDHF\x7f\r\n\x03\x1a\xc3\xa9\xe2\x95";
  for (int run = 0; run < 2000; ++run) {
    KeyDecoder decoder;
    if (run % 2 == 1) decoder.knownSequences = {{"\x1bOP", kF1}, {"\x1b[25~", kF1}, {"\x1b[[A", kF1}};
    Nanos now{0};
    std::vector<KeyEvent> events;
    const int pieces = 1 + static_cast<int>(random() % 12);
    for (int piece = 0; piece < pieces; ++piece) {
      std::string bytes;
      const int length = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < length; ++i) {
        // About a third of the bytes are drawn from all 256 values, the rest from the weighted
        // list.
        bytes += (random() % 3 == 0) ? static_cast<char>(random() % 256) : interesting[random() % interesting.size()];
      }
      now += std::chrono::milliseconds(random() % 40);
      // Expiry comes before the new bytes: a wait that ended during the pause must not join an old
      // Esc to a later key.
      expireKeyBytes(decoder, now, events);
      feedKeyBytes(decoder, bytes, now, events);
      // A run can feed up to 12 * 8 = 96 bytes, so a decoder that only hoarded them would pass
      // this bound.
      ASSERT_LE(decoder.pending.size(), 40u);
      // Waiting bytes without a deadline would be stuck until the next key, and a deadline without
      // bytes would wake the reader for nothing.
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
