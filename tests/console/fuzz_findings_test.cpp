// Inputs the fuzzers found, kept as ordinary cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/music.hpp"
#include "console/terminal/key_decoder.hpp"

namespace tallywick {
namespace {

// Each dot makes a note half as long again. However many dots a string has,
// the length must not wrap (nor overflow on the way): a longer note is never
// shorter, and its silent part stays one eighth of it.
TEST(FuzzFindings, DottedNotesNeverWrap) {
  std::uint64_t previousTotal = 0;
  for (int dots = 0; dots <= 200; ++dots) {
    MusicSettings settings;
    std::vector<Note> notes;
    readMusic("C" + std::string(static_cast<std::size_t>(dots), '.'), settings,
              [&notes](const Note& note) { notes.push_back(note); });
    ASSERT_EQ(notes.size(), 1u) << dots << " dots";
    const std::uint64_t total = std::uint64_t{notes[0].soundingTicks} + notes[0].silentTicks;
    EXPECT_EQ(notes[0].silentTicks, total / 8) << dots << " dots";
    EXPECT_GE(total, previousTotal) << dots << " dots";
    previousTotal = total;
  }
}

// A paste or a stuck key can deliver a long run of Esc bytes within the Esc
// wait. The decoder must keep no more than a sequence's worth waiting (the
// run used to be kept whole and decoded by recursion, one level a byte, until
// the stack ran out), and must not swallow the Esc presses into one key.
TEST(FuzzFindings, LongEscRunIsNotKept) {
  for (const std::size_t run : {std::size_t{3}, std::size_t{100}, std::size_t{200000}}) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    feedKeyBytes(decoder, std::string(run, '\x1b'), Nanos{0}, events);
    EXPECT_LE(decoder.pending.size(), kMostPendingKeyBytes) << run << " Esc bytes";
    expireKeyBytes(decoder, kEscapeWait, events);
    EXPECT_TRUE(decoder.pending.empty()) << run << " Esc bytes";
    EXPECT_GE(events.size(), run / 2) << run << " Esc bytes became " << events.size() << " keys";
  }
}

}  // namespace
}  // namespace tallywick
