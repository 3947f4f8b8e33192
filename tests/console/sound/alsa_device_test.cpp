// Sound through ALSA's library: recorded through its file plugin and
// measured; no device, and nothing written to the terminal, where ALSA finds
// nothing to play on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>

#include "console/player/tone_renderer.hpp"
#include "console/sound/alsa_audio_device.hpp"
#include "console/sound/device_sound.hpp"
#include "support/captured_standard_error.hpp"
#include "support/fake_clock.hpp"
#include "support/real_time.hpp"
#include "support/recorded_sound.hpp"
#include "support/scoped_environment.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

namespace tallywick::testing {
namespace {

// ALSA told to read only `configuration`, whose default device it is.
struct AlsaConfiguration {
  std::filesystem::path folder = scratchFolder("tallywick-alsa");
  std::filesystem::path file = folder / "asound.conf";
  std::optional<ScopedEnvironment> path;
  explicit AlsaConfiguration(const std::string& configuration) {
    std::ofstream(file) << configuration;
    path.emplace("ALSA_CONFIG_PATH", file.string());
  }
  ~AlsaConfiguration() {
    path.reset();
    std::filesystem::remove_all(folder);
  }
};

// ALSA's file plugin in front of a device that runs at `rateHz` alone, or at
// any rate (0).
std::string recordingConfiguration(const std::filesystem::path& recording, int rateHz) {
  const std::string device =
      rateHz == 0 ? "{ type null }" : "{ type plug slave { pcm { type null } rate " + std::to_string(rateHz) + " } }";
  return "pcm.!default {\n  type file\n  slave.pcm " + device + "\n  file \"" + recording.string() +
         "\"\n  format \"raw\"\n}\n";
}

void recordAndMeasure(int deviceRateHz, std::int64_t grantedHz) {
  const std::filesystem::path folder = scratchFolder("tallywick-alsa-recording");
  const std::filesystem::path recording = folder / "tunes.raw";
  const AlsaConfiguration alsa(recordingConfiguration(recording, deviceRateHz));
  std::vector<Note> notes = tunesToRecord();
  std::int64_t rate = 0;
  ASSERT_NO_FATAL_FAILURE(playThrough(openAlsaAudioDevice, notes, rate));
  const std::vector<float> samples = readSamples(recording);
  std::filesystem::remove_all(folder);

  EXPECT_EQ(rate, grantedHz);
  const std::vector<MeasuredTone> tones = measureTones(samples, rate, kToneAmplitude);
  ASSERT_EQ(tones.size(), notes.size());
  notes.pop_back();
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_NEAR(tones[i].frequencyHz * notes[i].divisor / 1193180.0 - 1.0, 0.0, 1e-4);
    EXPECT_NEAR(tones[i].endSample - tones[i].startSample, ticksToSamples(notes[i].soundingTicks, rate), 1.0);
    EXPECT_NEAR(tones[i + 1].startSample - tones[i].endSample, ticksToSamples(notes[i].silentTicks, rate), 1.0);
  }
}

// Both tunes, recorded at the rate the device grants: the one asked for, or
// the device's own, at which the renderer then works (ALSA's own conversion
// of rates is not band-limited).
TEST(AlsaDevice, RecordingHasPitchAndLength) {
  struct RateCase {
    int deviceRateHz;
    std::int64_t grantedHz;
  };
  for (const RateCase c : {RateCase{0, 48000}, RateCase{44100, 44100}, RateCase{22050, 22050}}) {
    SCOPED_TRACE("device at " + std::to_string(c.deviceRateHz) + " Hz");
    recordAndMeasure(c.deviceRateHz, c.grantedHz);
  }
}

// ALSA's default device recording to a file of its own, at any rate.
struct AlsaRecording {
  std::filesystem::path folder = scratchFolder("tallywick-alsa-recording");
  std::filesystem::path file = folder / "tunes.raw";
  AlsaConfiguration alsa{recordingConfiguration(file, 0)};
  ~AlsaRecording() { std::filesystem::remove_all(folder); }
};

// The program ends as soon as the last note is scheduled: the end waits for
// the device, which plays that note to its end before it closes.
TEST(AlsaDevice, CloseRightAfterNoteKeepsItsLength) {
  const AlsaRecording recording;
  const Note note = bothTunes().front();
  std::int64_t rate = 0;
  {
    VirtualClock clock;
    DeviceSound sound(clock, openAlsaAudioDevice);
    sound.enqueue(note);
    ASSERT_TRUE(waitUntil([&] { return settled(sound); }));
    ASSERT_EQ(sound.deviceState(), DeviceSound::DeviceState::Open);
    rate = sound.deviceSampleRateHz();
  }
  const std::vector<MeasuredTone> tones = measureTones(readSamples(recording.file), rate, kToneAmplitude);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].frequencyHz * note.divisor / 1193180.0 - 1.0, 0.0, 1e-4);
  EXPECT_NEAR(tones[0].endSample - tones[0].startSample, ticksToSamples(note.soundingTicks, rate), 1.0);
}

// Counts the samples it is asked for, all silence.
struct CountedSilence final : SampleSource {
  std::atomic<std::int64_t> given{0};
  void fill(std::span<float> out) override {
    std::fill(out.begin(), out.end(), 0.0f);
    given.fetch_add(static_cast<std::int64_t>(out.size()));
  }
};

// ALSA's file and null plugins take samples as fast as they come; the device
// is held to real time all the same, so a second of a run records about a
// second of samples (and not as many as the processor can render).
TEST(AlsaDevice, DeviceThatNeverBlocksIsHeldToRealTime) {
  using namespace std::chrono_literals;
  const AlsaRecording recording;
  CountedSilence source;
  std::unique_ptr<AudioDevice> device = openAlsaAudioDevice(source);
  ASSERT_NE(device, nullptr);
  const double rate = static_cast<double>(device->sampleRateHz());
  const auto began = std::chrono::steady_clock::now();
  device->start();
  std::this_thread::sleep_for(1s);
  device.reset();
  const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - began;
  // Ahead of real time by the device's buffer (40 ms) at most; behind it by
  // what a loaded machine may delay the writer's last wake.
  const double recorded = static_cast<double>(readSamples(recording.file).size()) / rate;
  EXPECT_NEAR(recorded, ran.count(), 0.1) << "recorded " << recorded << " s in " << ran.count() << " s";
  EXPECT_NEAR(static_cast<double>(source.given.load()) / rate, ran.count(), 0.1);
}

// Devices ALSA cannot open: a card that is not there, a plugin of no known
// type, a configuration it cannot read. None opens, the schedule keeps the
// tunes' timing, and ALSA's complaints stay off the terminal.
TEST(AlsaDevice, NoDeviceStaysSilentAndQuiet) {
  const std::vector<std::string> configurations = {
      "pcm.!default { type hw card 7 }\n",
      "pcm.!default { type no_such_plugin }\n",
      "pcm.!default {\n",
  };
  for (const std::string& configuration : configurations) {
    SCOPED_TRACE(configuration);
    const AlsaConfiguration alsa(configuration);
    CapturedStandardError captured;
    VirtualClock clock;
    ClockedSound reference(clock);
    {
      DeviceSound sound(clock, openAlsaAudioDevice);
      sound.enqueue({1355, kTuneSoundingTicks, kTuneSilentTicks});
      reference.enqueue({1355, kTuneSoundingTicks, kTuneSilentTicks});
      ASSERT_TRUE(waitUntil([&] { return settled(sound); }));
      EXPECT_EQ(sound.deviceState(), DeviceSound::DeviceState::Unavailable);
      clock.advanceTo(playerTicksToNanos(100));
      EXPECT_EQ(sound.busy(), reference.busy());
      EXPECT_EQ(sound.untilNextChange(), reference.untilNextChange());
    }
    EXPECT_EQ(captured.text(), "");
  }
}

}  // namespace
}  // namespace tallywick::testing
