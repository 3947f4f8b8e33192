#include "console/sound/device_sound.hpp"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <span>

#include "console/player/band_limited_step.hpp"
#include "console/player/note_ring.hpp"
#include "console/player/tone_renderer.hpp"
#include "console/sdl/sdl_init_lock.hpp"
#include "console/sound/quiet_audio_libraries.hpp"

namespace tallywick {

namespace {

// Asked for, not insisted on: the renderer works at whatever rate the device
// prefers, so SDL need not resample.
constexpr int kPreferredRateHz = 48000;
// About 11 ms at 48 kHz: short enough that a tune starts when the answer is
// judged, long enough that a busy machine does not starve the device.
constexpr Uint16 kBufferSamples = 512;
// How often a wait for the device's lag looks again.
constexpr Nanos kDevicePollInterval = std::chrono::milliseconds(2);
// The longest the end of the program waits for a device that lags.
constexpr auto kDrainLimit = std::chrono::milliseconds(300);
// Buffers that must follow the last note's end before the device is closed,
// so that the end has reached the speaker.
constexpr std::uint64_t kBuffersAfterLastNote = 2;

}  // namespace

// What the audio callback and the opener thread share with the program's
// thread. The callback touches only the ring's reading side, the renderer
// and the counters; the rest is written before the device starts.
struct DeviceSound::Shared final : NoteFeed {
  NoteRing ring;
  ToneRenderer renderer;
  std::unique_ptr<const StepTable> steps;
  SDL_AudioDeviceID device = 0;

  std::atomic<DeviceState> state{DeviceState::Opening};
  std::atomic<std::int64_t> sampleRateHz{0};
  std::atomic<bool> cancelled{false};  // the program ends before the device opened
  std::atomic<bool> abandoned{false};  // the program gave up on the device
  std::atomic<std::uint64_t> notesFinished{0};
  std::atomic<std::uint64_t> buffers{0};
  std::atomic<std::uint64_t> bufferOfLastFinish{0};

  std::optional<Note> nextNote() override { return popNote(ring); }
};

namespace {

// Runs on SDL's audio thread: no lock, no allocation, no log.
void fillDeviceBuffer(void* userdata, Uint8* stream, int length) {
  auto& shared = *static_cast<DeviceSound::Shared*>(userdata);
  const std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
  const std::uint64_t buffer = shared.buffers.load(std::memory_order_relaxed) + 1;
  if (shared.abandoned.load(std::memory_order_acquire)) {
    std::fill(out.begin(), out.end(), 0.0f);
  } else {
    renderSamples(shared.renderer, shared, out);
    if (shared.renderer.notesFinished != shared.notesFinished.load(std::memory_order_relaxed)) {
      shared.bufferOfLastFinish.store(buffer, std::memory_order_relaxed);
      shared.notesFinished.store(shared.renderer.notesFinished, std::memory_order_release);
    }
  }
  shared.buffers.store(buffer, std::memory_order_release);
}

void quitSdlAudio() {
  const std::lock_guard<std::mutex> lock(sdlInitLock());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Everything that may take a sound server's handshake.
void tryToOpenDevice(DeviceSound::Shared& shared) {
  {
    const std::lock_guard<std::mutex> lock(sdlInitLock());
    silenceSdlLog();
    if (shared.cancelled.load() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      shared.state.store(DeviceSound::DeviceState::Unavailable);
      return;
    }
  }
  silenceAlsa();
  shared.steps = makeStepTable();

  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &fillDeviceBuffer;
  wanted.userdata = &shared;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device =
      shared.cancelled.load() ? 0
                              : SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    quitSdlAudio();
    shared.state.store(DeviceSound::DeviceState::Unavailable);
    return;
  }
  shared.renderer = makeToneRenderer(*shared.steps, obtained.freq);
  shared.device = device;
  shared.sampleRateHz.store(obtained.freq);
  SDL_PauseAudioDevice(device, 0);
  shared.state.store(DeviceSound::DeviceState::Open, std::memory_order_release);
}

// The opener thread. SDL keeps its error text in storage of its own for each
// thread, freed for its own threads only: this one frees it before it ends.
void openDevice(DeviceSound::Shared& shared) {
  // Signals for the whole program (a terminal's SIGTERM, SIGWINCH, ...) belong
  // to the drill's own thread, whose handlers give the terminal back; this
  // thread takes only those its own faults raise.
  sigset_t asynchronous;
  sigfillset(&asynchronous);
  for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
    sigdelset(&asynchronous, own);
  pthread_sigmask(SIG_BLOCK, &asynchronous, nullptr);
  tryToOpenDevice(shared);
  SDL_TLSCleanup();
}

}  // namespace

DeviceSound::DeviceSound(TimeSource& clock) : clock_(clock), schedule_(clock), shared_(std::make_unique<Shared>()) {
  opener_ = std::thread(openDevice, std::ref(*shared_));
}

DeviceSound::~DeviceSound() {
  shared_->cancelled.store(true);
  opener_.join();
  if (deviceState() != DeviceState::Open) return;
  if (following_ && !lost_) letDeviceFinish();
  SDL_CloseAudioDevice(shared_->device);
  quitSdlAudio();
}

void DeviceSound::enqueue(const Note& note) {
  if (!following_ && !lost_ && !schedule_.busy() && deviceState() == DeviceState::Open) following_ = true;
  schedule_.enqueue(note);
  if (!following_) return;
  if (pushNote(shared_->ring, note)) {
    ++notesSent_;
  } else {
    loseDevice();  // a whole ring behind: it has stopped taking notes
  }
}

int DeviceSound::waitingNotes() {
  return schedule_.waitingNotes();
}

bool DeviceSound::busy() {
  return schedule_.busy() || deviceStillPlaying();
}

Nanos DeviceSound::untilNextChange() {
  if (schedule_.busy() || !deviceStillPlaying()) return schedule_.untilNextChange();
  const Nanos giveUpIn = schedule_.endsAt() + kDeviceLagLimit - clock_.steadyNow();
  return std::clamp(giveUpIn, Nanos{0}, kDevicePollInterval);
}

// The device is let go as a failed one is: its callback renders silence from
// the next buffer on, and the end does not wait for what it still holds.
void DeviceSound::silence() {
  schedule_.silence();
  loseDevice();
}

DeviceSound::DeviceState DeviceSound::deviceState() const {
  return shared_->state.load(std::memory_order_acquire);
}

std::int64_t DeviceSound::deviceSampleRateHz() const {
  return shared_->sampleRateHz.load();
}

std::uint64_t DeviceSound::notesRenderedByDevice() const {
  return shared_->notesFinished.load(std::memory_order_acquire);
}

// Called once the schedule has run out: the device may still be rendering
// its last notes, for a little while.
bool DeviceSound::deviceStillPlaying() {
  if (!following_ || notesRenderedByDevice() >= notesSent_) return false;
  if (clock_.steadyNow() - schedule_.endsAt() < kDeviceLagLimit) return true;
  loseDevice();
  return false;
}

void DeviceSound::loseDevice() {
  following_ = false;
  lost_ = true;
  shared_->abandoned.store(true, std::memory_order_release);
}

// Real time, not the drill's clock: this is about the device's own buffers.
void DeviceSound::letDeviceFinish() {
  const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
  const auto waitFor = [&](auto done) {
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kDevicePollInterval);
  };
  waitFor([&] { return notesRenderedByDevice() >= notesSent_; });
  const std::uint64_t lastFinish = shared_->bufferOfLastFinish.load(std::memory_order_relaxed);
  waitFor([&] { return shared_->buffers.load(std::memory_order_acquire) >= lastFinish + kBuffersAfterLastNote; });
}

}  // namespace tallywick
