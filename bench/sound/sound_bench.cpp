// sound_bench: figures for the drill's sound.
//   1. Each note of both tunes, rendered offline at 44100 and 48000 Hz and
//      recorded through SDL's disk driver: expected and measured pitch, the
//      relative error, expected and measured sounding and silent samples.
//   2. Processor time to render a second of tune.
//   3. How long openSoundOutput takes to return, and how long the device
//      takes to open or to be found missing, with SDL's own choice of driver
//      (on a machine without sound: none) and with the disk driver.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/music.hpp"
#include "console/player/tone_renderer.hpp"
#include "console/sdl/sdl_audio_device.hpp"
#include "console/sound/device_sound.hpp"
#include "console/sound/sound_output.hpp"
#include "support/tone_measure.hpp"
#include "support/tunes.hpp"

namespace {

using namespace tallywick;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A clock that stands still: the tick count stays 0, the next tick is put as far off as Nanos can
// hold, and steadyNow repeats `now`, which nothing here moves. The sound objects built on it
// therefore get no progress from their clock.
class StillClock final : public TimeSource {
 public:
  std::int64_t ticksSinceMidnight() override { return 0; }
  Nanos untilNextTick() override { return Nanos::max(); }
  Nanos steadyNow() override { return now; }
  Nanos now{0};
};

// One player tick is 2048 / 1193180 s. At 48000 Hz, 136 ticks make 136 * 2048 * 48000 / 1193180 =
// 11204.80 samples. The fraction is kept, because the lengths are judged against a budget of one
// sample and rounding would use up part of it.
double ticksToSamples(std::uint32_t ticks, std::int64_t rate) {
  return static_cast<double>(ticks) * 2048.0 * static_cast<double>(rate) / 1193180.0;
}

// The largest deviations so far: pitch as a fraction of the expected frequency, length in samples.
// Both start at 0 and only ever grow through std::max.
struct Worst {
  double pitch = 0, length = 0;
};

// `notes` are followed in the recording by one more note, so that the last
// one's silence is measurable; `offset` is where the first one starts.
Worst report(const char* source, std::int64_t rate, const std::vector<Note>& notes, const std::vector<float>& samples) {
  const std::vector<MeasuredTone> tones = measureTones(samples, rate, kToneAmplitude);
  std::printf("\n%s, %lld Hz: %zu tones found\n", source, static_cast<long long>(rate), tones.size());
  std::printf("%-5s %8s %12s %12s %10s %10s %10s %9s %9s\n", "note", "divisor", "expected Hz", "measured Hz",
              "rel. error", "sound exp", "sound got", "quiet exp", "quiet got");
  Worst worst;
  // The loop below reads tones[i + 1] to find where a silence ends, so n notes need n + 1 tones.
  if (tones.size() < notes.size() + 1) {
    std::printf("  (too few tones to compare)\n");
    // Infinity survives every later std::max, so a recording with too few tones makes the whole
    // run exit with 1.
    worst.pitch = worst.length = INFINITY;
    return worst;
  }
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const double expectedHz = 1193180.0 / notes[i].divisor;
    // Signed and relative: divisor 1355 is due at 1193180 / 1355 = 880.58 Hz, so a tone measured
    // 0.88 Hz too high gives about 1e-3, the whole budget.
    const double error = tones[i].frequencyHz / expectedHz - 1.0;
    const double sounding = tones[i].endSample - tones[i].startSample;
    const double silent = tones[i + 1].startSample - tones[i].endSample;
    const double expectedSounding = ticksToSamples(notes[i].soundingTicks, rate);
    const double expectedSilent = ticksToSamples(notes[i].silentTicks, rate);
    std::printf("%-5zu %8u %12.4f %12.4f %10.2e %10.2f %10.2f %9.2f %9.2f\n", i + 1, notes[i].divisor, expectedHz,
                tones[i].frequencyHz, error, expectedSounding, sounding, expectedSilent, silent);
    worst.pitch = std::max(worst.pitch, std::fabs(error));
    worst.length = std::max({worst.length, std::fabs(sounding - expectedSounding), std::fabs(silent - expectedSilent)});
  }
  std::printf("worst pitch error %.2e (budget 1e-3), worst length error %.3f samples (budget 1)\n", worst.pitch,
              worst.length);
  return worst;
}

// Polls `done` until it holds, or gives up with false after 10 s. The condition is tested before
// the deadline and before any sleep, so one that already holds returns at once; otherwise the
// moment is seen some 100 us late at the least.
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = SteadyClock::now() + 10s;
  while (!done()) {
    if (SteadyClock::now() > deadline) return false;
    std::this_thread::sleep_for(100us);
  }
  return true;
}

// Returns the samples the disk driver wrote, or an empty vector when the device did not open.
// `rate` is set only once the device is open.
std::vector<float> recordThroughDiskDriver(const std::vector<Note>& notes, std::int64_t& rate) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tallywick-bench-" + std::to_string(getpid()))).string();
  // SDL reads these when it opens the device, so they have to be set before the DeviceSound below
  // exists. The short delay replaces the driver's pacing by real time, so the tunes need not last
  // as long as they would sound.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  {
    // The clock is declared first so that it outlives the sound that uses it. Both are destroyed
    // at the end of this block, before the file is read.
    StillClock clock;
    DeviceSound sound(clock, openSdlAudioDevice);
    for (const Note& n : notes)
      sound.enqueue(n);
    if (!waitUntil([&] { return sound.deviceState() != DeviceSound::DeviceState::Opening; }) ||
        sound.deviceState() != DeviceSound::DeviceState::Open) {
      std::printf("\nthe disk driver did not open\n");
      return {};
    }
    // The rate the device really got; the expected sample counts are worked out from it.
    rate = sound.deviceSampleRateHz();
    waitUntil([&] { return sound.notesRenderedByDevice() == notes.size(); });
  }
  // Cleared so that the later measurement of SDL's own choice of driver is not steered to the disk
  // driver.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  // The file is taken as bare floats. The division drops an incomplete last one: 4098 bytes give
  // 1024 samples, and only 4096 bytes are copied.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// Processor time of the whole process, all its threads together; time spent asleep does not count.
double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Hands out the notes round and round and never reports an end. It keeps a reference, so the
// vector must outlive it, and it must not be empty, since the index is taken modulo its size.
class RepeatingFeed final : public NoteFeed {
 public:
  explicit RepeatingFeed(const std::vector<Note>& notes) : notes_(notes) {}
  std::optional<Note> nextNote() override { return notes_[next_++ % notes_.size()]; }

 private:
  const std::vector<Note>& notes_;
  std::size_t next_ = 0;
};

// The audio callback's work: 512-sample buffers of the tunes without a pause.
void renderCost(const std::vector<Note>& notes) {
  constexpr std::int64_t kRate = 48000;
  constexpr std::int64_t kSeconds = 60;
  double start = processorSeconds();
  const std::unique_ptr<const StepTable> steps = makeStepTable();
  const double tableSeconds = processorSeconds() - start;

  ToneRenderer renderer = makeToneRenderer(*steps, kRate);
  RepeatingFeed feed(notes);
  std::vector<float> buffer(512);
  float peak = 0;  // reported, so the rendering cannot be optimised away
  start = processorSeconds();
  // 60 s at 48000 Hz are 2,880,000 samples, exactly 5625 buffers of 512.
  for (std::int64_t done = 0; done < kSeconds * kRate; done += 512) {
    renderSamples(renderer, feed, buffer);
    for (const float sample : buffer)
      peak = std::max(peak, std::fabs(sample));
  }
  const double spent = processorSeconds() - start;
  std::printf(
      "\nstep table built in %.2f ms; rendering at %lld Hz costs %.3f ms of processor a second of sound "
      "(%.3f %% of a core), peak level %.3f\n",
      tableSeconds * 1e3, static_cast<long long>(kRate), spent * 1e3 / kSeconds, spent * 100.0 / kSeconds, peak);
}

// A null `driver` leaves the choice to SDL. The disk driver is pointed at /dev/null, so timing it
// leaves no recording behind.
void openingTimes(const char* name, const char* driver) {
  if (driver != nullptr) setenv("SDL_AUDIODRIVER", driver, 1);
  if (driver != nullptr && std::strcmp(driver, "disk") == 0) setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  StillClock clock;
  const auto before = SteadyClock::now();
  std::unique_ptr<SoundOutput> output = openSoundOutput(clock);
  // Taken before the output is destroyed, so the first figure holds the opening call alone.
  const auto returned = SteadyClock::now();
  output.reset();
  auto device = std::make_unique<DeviceSound>(clock, openSdlAudioDevice);
  device->enqueue(Note{1355, 136, 19});
  const auto created = SteadyClock::now();
  waitUntil([&] { return device->deviceState() != DeviceSound::DeviceState::Opening; });
  const auto settled = SteadyClock::now();
  // Any state but Open is printed as unavailable, including a device still opening when the wait
  // gave up.
  const bool open = device->deviceState() == DeviceSound::DeviceState::Open;
  device.reset();
  const auto closed = SteadyClock::now();
  const auto us = [](auto d) { return std::chrono::duration<double, std::micro>(d).count(); };
  std::printf(
      "%-28s openSoundOutput returned in %8.1f us; a second one in %8.1f us, device %s after %8.1f us; "
      "closed in %8.1f us\n",
      name, us(returned - before), us(created - returned), open ? "open" : "unavailable", us(settled - created),
      us(closed - settled));
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace

int main() {
  std::vector<Note> notes = testing::bothTunes();
  std::vector<Note> recorded = notes;
  // Divisor 0 serves as a lead-in of 3 ticks, about 247 samples at 48000 Hz. It must not be
  // counted as a tone, as report pairs tones[0] with notes[0].
  recorded.insert(recorded.begin(), Note{0, 3, 0});  // the first start inside the recording
  recorded.push_back(notes.front());                 // the last silence ends somewhere

  Worst worst;
  const auto keep = [&](Worst w) {
    worst.pitch = std::max(worst.pitch, w.pitch);
    worst.length = std::max(worst.length, w.length);
  };
  for (const std::int64_t rate : {44100, 48000})
    keep(report("offline", rate, notes, renderNotes(recorded, rate)));
  std::int64_t rate = 0;
  // Leaves out the lead-in but keeps the extra note at the end, which report needs to measure the
  // last silence.
  const std::vector<Note> throughDevice(recorded.begin() + 1, recorded.end());
  const std::vector<float> recording = recordThroughDiskDriver(throughDevice, rate);
  // Without a recording there is nothing to compare, and the result rests on the offline
  // renderings.
  if (!recording.empty()) keep(report("SDL disk driver", rate, notes, recording));

  renderCost(notes);

  std::printf("\n");
  openingTimes("SDL's own choice of driver:", nullptr);
  openingTimes("disk driver:", "disk");
  openingTimes("no such driver:", "no-such-driver");

  std::printf("\nall: worst pitch error %.2e, worst length error %.3f samples\n", worst.pitch, worst.length);
  // Only pitch and length decide the exit code; the processor and opening times are just printed.
  return worst.pitch < 1e-3 && worst.length <= 1.0 ? 0 : 1;
}
