// The music-string reader: the drill's two tunes, the settings it keeps, its
// limits and timing, and what it makes of the rest of the music language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/music.hpp"
#include "support/tunes.hpp"

namespace tallywick::testing {
namespace {

std::vector<std::uint32_t> divisorsOf(const std::vector<Note>& notes) {
  std::vector<std::uint32_t> divisors;
  for (const Note& n : notes)
    divisors.push_back(n.divisor);
  return divisors;
}

struct TuneCase {
  std::string text;
  std::vector<std::uint32_t> divisors;
  std::uint32_t totalTicks;
};

TEST(MusicReader, TunesGiveDivisorsAndLengths) {
  const std::vector<TuneCase> cases = {
      {"MBT225O3FGGA", {1694, 1506, 1506, 1355}, 620}, {"mbt225o3fgga", {1694, 1506, 1506, 1355}, 620},
      {"Mbt225O3fGgA", {1694, 1506, 1506, 1355}, 620}, {"MBT225O2F#F#D", {3190, 3190, 4017}, 465},
      {"mbt225o2f#f#d", {3190, 3190, 4017}, 465},
  };
  for (const TuneCase& c : cases) {
    SCOPED_TRACE(c.text);
    MusicSettings settings;
    MusicError error = MusicError::BadTempo;
    const std::vector<Note> notes = readNotes(c.text, settings, &error);
    EXPECT_EQ(error, MusicError::None);
    EXPECT_EQ(divisorsOf(notes), c.divisors);
    std::uint32_t total = 0;
    for (const Note& n : notes) {
      EXPECT_EQ(n.soundingTicks, kTuneSoundingTicks);
      EXPECT_EQ(n.silentTicks, kTuneSilentTicks);
      total += n.soundingTicks + n.silentTicks;
    }
    EXPECT_EQ(total, c.totalTicks);
    EXPECT_TRUE(settings.background);
    EXPECT_EQ(settings.tempo, 225);
  }
}

TEST(MusicReader, SettingsCarryToTheNextString) {
  MusicSettings settings;
  EXPECT_EQ(settings.tempo, 120);
  EXPECT_EQ(settings.octave, 4);
  EXPECT_FALSE(settings.background);

  EXPECT_TRUE(readNotes("MBT225O3", settings).empty());
  EXPECT_EQ(divisorsOf(readNotes("FGGA", settings)), (std::vector<std::uint32_t>{1694, 1506, 1506, 1355}));
  // Tempo and mode stay; only the octave changes.
  const std::vector<Note> falling = readNotes("O2F#F#D", settings);
  EXPECT_EQ(divisorsOf(falling), (std::vector<std::uint32_t>{3190, 3190, 4017}));
  EXPECT_EQ(falling.front().soundingTicks, kTuneSoundingTicks);
  EXPECT_TRUE(settings.background);
  EXPECT_EQ(settings.octave, 2);
}

TEST(MusicReader, StartsAtOctave4Tempo120) {
  // C of octave 4 is 18078 / 16; a quarter at 120 is 1165 / 4 = 291 ticks.
  EXPECT_EQ(readNotes("C"), (std::vector<Note>{{1129, 255, 36}}));
}

struct LimitCase {
  std::string text;
  MusicError error;
  std::size_t notesBeforeIt;
};

TEST(MusicReader, OutOfRangeIsAnError) {
  const std::vector<LimitCase> cases = {
      {"T32C", MusicError::None, 1},          {"T255C", MusicError::None, 1},
      {"T31C", MusicError::BadTempo, 0},      {"T256C", MusicError::BadTempo, 0},
      {"T0", MusicError::BadTempo, 0},        {"TC", MusicError::BadTempo, 0},
      {"T", MusicError::BadTempo, 0},         {"T99999999999", MusicError::BadTempo, 0},
      {"O0C", MusicError::None, 1},           {"O6C", MusicError::None, 1},
      {"O7C", MusicError::BadOctave, 0},      {"O", MusicError::BadOctave, 0},
      {"OC", MusicError::BadOctave, 0},       {"CDT300E", MusicError::BadTempo, 2},
      {"T120CO9D", MusicError::BadOctave, 1},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.text);
    MusicSettings settings;
    MusicError error = MusicError::None;
    EXPECT_EQ(readNotes(c.text, settings, &error).size(), c.notesBeforeIt);
    EXPECT_EQ(error, c.error);
  }
}

TEST(MusicReader, BadTempoKeepsTheSettings) {
  MusicSettings settings;
  MusicError error = MusicError::None;
  readNotes("T200O3T20", settings, &error);
  EXPECT_EQ(error, MusicError::BadTempo);
  EXPECT_EQ(settings.tempo, 200);
  EXPECT_EQ(settings.octave, 3);
}

struct TempoCase {
  int tempo;
  std::uint32_t sounding, silent;
};

// W = 139825 div tempo, D = W div 4: sounding D - D div 8, silent D div 8.
TEST(MusicReader, QuarterNoteFollowsTempo) {
  const std::vector<TempoCase> cases = {
      {32, 956, 136},  // W 4369, D 1092
      {60, 510, 72},   // W 2330, D 582
      {120, 255, 36},  // W 1165, D 291
      {200, 153, 21},  // W 699, D 174
      {225, 136, 19},  // W 621, D 155
      {255, 120, 17},  // W 548, D 137
  };
  for (const TempoCase& c : cases) {
    SCOPED_TRACE(c.tempo);
    std::string music = "T";
    music += std::to_string(c.tempo);
    music += 'A';
    const std::vector<Note> notes = readNotes(music);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].soundingTicks, c.sounding);
    EXPECT_EQ(notes[0].silentTicks, c.silent);
  }
}

TEST(MusicReader, PitchesHalveEachOctave) {
  EXPECT_EQ(
      divisorsOf(readNotes("O0CC#DD#EFF#GG#AA#B")),
      (std::vector<std::uint32_t>{18078, 17016, 16070, 15225, 14463, 13559, 12761, 12052, 11418, 10847, 10220, 9642}));
  // Middle C (264.04 Hz) and the A of 440.13 Hz are in octave 2.
  EXPECT_EQ(divisorsOf(readNotes("O2CA")), (std::vector<std::uint32_t>{4519, 2711}));
  EXPECT_NEAR(1193180.0 / 4519, 264.04, 0.005);
  EXPECT_NEAR(1193180.0 / 2711, 440.13, 0.005);
  // The highest note: B of octave 6, 9642 / 64 rounded down.
  EXPECT_EQ(divisorsOf(readNotes("O6B")), (std::vector<std::uint32_t>{150}));
}

struct ExtraCase {
  std::string text;
  std::vector<Note> notes;
};

// Commands the drill never uses, read as music.hpp describes. All at tempo
// 225, where a quarter is 136 + 19 ticks.
TEST(MusicReader, OtherCommandsAsDocumented) {
  const Note quarterF3{1694, 136, 19};
  const std::vector<ExtraCase> cases = {
      {"O3E#", {quarterF3}},
      {"O3G+", {{1427, 136, 19}}},
      {"O3B#", {{1129, 136, 19}}},  // C of octave 4
      {"O3C-", {{2410, 136, 19}}},  // B of octave 2
      {"O0C-", {{0, 136, 19}}},     // below the lowest C: a rest
      {"O6B#", {{0, 136, 19}}},     // above the highest B: a rest
      {"P4", {{0, 136, 19}}},
      {"N0", {{0, 136, 19}}},
      {"N1", {{18078, 136, 19}}},
      {"N42", {quarterF3}},         // F of octave 3 is note 12 x 3 + 5 + 1
      {"N85C", {{1129, 136, 19}}},  // past the last note: skipped
      {"O3F8", {{1694, 68, 9}}},    // an eighth: 621 / 8 = 77 ticks
      {"O3L8FF4", {{1694, 68, 9}, quarterF3}},
      {"O3L0F", {quarterF3}},        // a length outside 1 to 64 keeps the quarter
      {"O3F.", {{1694, 203, 29}}},   // half as long again: 232 ticks
      {"O3F..", {{1694, 305, 43}}},  // and again: 348 ticks
      {"O2>F<<F", {quarterF3, {6779, 136, 19}}},
      {"O6>B", {{150, 136, 19}}},  // ">" stops at octave 6
      {"O3MLFMSFMNF", {quarterF3, quarterF3, quarterF3}},
      {"O3 X5 F ; Z", {quarterF3}},
  };
  for (const ExtraCase& c : cases) {
    SCOPED_TRACE(c.text);
    MusicSettings settings;
    settings.tempo = 225;
    MusicError error = MusicError::BadTempo;
    EXPECT_EQ(readNotes(c.text, settings, &error), c.notes);
    EXPECT_EQ(error, MusicError::None);
  }
}

TEST(MusicReader, ForegroundAndBackgroundModes) {
  MusicSettings settings;
  readNotes("MB", settings);
  EXPECT_TRUE(settings.background);
  readNotes("mf", settings);
  EXPECT_FALSE(settings.background);
}

}  // namespace
}  // namespace tallywick::testing
