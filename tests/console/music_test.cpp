// The mode command of the music reader takes one letter, never the note after it.
#include "console/music.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tallywick {
namespace {

constexpr Note kQuarterF{1694, 136, 19};  // octave 3, tempo 225
constexpr Note kQuarterG{1506, 136, 19};
constexpr Note kEighthC{2259, 68, 9};

struct ModeCase {
  const char* text;
  bool background;
  std::vector<Note> notes;
};

TEST(MusicMode, OnlyOneLetterFollowsM) {
  const ModeCase cases[] = {
      {"MBF", true, {kQuarterF}},
      {"MFF", false, {kQuarterF}},
      {"mbf", true, {kQuarterF}},
      {"MBFG", true, {kQuarterF, kQuarterG}},
      {"MBL8C", true, {kEighthC}},
      {"MLF", false, {kQuarterF}},
      {"MNMSF", false, {kQuarterF}},
      {"MBMF", false, {}},
      {"MFMB", true, {}},
      {"MG", false, {kQuarterG}},  // no mode letter: the note is its own command
  };
  for (const ModeCase& c : cases) {
    MusicSettings settings;
    settings.tempo = 225;
    settings.octave = 3;
    std::vector<Note> notes;
    EXPECT_EQ(readMusic(c.text, settings, [&](const Note& n) { notes.push_back(n); }), MusicError::None) << c.text;
    EXPECT_EQ(settings.background, c.background) << c.text;
    EXPECT_EQ(notes, c.notes) << c.text;
  }
}

}  // namespace
}  // namespace tallywick
