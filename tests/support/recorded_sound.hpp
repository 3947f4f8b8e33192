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

#include "console/player/tone_renderer.hpp"
#include "console/sound/device_sound.hpp"
#include "support/fake_clock.hpp"
#include "support/real_time.hpp"
#include "support/scoped_environment.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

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

// Both tunes and, after them, one note more, so the last note's silence ends
// somewhere a recording can measure.
inline std::vector<Note> tunesToRecord() {
  std::vector<Note> notes = bothTunes();
  notes.push_back(notes.front());
  return notes;
}

// Every note given to a device the opener opens, played to the end once it
// has opened; `rate` is what it opened at.
inline void playThrough(const AudioDeviceOpener& open, const std::vector<Note>& notes, std::int64_t& rate) {
  VirtualClock clock;
  DeviceSound sound(clock, open);
  for (const Note& n : notes)
    sound.enqueue(n);
  ASSERT_TRUE(waitUntil([&] { return settled(sound); }));
  ASSERT_EQ(sound.deviceState(), DeviceSound::DeviceState::Open);
  rate = sound.deviceSampleRateHz();
  EXPECT_TRUE(waitUntil([&] { return sound.notesRenderedByDevice() == notes.size(); }));
}

// The samples SDL's disk driver recorded of `notes`, played through a device
// the opener opens, in a folder of its own that is gone afterwards.
inline void recordOnSdlDisk(const std::string& folderPrefix, const AudioDeviceOpener& open,
                            const std::vector<Note>& notes, std::int64_t& rate, std::vector<float>& samples) {
  const std::filesystem::path folder = scratchFolder(folderPrefix);
  const std::filesystem::path recording = folder / "tunes.raw";
  {
    const DiskDriver disk(recording.string());
    playThrough(open, notes, rate);
  }
  samples = readSamples(recording);
  std::filesystem::remove_all(folder);
}

// A recording of `notes` whose last note was played only so that the one
// before it ends: all but that one heard as scheduled, whole from the first.
inline void expectRecordingAsScheduled(const std::vector<float>& samples, std::vector<Note> notes, std::int64_t rate) {
  std::vector<MeasuredTone> tones = measureTones(samples, rate, kToneAmplitude);
  notes.pop_back();
  ASSERT_EQ(tones.size(), notes.size() + 1);
  tones.pop_back();
  expectHeardAsScheduled(tones, notes, 0, rate);
}

}  // namespace tallywick::testing
