#include "console/console.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/clock_ticks.hpp"

namespace tallywick {

namespace {

// The waits for the tunes to make room or to end still wake now and then, so
// that a sound output that misjudged its next change cannot hang them.
constexpr Nanos kLongestWait = std::chrono::seconds(1);

Nanos boundedWait(Nanos wait) {
  return std::clamp(wait, Nanos{0}, kLongestWait);
}

// The first tick whose time of day, exactly as timeOfDay() gives it and
// counted on from `dayStart` (0, or 86400 past midnight), is at or after
// `seconds`: a rounding of the caller's cannot make the wake-up a tick late.
std::int64_t firstTickAtOrAfter(double seconds, double dayStart) {
  auto tick = static_cast<std::int64_t>((seconds - dayStart) * static_cast<double>(kPitHz) / kPitClocksPerTick);
  while (tick > 0 && dayStart + tickTimeOfDay(tick - 1) >= seconds)
    --tick;
  while (dayStart + tickTimeOfDay(tick) < seconds)
    ++tick;
  return tick;
}

// Ticks from tick `now` until the time of day reaches `timeOfDay`; 0 or less
// when it has. The time of day forgets whole days, so of the readings a day
// apart the nearest is meant: past 86400 is soon after midnight.
std::int64_t ticksUntil(double timeOfDay, std::int64_t now) {
  const double dayStart = std::floor(timeOfDay / kSecondsPerDay) * kSecondsPerDay;
  std::int64_t ahead = (firstTickAtOrAfter(timeOfDay, dayStart) - now) % kTicksPerDay;
  if (ahead > kTicksPerDay / 2) ahead -= kTicksPerDay;
  if (ahead < -kTicksPerDay / 2) ahead += kTicksPerDay;
  return ahead;
}

}  // namespace

Console::Console(FrontEnd& frontEnd, TimeSource& time, SoundOutput& sound)
    : frontEnd_(frontEnd), time_(time), sound_(sound) {}

// ---------------------------------------------------------------- screen

void Console::setColour(std::optional<int> foreground, std::optional<int> background) {
  if (!applyColour(screen_, foreground, background)) fatalError(kErrorIllegalArgument, FaultSite::SetColour);
}

void Console::locate(int row, int column) {
  if (!moveTo(screen_, row, column)) fatalError(kErrorIllegalArgument, FaultSite::Locate);
}

void Console::printText(std::string_view text) {
  handleBreakIfRequested();
  writeText(screen_, text);
}

void Console::printNumber(double value) {
  printText(numberText(value) + ' ');
}

std::string Console::charText(int code) {
  if (code < 0 || code > 255) fatalError(kErrorIllegalArgument, FaultSite::CharText);
  return std::string(1, static_cast<char>(code));
}

bool Console::setCursorVisible(bool visible) {
  return std::exchange(screen_.image.cursorVisible, visible);
}

// ---------------------------------------------------------------- keyboard

void Console::collectInput() {
  frontEnd_.pollInput(*this);
  if (keyboard_.displayClosed) {
    // Nobody is left to see the drill or wait for its tunes.
    sound_.silence();
    endProgram(kExitNormal, EndCause::DisplayClosed);
  }
}

// With a wake-up time from the caller, sleeps until the tick that reaches it:
// nothing shown changes before then. Without one, blocks only when the caller
// has already seen the current clock tick: the time of day cannot change
// before the next one, so polling in between would only burn the processor.
// Input and signals end the block at once.
void Console::idleUntilSomethingChanges() {
  if (const std::optional<double> wakeAt = std::exchange(wakeAt_, std::nullopt)) {
    present();
    if (const std::optional<Nanos> wait = untilTimeOfDay(*wakeAt)) {
      frontEnd_.waitForInput(std::min(*wait, sound_.untilNextChange()));
      lastIdleTick_ = time_.ticksSinceMidnight();
      return;
    }
  }
  if (time_.ticksSinceMidnight() != lastIdleTick_) {
    lastIdleTick_ = time_.ticksSinceMidnight();
    return;
  }
  present();
  // Presenting takes time too; a tick that began meanwhile is not waited out.
  if (time_.ticksSinceMidnight() == lastIdleTick_) frontEnd_.waitForInput(boundedWait(time_.untilNextTick()));
  lastIdleTick_ = time_.ticksSinceMidnight();
}

// How long until the tick that reaches `timeOfDay`; nothing when that tick
// has come, so the caller falls back to waking at every tick.
std::optional<Nanos> Console::untilTimeOfDay(double timeOfDay) {
  if (timeOfDay == kWakeOnInputOnly) return kNoDeadline;
  if (!std::isfinite(timeOfDay)) return std::nullopt;
  // The tick and the time to the next one must be read within one tick.
  std::int64_t now = 0;
  Nanos untilNext{0};
  do {
    now = time_.ticksSinceMidnight();
    untilNext = time_.untilNextTick();
  } while (time_.ticksSinceMidnight() != now);
  const std::int64_t ahead = ticksUntil(timeOfDay, now);
  if (ahead <= 0) return std::nullopt;
  return untilNext + (tickStartOnward(now + ahead) - tickStartOnward(now + 1));
}

void Console::present() {
  ScreenImage& image = screen_.image;
  const Position at = screen_.position;
  const bool cursorMoved = image.cursorVisible && (image.cursorRow != at.row || image.cursorColumn != at.column);
  if (!screen_.changed && !cursorMoved && image.cursorVisible == presentedCursorVisible_) return;
  image.cursorRow = at.row;
  image.cursorColumn = at.column;
  frontEnd_.present(image);
  screen_.changed = false;
  presentedCursorVisible_ = image.cursorVisible;
}

bool Console::keyPending() {
  collectInput();
  // A key to act on makes the caller's wake-up time stale: it is for this wait
  // only, not for the next one.
  if (!keyboard_.keys.empty()) {
    wakeAt_.reset();
    return true;
  }
  idleUntilSomethingChanges();
  collectInput();
  return !keyboard_.keys.empty();
}

std::string Console::readKey() {
  collectInput();
  if (keyboard_.keys.empty()) return "";
  handleBreakIfRequested();
  present();
  return *takeKey(keyboard_);
}

// No clock is shown while a key is awaited here: only input, and a note
// that is due, end the sleep.
std::string Console::waitKey() {
  wakeAt_.reset();
  for (;;) {
    collectInput();
    handleBreakIfRequested();
    present();
    if (std::optional<std::string> key = takeKey(keyboard_)) return *std::move(key);
    frontEnd_.waitForInput(sound_.untilNextChange());
  }
}

void Console::handleBreakIfRequested() {
  if (!takeBreakRequest(keyboard_)) return;
  // Ctrl+Break is the end that does not wait for the tunes.
  sound_.silence();
  endProgram(kExitNormal, EndCause::Break);
}

// ---------------------------------------------------------------- F1 trap

void Console::setKeyTrap(std::function<void()> handler) {
  trapHandler_ = std::move(handler);
}

// Presses that have arrived but not yet been taken in are taken in first, so
// that each counts by the trap's state at the time it was made.
void Console::armKeyTrap() {
  collectInput();
  armTrap(keyboard_);
}

void Console::disarmKeyTrap() {
  collectInput();
  disarmTrap(keyboard_);
}

void Console::runKeyTrap() {
  if (!trapHandler_ || !beginTrapDelivery(keyboard_)) return;
  // The trap is armed again however the handler leaves: returning, or
  // abandoning the interrupted work by throwing.
  struct Rearm {
    Keyboard& keyboard;
    ~Rearm() { endTrapDelivery(keyboard); }
  } rearm{keyboard_};
  trapHandler_();
}

// ---------------------------------------------------------------- ending

void Console::fatalError(int code, FaultSite site) {
  screen_.attribute = 0x07;
  advanceLine(screen_);
  // Written glyph by glyph: the error line takes no fit test and no break.
  const std::string line = "Error" + numberText(code) + " " + " at pgm-ctr:" + numberText(static_cast<int>(site)) + " ";
  for (const char c : line)
    writeGlyph(screen_, static_cast<std::uint8_t>(c));
  try {
    endProgram(code, EndCause::FatalError);
  } catch (ProgramEnd& end) {
    end.errorLine = line;
    throw;
  }
}

void Console::endProgram(int exitStatus, EndCause cause) {
  // Input that still arrives is taken in and dropped, so a front end cannot
  // keep waking the wait for the last tune; only the break and a closed
  // display are heard: they cut the tunes short.
  struct Discard final : InputSink {
    bool breakRequested = false;
    void deliver(const InputEvent& event) override {
      breakRequested |= event.kind == InputKind::Break || event.kind == InputKind::Closed;
    }
  } discard;
  while (sound_.busy()) {
    present();
    frontEnd_.pollInput(discard);
    if (discard.breakRequested) {
      sound_.silence();
      break;
    }
    frontEnd_.waitForInput(boundedWait(sound_.untilNextChange()));
  }
  screen_.image.cursorRow = screen_.position.row;
  screen_.image.cursorColumn = screen_.position.column;
  frontEnd_.finish(screen_.image);
  throw ProgramEnd{exitStatus, {}, cause};
}

// ---------------------------------------------------------------- time, random, music

double Console::timeOfDay() {
  return tickTimeOfDay(time_.ticksSinceMidnight());
}

void Console::seedRandom(double seed) {
  seedRandomNumbers(random_, seed);
}

double Console::nextRandom() {
  return nextRandomNumber(random_);
}

void Console::playMusic(std::string_view music) {
  const MusicError error = readMusic(music, music_, [this](const Note& note) {
    waitWhile([this] { return sound_.waitingNotes() >= kNoteQueueCapacity; });
    sound_.enqueue(note);
  });
  if (error == MusicError::BadTempo) fatalError(kErrorIllegalArgument, FaultSite::MusicTempo);
  if (error == MusicError::BadOctave) fatalError(kErrorIllegalArgument, FaultSite::MusicOctave);
  if (!music_.background) waitWhile([this] { return sound_.busy(); });
}

// Keys and F1 presses that arrive meanwhile are recorded, not acted on; the
// break ends the program at once, tunes and all.
void Console::waitWhile(const std::function<bool()>& condition) {
  while (condition()) {
    collectInput();
    handleBreakIfRequested();
    present();
    frontEnd_.waitForInput(boundedWait(sound_.untilNextChange()));
  }
}

}  // namespace tallywick
