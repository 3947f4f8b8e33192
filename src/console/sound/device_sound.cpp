#include "console/sound/device_sound.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "console/crash_signals.hpp"
#include "console/player/band_limited_step.hpp"
#include "console/player/note_ring.hpp"
#include "console/player/tone_renderer.hpp"

namespace tallywick {

namespace {

using namespace std::chrono_literals;

// How often a wait for the device's lag looks again.
constexpr Nanos kDevicePollInterval = 2ms;
// Buffers that must follow the last note's end before the device is closed,
// so that the end has reached the speaker.
constexpr std::uint64_t kBuffersAfterLastNote = 2;

}  // namespace

// What the program's thread shares with the sound's thread and the audio
// callback. The sound's thread holds it too, so an abandoned thread (stuck in
// an open or a close that never returns) never touches freed memory.
struct DeviceSound::Shared final : SampleSource, NoteFeed {
  Shared(AudioDeviceOpener open, std::function<void()> loader) : opener(std::move(open)), load(std::move(loader)) {}

  AudioDeviceOpener opener;
  std::function<void()> load;

  std::mutex lock;
  std::condition_variable wake;      // the sound's thread: something to do
  std::condition_variable finished;  // the end: the sound's thread is done
  // Under `lock`.
  bool stopping = false;
  bool threadDone = false;
  bool readyWanted = false;                   // load and build before the first note is due
  bool ready = false;                         // loaded and built
  bool following = false;                     // the open device takes each new note
  bool closeWanted = false;                   // the device was lost or silenced: close it now
  std::vector<ClockedSound::Played> backlog;  // scheduled while no device follows
  Nanos scheduleEndsAt{0};
  // The schedule's clock belongs to the program's thread, which tells this
  // thread where it stood at a real moment; from there it runs in real time
  // (as the program's own clock does).
  Nanos clockAtStamp{0};
  std::chrono::steady_clock::time_point realAtStamp{};
  std::uint64_t notesScheduled = 0;
  std::uint64_t notesScheduledAtLastOpen = 0;
  std::uint64_t notesSent = 0;  // to the device open now

  std::atomic<DeviceState> state{DeviceState::Closed};
  std::atomic<std::uint64_t> opened{0};
  std::atomic<std::int64_t> sampleRateHz{0};

  // The callback's side, set up by the sound's thread before a device starts.
  std::unique_ptr<const StepTable> steps;
  NoteRing ring;
  ToneRenderer renderer;
  std::atomic<bool> hushed{false};
  std::atomic<std::uint64_t> notesFinished{0};
  std::atomic<std::uint64_t> buffers{0};
  std::atomic<std::uint64_t> bufferOfLastFinish{0};

  std::optional<Note> nextNote() override { return popNote(ring); }
  void fill(std::span<float> out) override;
};

// On the device's thread: no lock, no allocation, no log.
void DeviceSound::Shared::fill(std::span<float> out) {
  const std::uint64_t buffer = buffers.load(std::memory_order_relaxed) + 1;
  if (hushed.load(std::memory_order_acquire)) {
    std::fill(out.begin(), out.end(), 0.0f);
  } else {
    renderSamples(renderer, *this, out);
    if (renderer.notesFinished != notesFinished.load(std::memory_order_relaxed)) {
      bufferOfLastFinish.store(buffer, std::memory_order_relaxed);
      notesFinished.store(renderer.notesFinished, std::memory_order_release);
    }
  }
  buffers.store(buffer, std::memory_order_release);
}

namespace {

using Shared = DeviceSound::Shared;
using State = DeviceSound::DeviceState;
using Lock = std::unique_lock<std::mutex>;

// Signals for the whole program (a terminal's SIGTERM, SIGWINCH, ...) belong
// to the drill's own thread, whose handlers give the terminal back; this
// thread, and the audio threads it starts, take only those their own faults
// raise. A write to a pipe that lost its reader then fails instead of killing.
void leaveProgramSignalsToTheDrill() {
  sigset_t asynchronous;
  sigfillset(&asynchronous);
  for (const int own : kCrashSignals)
    sigdelset(&asynchronous, own);
  pthread_sigmask(SIG_BLOCK, &asynchronous, nullptr);
}

// The device stops being given notes and is heard no more; the sound's
// thread closes it, and only a note scheduled from now on opens another: the
// notes it lost are not worth a device that may stall again at once.
void loseDevice(Shared& s) {
  s.notesScheduledAtLastOpen = s.notesScheduled;
  s.following = false;
  s.closeWanted = true;
  s.hushed.store(true, std::memory_order_release);
  s.wake.notify_all();
}

// Where the schedule's clock stands now, as far as this thread can tell.
Nanos scheduleNow(const Shared& s) {
  return s.clockAtStamp + (std::chrono::steady_clock::now() - s.realAtStamp);
}

// What a device opening at `now` is to play from: the start of the note
// sounding then, if it began within kLateStartAllowance, so that the first
// note of a run is heard whole, a moment late; otherwise `now` itself, and a
// device that opened much later joins where the schedule stands.
Nanos joiningPoint(const std::vector<ClockedSound::Played>& backlog, Nanos now) {
  for (const ClockedSound::Played& p : backlog) {
    if (p.startsAt <= now && now < playedEndsAt(p) && now - p.startsAt <= kLateStartAllowance) return p.startsAt;
  }
  return now;
}

// Loads what the device needs and builds the renderer's table, once; the
// drill's thread never waits for either.
void makeReady(Shared& s, Lock& lock) {
  if (s.ready) return;
  lock.unlock();
  if (s.load) s.load();
  if (!s.steps) s.steps = makeStepTable();
  lock.lock();
  s.ready = true;
}

// A note scheduled since the last open, still to be heard.
bool deviceWanted(Shared& s) {
  return s.notesScheduled > s.notesScheduledAtLastOpen && s.scheduleEndsAt > scheduleNow(s);
}

// Opens a device and has it join the schedule where it stands.
std::unique_ptr<AudioDevice> openDevice(Shared& s, Lock& lock) {
  s.notesScheduledAtLastOpen = s.notesScheduled;
  s.closeWanted = false;
  s.state.store(State::Opening);
  makeReady(s, lock);
  lock.unlock();
  std::unique_ptr<AudioDevice> device = s.opener(s);
  lock.lock();
  if (!device) {
    s.state.store(State::Unavailable);
    return nullptr;
  }
  s.opened.fetch_add(1);
  s.sampleRateHz.store(device->sampleRateHz());
  s.renderer = makeToneRenderer(*s.steps, device->sampleRateHz());
  emptyRing(s.ring);
  s.notesFinished.store(0);
  s.buffers.store(0);
  s.bufferOfLastFinish.store(0);
  s.hushed.store(false);
  s.state.store(State::Open);
  if (s.stopping || s.closeWanted) return device;

  s.notesSent = 0;
  for (const Note& note : notesFrom(s.backlog, joiningPoint(s.backlog, scheduleNow(s)))) {
    if (pushNote(s.ring, note)) ++s.notesSent;
  }
  s.backlog.clear();
  s.following = true;
  lock.unlock();
  device->start();
  lock.lock();
  return device;
}

// Until the schedule has been quiet for the grace, the device is lost or
// silenced, or the program ends. True when the device is to play out.
bool followUntilQuiet(Shared& s, Lock& lock) {
  while (!s.stopping && !s.closeWanted) {
    const Nanos now = scheduleNow(s);
    const Nanos closeAt = s.scheduleEndsAt + kDeviceGrace;
    if (now >= closeAt) break;
    s.wake.wait_for(lock, closeAt - now);
  }
  const bool playOut = s.following && s.stopping && !s.closeWanted;
  s.following = false;
  return playOut;
}

// Real time, not the drill's clock: this is about the device's own buffers.
void letDeviceFinish(Shared& s, std::uint64_t notesSent) {
  const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
  const auto waitFor = [&](auto done) {
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kDevicePollInterval);
  };
  waitFor([&] { return s.notesFinished.load(std::memory_order_acquire) >= notesSent; });
  const std::uint64_t lastFinish = s.bufferOfLastFinish.load(std::memory_order_relaxed);
  waitFor([&] { return s.buffers.load(std::memory_order_acquire) >= lastFinish + kBuffersAfterLastNote; });
}

void closeDevice(Shared& s, Lock& lock, std::unique_ptr<AudioDevice> device, bool playOut) {
  s.state.store(State::Closing);
  const std::uint64_t notesSent = s.notesSent;
  lock.unlock();
  if (playOut) letDeviceFinish(s, notesSent);
  device.reset();
  lock.lock();
  s.state.store(State::Closed);
}

// The sound's thread: opens a device when notes are to play, closes it when
// they have been played, and sleeps in between.
void keepDevice(const std::shared_ptr<Shared> shared) {
  leaveProgramSignalsToTheDrill();
  Shared& s = *shared;
  Lock lock(s.lock);
  for (;;) {
    s.wake.wait(lock, [&] { return s.stopping || deviceWanted(s) || (s.readyWanted && !s.ready); });
    if (s.stopping) break;
    if (!deviceWanted(s)) {
      makeReady(s, lock);
      continue;
    }
    std::unique_ptr<AudioDevice> device = openDevice(s, lock);
    if (!device) continue;
    const bool playOut = followUntilQuiet(s, lock);
    closeDevice(s, lock, std::move(device), playOut);
  }
  s.threadDone = true;
  s.finished.notify_all();
}

// How long the end waits for the sound's thread: for an open device to play
// out and close; a moment for a close or an open, either of which may never
// return.
Nanos endLimit(State state) {
  if (state == State::Open) return kEndLimitWhileOpen;
  if (state == State::Closing) return kEndLimitWhileClosing;
  if (state == State::Opening) return kEndLimitWhileOpening;
  return kEndLimitWhileIdle;
}

void stamp(Shared& s, Nanos clockNow) {
  s.clockAtStamp = clockNow;
  s.realAtStamp = std::chrono::steady_clock::now();
}

}  // namespace

DeviceSound::DeviceSound(TimeSource& clock, AudioDeviceOpener opener, std::function<void()> load)
    : clock_(clock), schedule_(clock), shared_(std::make_shared<Shared>(std::move(opener), std::move(load))) {}

DeviceSound::~DeviceSound() {
  if (!threadStarted_) return;
  Lock lock(shared_->lock);
  shared_->stopping = true;
  shared_->wake.notify_all();
  shared_->finished.wait_for(lock, endLimit(shared_->state.load()), [this] { return shared_->threadDone; });
}

// Not at construction: creating a thread is worth taking off the start.
void DeviceSound::startThread() {
  if (threadStarted_) return;
  threadStarted_ = true;
  // Never joined: the end waits for it only so long (see the destructor).
  std::thread(keepDevice, shared_).detach();
}

void DeviceSound::getReady() {
  startThread();
  const std::lock_guard<std::mutex> lock(shared_->lock);
  shared_->readyWanted = true;
  shared_->wake.notify_all();
}

void DeviceSound::enqueue(const Note& note) {
  startThread();
  const ClockedSound::Played played = schedule_.schedule(note);
  const Nanos now = clock_.steadyNow();
  Shared& s = *shared_;
  const std::lock_guard<std::mutex> lock(s.lock);
  stamp(s, now);
  ++s.notesScheduled;
  s.scheduleEndsAt = schedule_.endsAt();
  if (s.following) {
    if (pushNote(s.ring, note)) {
      ++s.notesSent;
    } else {
      loseDevice(s);  // a whole ring behind: it has stopped taking notes
    }
    return;
  }
  const auto ended = [now](const ClockedSound::Played& p) { return playedEndsAt(p) <= now; };
  s.backlog.erase(s.backlog.begin(), std::find_if_not(s.backlog.begin(), s.backlog.end(), ended));
  s.backlog.push_back(played);
  s.wake.notify_all();
}

int DeviceSound::waitingNotes() {
  tellTheTime();
  return schedule_.waitingNotes();
}

bool DeviceSound::busy() {
  tellTheTime();
  return schedule_.busy() || deviceStillPlaying();
}

Nanos DeviceSound::untilNextChange() {
  tellTheTime();
  if (schedule_.busy() || !deviceStillPlaying()) return schedule_.untilNextChange();
  const Nanos giveUpIn = schedule_.endsAt() + kDeviceLagLimit - clock_.steadyNow();
  return std::clamp(giveUpIn, Nanos{0}, kDevicePollInterval);
}

// Nothing more is heard from the next buffer on, and the end does not wait
// for what the device still holds.
void DeviceSound::silence() {
  schedule_.silence();
  Shared& s = *shared_;
  const std::lock_guard<std::mutex> lock(s.lock);
  stamp(s, clock_.steadyNow());
  s.backlog.clear();
  s.scheduleEndsAt = schedule_.endsAt();
  loseDevice(s);
}

DeviceSound::DeviceState DeviceSound::deviceState() const {
  return shared_->state.load();
}

bool DeviceSound::ready() const {
  const std::lock_guard<std::mutex> lock(shared_->lock);
  return shared_->ready;
}

bool DeviceSound::deviceFollows() const {
  const std::lock_guard<std::mutex> lock(shared_->lock);
  return shared_->following;
}

std::uint64_t DeviceSound::devicesOpened() const {
  return shared_->opened.load();
}

std::int64_t DeviceSound::deviceSampleRateHz() const {
  return shared_->sampleRateHz.load();
}

std::uint64_t DeviceSound::notesRenderedByDevice() const {
  return shared_->notesFinished.load(std::memory_order_acquire);
}

// The sound's thread follows the schedule's clock from the last moment the
// program's thread read it.
void DeviceSound::tellTheTime() {
  const Nanos now = clock_.steadyNow();
  const std::lock_guard<std::mutex> lock(shared_->lock);
  stamp(*shared_, now);
}

// Called once the schedule has run out: the device may still be rendering
// its last notes, for a little while.
bool DeviceSound::deviceStillPlaying() {
  Shared& s = *shared_;
  const std::lock_guard<std::mutex> lock(s.lock);
  const Nanos now = clock_.steadyNow();
  if (!s.following || s.notesFinished.load(std::memory_order_acquire) >= s.notesSent) return false;
  if (now - schedule_.endsAt() < kDeviceLagLimit) return true;
  loseDevice(s);
  return false;
}

}  // namespace tallywick
