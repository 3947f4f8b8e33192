#include "console/music.hpp"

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
constexpr int kHighestNoteNumber = 12 * (kMaxOctave + 1);

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return i_ >= text_.size(); }
  char next() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[i_++]))); }
  bool accept(char c) {
    if (done() || std::toupper(static_cast<unsigned char>(text_[i_])) != c) return false;
    ++i_;
    return true;
  }
  std::optional<int> number() {
    if (done() || !std::isdigit(static_cast<unsigned char>(text_[i_]))) return std::nullopt;
    int value = 0;
    while (!done() && std::isdigit(static_cast<unsigned char>(text_[i_]))) {
      value = std::min(value * 10 + (text_[i_++] - '0'), 100000);
    }
    return value;
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

Note timedNote(std::uint32_t divisor, int length, int dots, const MusicSettings& settings) {
  std::int64_t ticks = kWholeNoteTicksTimesTempo / settings.tempo / length;
  for (int d = 0; d < dots; ++d)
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

int readDots(Reader& reader) {
  int dots = 0;
  while (reader.accept('.'))
    ++dots;
  return dots;
}

int readLength(Reader& reader, const MusicSettings& settings) {
  const std::optional<int> n = reader.number();
  return n && *n >= 1 && *n <= kMaxNoteLength ? *n : settings.noteLength;
}

}  // namespace

MusicError readMusic(std::string_view text, MusicSettings& settings, const std::function<void(const Note&)>& emit) {
  Reader reader(text);
  while (!reader.done()) {
    const char command = reader.next();
    if (command >= 'A' && command <= 'G') {
      int semitone = settings.octave * 12 + kLetterSemitone[static_cast<std::size_t>(command - 'A')];
      if (reader.accept('#') || reader.accept('+')) {
        ++semitone;
      } else if (reader.accept('-')) {
        --semitone;
      }
      const int length = readLength(reader, settings);
      emit(timedNote(divisorOf(semitone), length, readDots(reader), settings));
    } else if (command == 'T') {
      const std::optional<int> tempo = reader.number();
      if (!tempo || *tempo < kMinTempo || *tempo > kMaxTempo) return MusicError::BadTempo;
      settings.tempo = *tempo;
    } else if (command == 'O') {
      const std::optional<int> octave = reader.number();
      if (!octave || *octave > kMaxOctave) return MusicError::BadOctave;
      settings.octave = *octave;
    } else if (command == 'M') {
      if (reader.accept('B')) settings.background = true;
      if (reader.accept('F')) settings.background = false;
      // MN, ML and MS (articulation) are read and ignored: every note keeps
      // its seven eighths.
      reader.accept('N') || reader.accept('L') || reader.accept('S');
    } else if (command == 'L') {
      settings.noteLength = readLength(reader, settings);
    } else if (command == 'P') {
      const int length = readLength(reader, settings);
      emit(timedNote(0, length, readDots(reader), settings));
    } else if (command == 'N') {
      const std::optional<int> number = reader.number();
      if (number && *number <= kHighestNoteNumber) {
        const std::uint32_t divisor = *number == 0 ? 0 : divisorOf(*number - 1);
        emit(timedNote(divisor, settings.noteLength, readDots(reader), settings));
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
