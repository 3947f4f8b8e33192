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

using Emit = std::function<void(const Note&)>;

// A letter "A" to "G", an optional sharp or flat, length and dots.
void readNote(char letter, MusicCursor& cursor, const MusicSettings& settings, const Emit& emit) {
  int semitone = settings.octave * 12 + kLetterSemitone[static_cast<std::size_t>(letter - 'A')];
  if (accept(cursor, '#') || accept(cursor, '+')) {
    ++semitone;
  } else if (accept(cursor, '-')) {
    --semitone;
  }
  const int length = readLength(cursor, settings);
  emit(timedNote(divisorOf(semitone), length, readDots(cursor), settings));
}

MusicError readTempo(MusicCursor& cursor, MusicSettings& settings, const Emit&) {
  const std::optional<int> tempo = takeNumber(cursor);
  if (!tempo || *tempo < kMinTempo || *tempo > kMaxTempo) return MusicError::BadTempo;
  settings.tempo = *tempo;
  return MusicError::None;
}

MusicError readOctave(MusicCursor& cursor, MusicSettings& settings, const Emit&) {
  const std::optional<int> octave = takeNumber(cursor);
  if (!octave || *octave > kMaxOctave) return MusicError::BadOctave;
  settings.octave = *octave;
  return MusicError::None;
}

// Only the one letter after "M" belongs to it, so "MBF" is the mode and then
// the note F. MN, ML and MS (articulation) are read and ignored: every note
// keeps its seven eighths.
MusicError readMode(MusicCursor& cursor, MusicSettings& settings, const Emit&) {
  if (accept(cursor, 'B')) {
    settings.background = true;
  } else if (accept(cursor, 'F')) {
    settings.background = false;
  } else {
    accept(cursor, 'N') || accept(cursor, 'L') || accept(cursor, 'S');
  }
  return MusicError::None;
}

MusicError readNoteLength(MusicCursor& cursor, MusicSettings& settings, const Emit&) {
  settings.noteLength = readLength(cursor, settings);
  return MusicError::None;
}

MusicError readPause(MusicCursor& cursor, MusicSettings& settings, const Emit& emit) {
  const int length = readLength(cursor, settings);
  emit(timedNote(0, length, readDots(cursor), settings));
  return MusicError::None;
}

MusicError readNoteNumber(MusicCursor& cursor, MusicSettings& settings, const Emit& emit) {
  const std::optional<int> number = takeNumber(cursor);
  if (number && *number <= kHighestNoteNumber) {
    const std::uint32_t divisor = *number == 0 ? 0 : divisorOf(*number - 1);
    emit(timedNote(divisor, settings.noteLength, readDots(cursor), settings));
  }
  return MusicError::None;
}

MusicError octaveUp(MusicCursor&, MusicSettings& settings, const Emit&) {
  settings.octave = std::min(settings.octave + 1, kMaxOctave);
  return MusicError::None;
}

MusicError octaveDown(MusicCursor&, MusicSettings& settings, const Emit&) {
  settings.octave = std::max(settings.octave - 1, 0);
  return MusicError::None;
}

struct MusicCommand {
  char letter;
  MusicError (*read)(MusicCursor&, MusicSettings&, const Emit&);
};

constexpr MusicCommand kCommands[] = {
    {'T', readTempo}, {'O', readOctave},     {'M', readMode}, {'L', readNoteLength},
    {'P', readPause}, {'N', readNoteNumber}, {'>', octaveUp}, {'<', octaveDown},
};

}  // namespace

MusicError readMusic(std::string_view text, MusicSettings& settings, const Emit& emit) {
  MusicCursor cursor{text};
  while (!atEnd(cursor)) {
    const char letter = takeCommand(cursor);
    if (letter >= 'A' && letter <= 'G') {
      readNote(letter, cursor, settings, emit);
      continue;
    }
    // Anything else (spaces, "X", stray characters, their digits) is skipped.
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [letter](const MusicCommand& c) { return c.letter == letter; });
    if (command == std::end(kCommands)) continue;
    if (const MusicError error = command->read(cursor, settings, emit); error != MusicError::None) return error;
  }
  return MusicError::None;
}

}  // namespace tallywick
