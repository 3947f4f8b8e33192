// Sound through SDL's audio: recorded through its disk driver and measured;
// the schedule's timing kept when no device opens or the device fails; and
// nothing written to the terminal by the libraries underneath.
#include "console/sound/device_sound.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "console/player/tone_renderer.hpp"
#include "console/sdl/sdl_audio_device.hpp"
#include "support/captured_standard_error.hpp"
#include "support/fake_clock.hpp"
#include "support/real_time.hpp"
#include "support/recorded_sound.hpp"
#include "support/scoped_environment.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

namespace tallywick::testing {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<DeviceSound> deviceSound(TimeSource& clock) {
  return std::make_unique<DeviceSound>(clock, openSdlAudioDevice);
}

TEST(DeviceSound, RecordingHasPitchAndLength) {
  const std::vector<Note> notes = tunesToRecord();
  std::int64_t rate = 0;
  std::vector<float> samples;
  ASSERT_NO_FATAL_FAILURE(recordOnSdlDisk("tallywick-sound", openSdlAudioDevice, notes, rate, samples));

  // The schedule's clock ran on while the device opened; the first note is
  // whole all the same, heard that much late.
  expectRecordingAsScheduled(samples, notes, rate);
}

// Everything the drill's waits see, at moments across a run of 33 notes.
struct Observation {
  int waiting;
  bool busy;
  friend bool operator==(const Observation&, const Observation&) = default;
};

std::vector<Observation> observeRun(SoundOutput& sound, VirtualClock& clock, Nanos from, Nanos end) {
  std::vector<Observation> seen;
  for (Nanos t = from; t <= end; t += 20ms) {
    clock.advanceTo(t);
    seen.push_back({sound.waitingNotes(), sound.busy()});
  }
  return seen;
}

TEST(DeviceSound, NoDeviceKeepsTheTiming) {
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  const Note note{1355, kTuneSoundingTicks, kTuneSilentTicks};
  VirtualClock clock, referenceClock;
  const auto sound = deviceSound(clock);
  ClockedSound reference(referenceClock);
  for (int i = 0; i < 33; ++i) {
    sound->enqueue(note);
    reference.enqueue(note);
  }
  ASSERT_TRUE(waitUntil([&] { return settled(*sound); }));
  EXPECT_EQ(sound->deviceState(), DeviceSound::DeviceState::Unavailable);
  EXPECT_FALSE(sound->deviceFollows());
  const Nanos end = playerTicksToNanos(33 * 155) + 100ms;
  EXPECT_EQ(observeRun(*sound, clock, 0s, end), observeRun(reference, referenceClock, 0s, end));
  EXPECT_FALSE(sound->busy());
}

// A named pipe as the disk driver's file: the test decides when the device
// can open (the writer waits for a reader) and when it fails (the reader goes).
struct PipeRecording {
  std::filesystem::path folder = scratchFolder("tallywick-sound");
  std::filesystem::path path = folder / "pipe";
  int reader = -1;

  PipeRecording() {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  }
  ~PipeRecording() {
    closeReader();
    std::filesystem::remove_all(folder);
  }
  void openReader() { reader = open(path.c_str(), O_RDONLY | O_NONBLOCK); }
  // Reads what has arrived, up to about `most` bytes, without waiting.
  std::size_t drain(std::size_t most) {
    std::size_t got = 0;
    char buffer[4096];
    while (got < most) {
      const ssize_t n = read(reader, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
      got += static_cast<std::size_t>(n);
    }
    return got;
  }
  // Reads until the writer has closed its end.
  void drainUntilClosed() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(reader, buffer, sizeof buffer);
      if (n == 0) return;
      if (n < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        bytes.insert(bytes.end(), buffer, buffer + n);
      }
    }
  }
  std::vector<float> samples() const {
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
  }
  std::vector<char> bytes;
  void closeReader() {
    if (reader >= 0) close(reader);
    reader = -1;
  }
};

// A write to a pipe nobody reads raises SIGPIPE on the audio thread.
struct IgnoreBrokenPipes {
  IgnoreBrokenPipes() { old = std::signal(SIGPIPE, SIG_IGN); }
  ~IgnoreBrokenPipes() { std::signal(SIGPIPE, old); }
  void (*old)(int);
};

TEST(DeviceSound, FailingDeviceLeavesSchedule) {
  const IgnoreBrokenPipes ignore;
  PipeRecording pipe;
  pipe.openReader();
  const DiskDriver disk(pipe.path.string());
  VirtualClock clock, referenceClock;
  ClockedSound reference(referenceClock);
  const auto sound = deviceSound(clock);

  const std::vector<Note> notes = bothTunes();
  for (const Note& n : notes) {
    sound->enqueue(n);
    reference.enqueue(n);
  }
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 20);
    return settled(*sound);
  }));
  ASSERT_EQ(sound->deviceState(), DeviceSound::DeviceState::Open);
  ASSERT_TRUE(sound->deviceFollows());
  // Listen until two notes have been heard, then break the device.
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 16);
    return sound->notesRenderedByDevice() >= 2;
  }));
  pipe.closeReader();
  EXPECT_LT(sound->notesRenderedByDevice(), notes.size());

  // While the schedule runs, the waits see exactly what they would see
  // without a device.
  const Nanos end = reference.endsAt();
  EXPECT_EQ(observeRun(*sound, clock, 0s, end - 1ns), observeRun(reference, referenceClock, 0s, end - 1ns));
  // After it, the device's lag is waited for only so long.
  clock.advanceTo(end + kDeviceLagLimit);
  EXPECT_FALSE(sound->busy());
  EXPECT_FALSE(sound->deviceFollows());
  EXPECT_EQ(sound->untilNextChange(), Nanos::max());

  // And a later tune keeps the schedule's timing, whatever becomes of the
  // device it asks for (here: one that cannot open, for nobody reads).
  clock.advanceTo(10s);
  referenceClock.advanceTo(10s);
  sound->enqueue(notes.front());
  reference.enqueue(notes.front());
  EXPECT_EQ(observeRun(*sound, clock, 10s, 11s), observeRun(reference, referenceClock, 10s, 11s));
}

TEST(DeviceSound, LateDeviceJoinsWhereItStands) {
  PipeRecording pipe;
  const DiskDriver disk(pipe.path.string());
  VirtualClock clock;
  auto sound = deviceSound(clock);
  // No reader yet, so the device cannot open: the tune starts on the
  // schedule alone.
  const std::vector<Note> tune = readNotes(kRisingTune);
  for (const Note& n : tune)
    sound->enqueue(n);
  ASSERT_TRUE(waitUntil([&] { return sound->deviceState() == DeviceSound::DeviceState::Opening; }));
  // Halfway through the second note's tone, the device can open.
  clock.advanceTo(playerTicksToNanos(155 + 68));
  EXPECT_TRUE(sound->busy());
  pipe.openReader();
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 20);
    return sound->deviceState() == DeviceSound::DeviceState::Open;
  }));
  EXPECT_TRUE(sound->deviceFollows());
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 20);
    return sound->notesRenderedByDevice() == 3;
  }));
  const std::int64_t rate = sound->deviceSampleRateHz();
  // The device writes its last buffers while it closes.
  std::thread closing([&] { sound.reset(); });
  pipe.drainUntilClosed();
  closing.join();

  // The rest of the second note, then the last two whole.
  const std::vector<MeasuredTone> tones = measureTones(pipe.samples(), rate, kToneAmplitude);
  const std::vector<Note> heard(tune.begin() + 1, tune.end());
  expectHeardAsScheduled(tones, heard, 1, rate);
  ASSERT_FALSE(tones.empty());
  EXPECT_LT(tones[0].endSample - tones[0].startSample, ticksToSamples(kTuneSoundingTicks - 60, rate));
}

TEST(DeviceSound, QuietSpellClosesAndReopens) {
  const std::filesystem::path folder = scratchFolder("tallywick-sound");
  const std::filesystem::path recording = folder / "tunes.raw";
  const DiskDriver disk(recording.string());
  VirtualClock clock;
  const auto sound = deviceSound(clock);
  const std::vector<Note> tune = readNotes(kRisingTune);
  for (const Note& n : tune)
    sound->enqueue(n);
  ASSERT_TRUE(waitUntil([&] { return sound->notesRenderedByDevice() == tune.size(); }));
  EXPECT_EQ(sound->deviceState(), DeviceSound::DeviceState::Open) << "closed before the grace";
  // The grace runs out on the schedule's clock, which keeps real time from
  // the last moment the drill looked at it.
  ASSERT_TRUE(waitUntil([&] { return sound->deviceState() == DeviceSound::DeviceState::Closed; }));
  EXPECT_EQ(sound->devicesOpened(), 1u);

  // A minute later, the next tune opens a device again (the disk driver
  // starts its file afresh) and is heard with every note.
  clock.advanceTo(60s);
  std::vector<Note> next = readNotes(kFallingTune);
  for (const Note& n : next)
    sound->enqueue(n);
  sound->enqueue(next.front());  // so the last note's silence ends somewhere
  ASSERT_TRUE(
      waitUntil([&] { return sound->devicesOpened() == 2u && sound->notesRenderedByDevice() == next.size() + 1; }));
  const std::int64_t rate = sound->deviceSampleRateHz();
  ASSERT_TRUE(waitUntil([&] { return sound->deviceState() == DeviceSound::DeviceState::Closed; }));

  std::vector<MeasuredTone> tones = measureTones(readSamples(recording), rate, kToneAmplitude);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(tones.size(), next.size() + 1);
  tones.pop_back();
  // The first note of the second run is whole too.
  expectHeardAsScheduled(tones, next, 0, rate);
}

// ---------------------------------------------------------------- the terminal

TEST(DeviceSound, LibrariesStayOffTheTerminal) {
  const std::filesystem::path folder = scratchFolder("tallywick-sound");
  // Whatever this machine has: SDL's own choice, each real driver by name
  // (here without a sound card or server they fail, and alsa-lib complains
  // unless silenced), a driver that does not exist, and the disk driver.
  const std::vector<std::optional<std::string>> drivers = {std::nullopt, "alsa",           "pulseaudio",
                                                           "pipewire",   "no-such-driver", "disk"};
  for (const std::optional<std::string>& driverName : drivers) {
    SCOPED_TRACE(driverName.value_or("(SDL's choice)"));
    const ScopedEnvironment driver("SDL_AUDIODRIVER", driverName);
    const ScopedEnvironment file("SDL_DISKAUDIOFILE", (folder / "out.raw").string());
    CapturedStandardError captured;
    {
      VirtualClock clock;
      const auto sound = deviceSound(clock);
      sound->enqueue({1355, 10, 1});
      ASSERT_TRUE(waitUntil([&] { return settled(*sound); }));
    }
    EXPECT_EQ(captured.text(), "");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallywick::testing
