// The sound's own thread with a device the test drives: when a device is
// opened and closed, what it is given when it opens late, the first note of a
// run heard whole, a device at a rate of its own, getting ready, silencing, a
// lost device, and an open or close that never returns not holding the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/player/tone_renderer.hpp"
#include "console/sound/device_sound.hpp"
#include "support/fake_clock.hpp"
#include "support/real_time.hpp"
#include "support/recorded_sound.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

namespace tallywick::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kRate = 48000;

// Devices that render only when the test pulls samples from them, and whose
// open and close can be held until the test lets them go.
class FakeDevices {
 public:
  // Devices that grant `rateHz`, whatever was asked for.
  explicit FakeDevices(std::int64_t rateHz = kRate) { state_->rateHz = rateHz; }
  ~FakeDevices() {
    // A thread abandoned in an open or a close may finish now.
    letOpenReturn();
    letCloseReturn();
  }

  AudioDeviceOpener opener() {
    return [state = state_](SampleSource& source) -> std::unique_ptr<AudioDevice> {
      std::unique_lock<std::mutex> lock(state->mutex);
      ++state->opening;
      state->changed.wait(lock, [&] { return state->openMayReturn; });
      if (state->openFails) return nullptr;
      state->source = &source;
      ++state->opened;
      return std::make_unique<Device>(state);
    };
  }

  void holdOpen() {
    set([](State& s) { s.openMayReturn = false; });
  }
  void letOpenReturn() {
    set([](State& s) { s.openMayReturn = true; });
  }
  void holdClose() {
    set([](State& s) { s.closeMayReturn = false; });
  }
  void letCloseReturn() {
    set([](State& s) { s.closeMayReturn = true; });
  }
  void failOpens() {
    set([](State& s) { s.openFails = true; });
  }

  int opening() const {
    return get([](const State& s) { return s.opening; });
  }
  int opened() const {
    return get([](const State& s) { return s.opened; });
  }
  int closed() const {
    return get([](const State& s) { return s.closed; });
  }
  bool started() const {
    return get([](const State& s) { return s.started; });
  }

  // Pulls `count` samples, as the device's thread would.
  std::vector<float> pull(std::size_t count) {
    std::vector<float> samples(count);
    const std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->source != nullptr && state_->started) state_->source->fill(samples);
    return samples;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool openMayReturn = true, closeMayReturn = true, openFails = false, started = false;
    int opening = 0, opened = 0, closed = 0;
    std::int64_t rateHz = kRate;
    SampleSource* source = nullptr;
  };

  class Device final : public AudioDevice {
   public:
    explicit Device(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ~Device() override {
      std::unique_lock<std::mutex> lock(state_->mutex);
      state_->started = false;
      state_->source = nullptr;
      state_->changed.wait(lock, [&] { return state_->closeMayReturn; });
      ++state_->closed;
    }
    std::int64_t sampleRateHz() const override { return state_->rateHz; }
    void start() override {
      const std::lock_guard<std::mutex> lock(state_->mutex);
      state_->started = true;
    }

   private:
    std::shared_ptr<State> state_;
  };

  template <typename Change>
  void set(Change change) {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    change(*state_);
    state_->changed.notify_all();
  }
  template <typename Read>
  int get(Read read) const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return read(*state_);
  }

  // Shared with the devices, which may outlive a test that abandons them.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

const Note kTuneNote{1355, kTuneSoundingTicks, kTuneSilentTicks};

TEST(DeviceKeeper, OpensOnlyWhenANoteIsToPlay) {
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  EXPECT_FALSE(sound.busy());
  EXPECT_EQ(devices.opening(), 0) << "nothing to play, nothing opened";
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return sound.deviceState() == DeviceSound::DeviceState::Open; }));
  EXPECT_EQ(devices.opened(), 1);
  EXPECT_TRUE(devices.started());
  EXPECT_TRUE(sound.deviceFollows());
}

TEST(DeviceKeeper, LateOpenHearsTheRest) {
  FakeDevices devices;
  devices.holdOpen();
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  const std::vector<Note> tune = readNotes(kRisingTune);
  for (const Note& n : tune)
    sound.enqueue(n);
  ASSERT_TRUE(waitUntil([&] { return devices.opening() == 1; }));
  // The open returns in the third note's silent part.
  clock.advanceTo(playerTicksToNanos(2 * 155 + 140));
  EXPECT_TRUE(sound.busy());
  devices.letOpenReturn();
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));

  // The rest of the third note's silence, then the last note whole.
  const std::vector<float> samples = devices.pull(static_cast<std::size_t>(kRate));
  const std::vector<MeasuredTone> tones = measureTones(samples, kRate, kToneAmplitude);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].frequencyHz * tune[3].divisor / 1193180.0 - 1.0, 0.0, 1e-4);
  // It starts where the third note's silence ends: 15 ticks on, less the
  // real time between the test's look at the clock and the join (the
  // renderer's own delay added).
  const double tickSamples = 2048.0 * kRate / 1193180.0;
  const double expectedStart = 15.0 * tickSamples + kStepHalfWidth;
  EXPECT_LE(tones[0].startSample, expectedStart + 1.0);
  EXPECT_GT(tones[0].startSample, expectedStart - 10.0 * tickSamples);
  EXPECT_NEAR(tones[0].endSample - tones[0].startSample, kTuneSoundingTicks * tickSamples, 1.0);
  EXPECT_EQ(sound.notesRenderedByDevice(), 2u);
}

// Every note of `notes` heard at its pitch, sounding and silent for as many
// samples as its ticks take at `rate`, give or take one.
void expectEveryNoteWhole(const std::vector<float>& samples, const std::vector<Note>& notes, std::int64_t rate) {
  const std::vector<MeasuredTone> tones = measureTones(samples, rate, kToneAmplitude);
  ASSERT_EQ(tones.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_NEAR(tones[i].frequencyHz * notes[i].divisor / 1193180.0 - 1.0, 0.0, 1e-4);
    EXPECT_NEAR(tones[i].endSample - tones[i].startSample, ticksToSamples(notes[i].soundingTicks, rate), 1.0);
    if (i + 1 < notes.size()) {
      EXPECT_NEAR(tones[i + 1].startSample - tones[i].endSample, ticksToSamples(notes[i].silentTicks, rate), 1.0);
    }
  }
}

// A device that takes `openTakes` of the schedule's time to open, for a tune
// enqueued at `tuneAt`.
std::vector<float> heardAfterSlowOpen(FakeDevices& devices, DeviceSound& sound, VirtualClock& clock, Nanos tuneAt,
                                      Nanos openTakes, const std::vector<Note>& tune) {
  devices.holdOpen();
  const int opensBefore = devices.opening();
  clock.advanceTo(tuneAt);
  for (const Note& n : tune)
    sound.enqueue(n);
  EXPECT_TRUE(waitUntil([&] { return devices.opening() == opensBefore + 1; }));
  clock.advanceTo(tuneAt + openTakes);
  EXPECT_TRUE(sound.busy());  // the drill looks at the clock meanwhile
  devices.letOpenReturn();
  EXPECT_TRUE(waitUntil([&] { return devices.started(); }));
  return devices.pull(static_cast<std::size_t>(2 * kRate));
}

TEST(DeviceKeeper, FirstNoteOfARunIsWhole) {
  std::vector<Note> tune = readNotes(kRisingTune);
  tune.push_back(tune.front());  // so the last note's silence ends somewhere
  // Loading a library on a cold disk, starting a sound server, a quick open.
  for (const Nanos openTakes : std::vector<Nanos>{0ms, 3ms, 10ms, 40ms}) {
    SCOPED_TRACE(std::to_string(openTakes.count()) + " ns to open");
    FakeDevices devices;
    VirtualClock clock;
    DeviceSound sound(clock, devices.opener());
    expectEveryNoteWhole(heardAfterSlowOpen(devices, sound, clock, 0s, openTakes, tune), tune, kRate);
  }
}

TEST(DeviceKeeper, FirstNoteAfterQuietSpellIsWhole) {
  std::vector<Note> tune = readNotes(kFallingTune);
  tune.push_back(tune.front());
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  heardAfterSlowOpen(devices, sound, clock, 0s, 10ms, tune);
  clock.advanceTo(playerTicksToNanos(4 * 155));
  EXPECT_FALSE(sound.busy());
  ASSERT_TRUE(waitUntil([&] { return devices.closed() == 1; }, 3s));
  // The next run opens a device again, as slowly.
  expectEveryNoteWhole(heardAfterSlowOpen(devices, sound, clock, 60s, 10ms, tune), tune, kRate);
}

// A device may grant another rate than the one asked for: the renderer
// follows it, so the tunes keep their pitch and their lengths.
TEST(DeviceKeeper, GrantedRateKeepsPitchAndLength) {
  std::vector<Note> tunes = bothTunes();
  tunes.push_back(tunes.front());
  for (const std::int64_t rateHz : {44100, 48000, 22050, 96000}) {
    SCOPED_TRACE(std::to_string(rateHz) + " Hz granted");
    FakeDevices devices(rateHz);
    VirtualClock clock;
    DeviceSound sound(clock, devices.opener());
    for (const Note& n : tunes)
      sound.enqueue(n);
    ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
    EXPECT_EQ(sound.deviceSampleRateHz(), rateHz);
    expectEveryNoteWhole(devices.pull(static_cast<std::size_t>(3 * rateHz)), tunes, rateHz);
  }
}

// What the device needs is loaded on the sound's thread, once, when the drill
// says a note may come: the note then waits only for the open.
TEST(DeviceKeeper, GetsReadyOnItsOwnThreadOnce) {
  struct Loads {
    std::mutex mutex;
    int count = 0;
    int opensBeforeFirst = -1;
    std::thread::id where;
  };
  const auto loads = std::make_shared<Loads>();
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener(), [loads, &devices] {
    const std::lock_guard<std::mutex> lock(loads->mutex);
    if (loads->count++ == 0) loads->opensBeforeFirst = devices.opening();
    loads->where = std::this_thread::get_id();
  });
  const auto count = [&] {
    const std::lock_guard<std::mutex> lock(loads->mutex);
    return loads->count;
  };
  EXPECT_FALSE(sound.ready());
  sound.getReady();
  ASSERT_TRUE(waitUntil([&] { return sound.ready(); }));
  EXPECT_EQ(count(), 1);
  EXPECT_NE(loads->where, std::this_thread::get_id());
  EXPECT_EQ(devices.opening(), 0) << "getting ready opens no device";
  sound.getReady();
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(loads->opensBeforeFirst, 0);
}

TEST(DeviceKeeper, FirstNoteLoadsWhenNotReady) {
  const auto loadsBeforeOpen = std::make_shared<std::atomic<int>>(-1);
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener(),
                    [&devices, loadsBeforeOpen] { loadsBeforeOpen->store(devices.opening()); });
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
  EXPECT_TRUE(sound.ready());
  EXPECT_EQ(loadsBeforeOpen->load(), 0) << "loaded before the device was opened";
}

TEST(DeviceKeeper, ClosesAfterGraceReopens) {
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
  devices.pull(static_cast<std::size_t>(kRate));  // the note, played out
  EXPECT_EQ(sound.notesRenderedByDevice(), 1u);
  // The schedule's clock runs in real time from the drill's last look at it:
  // the grace ends a second after the note.
  clock.advanceTo(playerTicksToNanos(155));
  EXPECT_FALSE(sound.busy());
  ASSERT_TRUE(waitUntil([&] { return devices.closed() == 1; }, 3s));
  EXPECT_EQ(sound.deviceState(), DeviceSound::DeviceState::Closed);

  clock.advanceTo(60s);
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.opened() == 2 && devices.started(); }));
  EXPECT_TRUE(sound.deviceFollows());
}

TEST(DeviceKeeper, SilenceStopsTheSoundAtOnce) {
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  for (const Note& n : readNotes(kRisingTune))
    sound.enqueue(n);
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
  const std::vector<float> before = devices.pull(1024);
  EXPECT_GT(*std::max_element(before.begin(), before.end()), 0.2f);

  sound.silence();
  EXPECT_FALSE(sound.busy()) << "the end does not wait for silenced notes";
  const std::vector<float> after = devices.pull(1024);
  EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0.0f);
  EXPECT_EQ(*std::min_element(after.begin(), after.end()), 0.0f);
  ASSERT_TRUE(waitUntil([&] { return devices.closed() == 1; }));
}

TEST(DeviceKeeper, LaggingDeviceIsLetGo) {
  FakeDevices devices;
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
  // The device takes nothing: the end waits for it only so long.
  clock.advanceTo(playerTicksToNanos(155));
  EXPECT_TRUE(sound.busy());
  clock.advanceTo(playerTicksToNanos(155) + kDeviceLagLimit);
  EXPECT_FALSE(sound.busy());
  ASSERT_TRUE(waitUntil([&] { return devices.closed() == 1; }));
  // The next tune asks for a device again.
  clock.advanceTo(10s);
  sound.enqueue(kTuneNote);
  EXPECT_TRUE(waitUntil([&] { return devices.opened() == 2; }));
}

TEST(DeviceKeeper, FailedOpenIsTriedAgainLater) {
  FakeDevices devices;
  devices.failOpens();
  VirtualClock clock;
  DeviceSound sound(clock, devices.opener());
  sound.enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return sound.deviceState() == DeviceSound::DeviceState::Unavailable; }));
  EXPECT_EQ(devices.opening(), 1) << "one try for one note";
  clock.advanceTo(10s);
  sound.enqueue(kTuneNote);
  EXPECT_TRUE(waitUntil([&] { return devices.opening() == 2; }));
}

TEST(DeviceKeeper, HungOpenDoesNotHoldTheEnd) {
  FakeDevices devices;
  devices.holdOpen();
  VirtualClock clock;
  auto sound = std::make_unique<DeviceSound>(clock, devices.opener());
  sound->enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.opening() == 1; }));
  EXPECT_TRUE(endsPromptly(std::move(sound)));
}

TEST(DeviceKeeper, HungCloseDoesNotHoldTheEnd) {
  FakeDevices devices;
  devices.holdClose();
  VirtualClock clock;
  auto sound = std::make_unique<DeviceSound>(clock, devices.opener());
  sound->enqueue(kTuneNote);
  ASSERT_TRUE(waitUntil([&] { return devices.started(); }));
  devices.pull(static_cast<std::size_t>(kRate));
  EXPECT_TRUE(endsPromptly(std::move(sound)));
  EXPECT_EQ(devices.closed(), 0) << "the close is still waiting";
}

}  // namespace
}  // namespace tallywick::testing
