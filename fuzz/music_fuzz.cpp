// Any music string is read without a crash or undefined behaviour; the
// settings it leaves stay in their ranges, and every note keeps the player's
// proportions (one eighth of its length silent), so no length has wrapped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/music.hpp"

namespace {

void checkSettings(const tallywick::MusicSettings& settings) {
  if (settings.tempo < 32 || settings.tempo > 255) std::abort();
  if (settings.octave < 0 || settings.octave > 6) std::abort();
  if (settings.noteLength < 1 || settings.noteLength > 64) std::abort();
}

void checkNote(const tallywick::Note& note) {
  const std::uint64_t total = std::uint64_t{note.soundingTicks} + note.silentTicks;
  if (total == 0) std::abort();
  if (note.silentTicks != total / 8) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // The settings are kept from one string to the next, so the input is read
  // as two strings: whatever the first leaves must suit the second.
  const std::size_t split = all.find('|');
  const std::string_view first = all.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? std::string_view{} : all.substr(split + 1);
  tallywick::MusicSettings settings;
  for (const std::string_view text : {first, second}) {
    tallywick::readMusic(text, settings, checkNote);
    checkSettings(settings);
  }
  return 0;
}
