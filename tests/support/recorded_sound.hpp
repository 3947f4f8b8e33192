// What the device tests share: SDL's disk driver, the samples a driver
// recorded to a file, the player's ticks in samples, whether a device has
// been tried, and the tones of a recording held against their notes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/sound/device_sound.hpp"
#include "support/scoped_environment.hpp"
#include "support/tone_measure.hpp"

namespace tallywick::testing {

// SDL's disk driver, writing what it is given to `path` as raw samples at
// twenty times real time (a millisecond for each 512-sample buffer).
struct DiskDriver {
  explicit DiskDriver(const std::string& path) : file("SDL_DISKAUDIOFILE", path) {}
  ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnvironment file;
  ScopedEnvironment delay{"SDL_DISKAUDIODELAY", "1"};
};

// A recording of native-endian 32-bit floats, one channel (SDL's disk driver
// and ALSA's file plugin, as the tests set them up).
inline std::vector<float> readSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// A player tick is 2048 periods of the PIT's 1193180 Hz clock.
inline double ticksToSamples(std::uint32_t ticks, std::int64_t rate) {
  return static_cast<double>(ticks) * 2048.0 * static_cast<double>(rate) / 1193180.0;
}

// The device has opened, or is known not to.
inline bool settled(const DeviceSound& sound) {
  const DeviceSound::DeviceState state = sound.deviceState();
  return state == DeviceSound::DeviceState::Open || state == DeviceSound::DeviceState::Unavailable;
}

// Each tone heard has the pitch of its note; tones from `first` on have the
// lengths and the spacing of the schedule.
inline void expectHeardAsScheduled(const std::vector<MeasuredTone>& tones, const std::vector<Note>& notes,
                                   std::size_t firstWhole, std::int64_t rate) {
  ASSERT_EQ(tones.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_NEAR(tones[i].frequencyHz * notes[i].divisor / 1193180.0 - 1.0, 0.0, 1e-4);
    const double sounding = ticksToSamples(notes[i].soundingTicks, rate);
    const double silent = ticksToSamples(notes[i].silentTicks, rate);
    if (i >= firstWhole) {
      EXPECT_NEAR(tones[i].endSample - tones[i].startSample, sounding, 1.0);
    } else {
      EXPECT_LE(tones[i].endSample - tones[i].startSample, sounding + 1.0);
    }
    if (i + 1 < notes.size()) {
      EXPECT_NEAR(tones[i + 1].startSample - tones[i].endSample, silent, 1.0);
    }
  }
}

}  // namespace tallywick::testing
