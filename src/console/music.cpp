#include "console/music.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace tallywick {

namespace {

// Divisors of the PIT for octave 0; each octave up halves them.
constexpr std::array<std::uint32_t, 12> kOctaveZeroDivisors = {18078, 17016, 16070, 15225, 14463, 13559,
                                                               12761, 12052, 11418, 10847, 10220, 9642};
// Semitone of each letter A to G within an octave that starts at C.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

constexpr std::int64_t kWholeNoteTicksTimesTempo = 139825;
constexpr int kMinTempo = 32, kMaxTempo = 255;
constexpr int kMaxOctave = 6;
constexpr int kMaxNoteLength = 64;
// Each dot makes a note half as long again; past a few the length would
// overflow, so further dots are read and have no effect.
constexpr int kMaxDots = 4;
constexpr int kHighestNoteNumber = 12 * (kMaxOctave + 1);

// Where the reader stands in the string.
struct MusicCursor {
  std::string_view text;
  std::size_t at = 0;
};

bool atEnd(const MusicCursor& c) {
  return c.at >= c.text.size();
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

char takeCommand(MusicCursor& c) {
  return upper(c.text[c.at++]);
}

// Takes `wanted` (either case) if it comes next.
bool accept(MusicCursor& c, char wanted) {
  if (atEnd(c) || upper(c.text[c.at]) != wanted) return false;
  ++c.at;
  return true;
}

bool digitNext(const MusicCursor& c) {
  return !atEnd(c) && std::isdigit(static_cast<unsigned char>(c.text[c.at]));
}

// The digits that come next, if any; a huge number stays huge without
// overflowing, so that it is still out of every range.
std::optional<int> takeNumber(MusicCursor& c) {
  if (!digitNext(c)) return std::nullopt;
  int value = 0;
  while (digitNext(c))
    value = std::min(value * 10 + (c.text[c.at++] - '0'), 100000);
  return value;
}

Note timedNote(std::uint32_t divisor, int length, int dots, const MusicSettings& settings) {
  std::int64_t ticks = kWholeNoteTicksTimesTempo / settings.tempo / length;
  for (int d = 0; d < std::min(dots, kMaxDots); ++d)
    ticks = ticks * 3 / 2;
  const std::int64_t silent = ticks / 8;
  return Note{divisor, static_cast<std::uint32_t>(ticks - silent), static_cast<std::uint32_t>(silent)};
}

// Semitones counted from C of octave 0; outside the seven octaves a note is a
// rest rather than a wrong pitch.
std::uint32_t divisorOf(int semitone) {
  if (semitone < 0 || semitone >= 12 * (kMaxOctave + 1)) return 0;
  return kOctaveZeroDivisors[static_cast<std::size_t>(semitone % 12)] >> (semitone / 12);
}

int readDots(MusicCursor& cursor) {
  int dots = 0;
  while (accept(cursor, '.'))
    ++dots;
  return dots;
}

int readLength(MusicCursor& cursor, const MusicSettings& settings) {
  const std::optional<int> n = takeNumber(cursor);
  return n && *n >= 1 && *n <= kMaxNoteLength ? *n : settings.noteLength;
}

}  // namespace

MusicError readMusic(std::string_view text, MusicSettings& settings, const std::function<void(const Note&)>& emit) {
  MusicCursor cursor{text};
  while (!atEnd(cursor)) {
    const char command = takeCommand(cursor);
    if (command >= 'A' && command <= 'G') {
      int semitone = settings.octave * 12 + kLetterSemitone[static_cast<std::size_t>(command - 'A')];
      if (accept(cursor, '#') || accept(cursor, '+')) {
        ++semitone;
      } else if (accept(cursor, '-')) {
        --semitone;
      }
      const int length = readLength(cursor, settings);
      emit(timedNote(divisorOf(semitone), length, readDots(cursor), settings));
    } else if (command == 'T') {
      const std::optional<int> tempo = takeNumber(cursor);
      if (!tempo || *tempo < kMinTempo || *tempo > kMaxTempo) return MusicError::BadTempo;
      settings.tempo = *tempo;
    } else if (command == 'O') {
      const std::optional<int> octave = takeNumber(cursor);
      if (!octave || *octave > kMaxOctave) return MusicError::BadOctave;
      settings.octave = *octave;
    } else if (command == 'M') {
      if (accept(cursor, 'B')) settings.background = true;
      if (accept(cursor, 'F')) settings.background = false;
      // MN, ML and MS (articulation) are read and ignored: every note keeps
      // its seven eighths.
      accept(cursor, 'N') || accept(cursor, 'L') || accept(cursor, 'S');
    } else if (command == 'L') {
      settings.noteLength = readLength(cursor, settings);
    } else if (command == 'P') {
      const int length = readLength(cursor, settings);
      emit(timedNote(0, length, readDots(cursor), settings));
    } else if (command == 'N') {
      const std::optional<int> number = takeNumber(cursor);
      if (number && *number <= kHighestNoteNumber) {
        const std::uint32_t divisor = *number == 0 ? 0 : divisorOf(*number - 1);
        emit(timedNote(divisor, settings.noteLength, readDots(cursor), settings));
      }
    } else if (command == '>') {
      settings.octave = std::min(settings.octave + 1, kMaxOctave);
    } else if (command == '<') {
      settings.octave = std::max(settings.octave - 1, 0);
    }
    // Anything else (spaces, "X", stray characters, their digits) is skipped.
  }
  return MusicError::None;
}

}  // namespace tallywick
