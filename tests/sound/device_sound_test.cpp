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
#include "sound/fake_clock.hpp"
#include "sound/tunes.hpp"
#include "support/real_time.hpp"
#include "support/scoped_environment.hpp"
#include "support/tone_measure.hpp"

namespace tallywick::testing {
namespace {

using namespace std::chrono_literals;

// SDL's disk driver, writing what it is given to `path` as raw samples at
// twenty times real time (a millisecond for each 512-sample buffer).
struct DiskDriver {
  explicit DiskDriver(const std::string& path) : file("SDL_DISKAUDIOFILE", path) {}
  ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnvironment file;
  ScopedEnvironment delay{"SDL_DISKAUDIODELAY", "1"};
};

std::vector<float> readSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

double ticksToSamples(std::uint32_t ticks, std::int64_t rate) {
  return static_cast<double>(ticks) * 2048.0 * static_cast<double>(rate) / 1193180.0;
}

TEST(DeviceSound, TunesRecordedThroughTheDiskDriverHaveTheirPitchesAndLengths) {
  const std::filesystem::path folder = scratchFolder("tallywick-sound");
  const std::filesystem::path recording = folder / "tunes.raw";
  std::vector<Note> notes = bothTunes();
  notes.push_back(notes.front());  // so the last note's silence ends somewhere
  std::int64_t rate = 0;
  {
    const DiskDriver disk(recording.string());
    FakeClock clock;
    DeviceSound sound(clock);
    ASSERT_TRUE(waitUntil([&] { return sound.deviceState() != DeviceSound::DeviceState::Opening; }));
    ASSERT_EQ(sound.deviceState(), DeviceSound::DeviceState::Open);
    rate = sound.deviceSampleRateHz();
    for (const Note& n : notes)
      sound.enqueue(n);
    EXPECT_TRUE(sound.deviceFollows());
    EXPECT_TRUE(waitUntil([&] { return sound.notesRenderedByDevice() == notes.size(); }));
  }
  const std::vector<float> samples = readSamples(recording);
  std::filesystem::remove_all(folder);

  const std::vector<MeasuredTone> tones = measureTones(samples, rate, kToneAmplitude);
  ASSERT_EQ(tones.size(), notes.size());
  double expectedStart = 0;
  for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    const double sounding = ticksToSamples(notes[i].soundingTicks, rate);
    const double silent = ticksToSamples(notes[i].silentTicks, rate);
    EXPECT_NEAR(tones[i].startSample - tones[0].startSample, expectedStart, 0.5);
    EXPECT_NEAR(tones[i].endSample - tones[i].startSample, sounding, 1.0);
    EXPECT_NEAR(tones[i + 1].startSample - tones[i].endSample, silent, 1.0);
    EXPECT_NEAR(tones[i].frequencyHz * notes[i].divisor / 1193180.0 - 1.0, 0.0, 1e-4);
    expectedStart += sounding + silent;
  }
}

// Everything the drill's waits see, at moments across a run of 33 notes.
struct Observation {
  int waiting;
  bool busy;
  friend bool operator==(const Observation&, const Observation&) = default;
};

std::vector<Observation> observeRun(SoundOutput& sound, FakeClock& clock, Nanos end) {
  std::vector<Observation> seen;
  for (Nanos t{0}; t <= end; t += 20ms) {
    clock.set(t);
    seen.push_back({sound.waitingNotes(), sound.busy()});
  }
  return seen;
}

TEST(DeviceSound, WithoutADeviceTheScheduleKeepsItsTiming) {
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  const Note note{1355, kTuneSoundingTicks, kTuneSilentTicks};
  FakeClock clock, referenceClock;
  DeviceSound sound(clock);
  ClockedSound reference(referenceClock);
  ASSERT_TRUE(waitUntil([&] { return sound.deviceState() != DeviceSound::DeviceState::Opening; }));
  EXPECT_EQ(sound.deviceState(), DeviceSound::DeviceState::Unavailable);
  for (int i = 0; i < 33; ++i) {
    sound.enqueue(note);
    reference.enqueue(note);
  }
  EXPECT_FALSE(sound.deviceFollows());
  const Nanos end = playerTicksToNanos(33 * 155) + 100ms;
  EXPECT_EQ(observeRun(sound, clock, end), observeRun(reference, referenceClock, end));
  EXPECT_FALSE(sound.busy());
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

TEST(DeviceSound, ADeviceFailingMidRunLeavesTheScheduleToGoOnSilently) {
  const IgnoreBrokenPipes ignore;
  PipeRecording pipe;
  pipe.openReader();
  const DiskDriver disk(pipe.path.string());
  FakeClock clock, referenceClock;
  ClockedSound reference(referenceClock);
  DeviceSound sound(clock);
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 20);
    return sound.deviceState() != DeviceSound::DeviceState::Opening;
  }));
  ASSERT_EQ(sound.deviceState(), DeviceSound::DeviceState::Open);

  const std::vector<Note> notes = bothTunes();
  for (const Note& n : notes) {
    sound.enqueue(n);
    reference.enqueue(n);
  }
  ASSERT_TRUE(sound.deviceFollows());
  // Listen until two notes have been heard, then break the device.
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 16);
    return sound.notesRenderedByDevice() >= 2;
  }));
  pipe.closeReader();
  EXPECT_LT(sound.notesRenderedByDevice(), notes.size());

  // While the schedule runs, the waits see exactly what they would see
  // without a device.
  const Nanos end = reference.endsAt();
  EXPECT_EQ(observeRun(sound, clock, end - 1ns), observeRun(reference, referenceClock, end - 1ns));
  // After it, the device's lag is waited for only so long.
  clock.set(end + kDeviceLagLimit);
  EXPECT_FALSE(sound.busy());
  EXPECT_TRUE(sound.deviceLost());
  EXPECT_EQ(sound.untilNextChange(), Nanos::max());

  // And later tunes keep the schedule's timing with nothing sent anywhere.
  clock.set(10s);
  sound.enqueue(notes.front());
  EXPECT_FALSE(sound.deviceFollows());
  EXPECT_TRUE(sound.busy());
  clock.set(10s + playerTicksToNanos(155));
  EXPECT_FALSE(sound.busy());
}

TEST(DeviceSound, TheDeviceJoinsOnlyWhenNothingIsScheduled) {
  PipeRecording pipe;
  const DiskDriver disk(pipe.path.string());
  FakeClock clock;
  auto sound = std::make_unique<DeviceSound>(clock);
  // No reader yet, so the device cannot be open: this note is the
  // schedule's alone.
  sound->enqueue({1694, kTuneSoundingTicks, kTuneSilentTicks});
  EXPECT_EQ(sound->deviceState(), DeviceSound::DeviceState::Opening);
  pipe.openReader();
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 20);
    return sound->deviceState() == DeviceSound::DeviceState::Open;
  }));
  // Open now, but a note still sounds on the schedule: joining here would
  // start this one early.
  sound->enqueue({1506, kTuneSoundingTicks, kTuneSilentTicks});
  EXPECT_FALSE(sound->deviceFollows());
  clock.set(playerTicksToNanos(2 * 155));
  sound->enqueue({1355, kTuneSoundingTicks, kTuneSilentTicks});
  EXPECT_TRUE(sound->deviceFollows());
  ASSERT_TRUE(waitUntil([&] {
    pipe.drain(1 << 20);
    return sound->notesRenderedByDevice() == 1;
  }));
  const std::int64_t rate = sound->deviceSampleRateHz();
  // The device writes its last buffers while it closes.
  std::thread closing([&] { sound.reset(); });
  pipe.drainUntilClosed();
  closing.join();

  const std::vector<MeasuredTone> tones = measureTones(pipe.samples(), rate, kToneAmplitude);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].frequencyHz, 1193180.0 / 1355, 0.01);
}

// ---------------------------------------------------------------- the terminal

// Catches everything written to file descriptor 2 while it lives.
class CapturedStandardError {
 public:
  CapturedStandardError() : file_(std::tmpfile()), saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fileno(file_), 2);
  }
  ~CapturedStandardError() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;)
      out.push_back(static_cast<char>(c));
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

TEST(DeviceSound, LibrariesWriteNothingToTheTerminal) {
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
      FakeClock clock;
      DeviceSound sound(clock);
      ASSERT_TRUE(waitUntil([&] { return sound.deviceState() != DeviceSound::DeviceState::Opening; }));
      sound.enqueue({1355, 10, 1});
    }
    EXPECT_EQ(captured.text(), "");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallywick::testing
