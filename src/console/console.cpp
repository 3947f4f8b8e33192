#include "console/console.hpp"

#include <algorithm>
#include <cstring>

namespace tallywick {

namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;
constexpr int kTabWidth = 8;
constexpr std::size_t kKeyQueueCapacity = 1024;
// waitKey and the end's wait for the tunes need no clock; they still wake now
// and then so that a front end that lost a wake-up cannot hang them.
constexpr Nanos kLongestWait = std::chrono::seconds(1);

// Control codes a text may carry. The drill prints none of them; they act as
// on the PC's text screen so that a stray one cannot leave a glyph behind.
enum ControlCode : std::uint8_t {
  kBell = 7,       // no glyph, no move: the speaker belongs to the tunes
  kTab = 9,        // spaces up to the next tab stop (columns 9, 17, ...)
  kLineFeed = 10,  // as newLine
  kHome = 11,      // row 1, column 1
  kFormFeed = 12,  // as clearScreen
  kReturn = 13,    // as newLine
  kCursorRight = 28,
  kCursorLeft = 29,
  kCursorUp = 30,
  kCursorDown = 31,  // cursor moves stop at the screen's edges
};

bool isControl(std::uint8_t code) {
  return code == kBell || (code >= kTab && code <= kReturn) || code >= kCursorRight;
}

Nanos boundedWait(Nanos wait) {
  return std::clamp(wait, Nanos{0}, kLongestWait);
}

}  // namespace

Console::Console(FrontEnd& frontEnd, TimeSource& time, SoundOutput& sound)
    : frontEnd_(frontEnd), time_(time), sound_(sound) {
  image_.cells.fill(Cell{' ', attribute_});
}

// ---------------------------------------------------------------- screen

void Console::clearScreen() {
  image_.cells.fill(Cell{' ', attribute_});
  position_ = Position{1, 1};
  imageChanged_ = true;
}

void Console::setColour(std::optional<int> foreground, std::optional<int> background) {
  if ((foreground && (*foreground < 0 || *foreground > kMaxForeground)) ||
      (background && (*background < 0 || *background > kMaxBackground))) {
    fatalError(kErrorIllegalArgument, FaultSite::SetColour);
  }
  if (foreground) {
    const int blink = *foreground >= 16 ? kBlinkBit : 0;
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | blink | (*foreground & 0x0F));
  }
  if (background) attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((*background & 0x07) << 4));
}

void Console::locate(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    fatalError(kErrorIllegalArgument, FaultSite::Locate);
  }
  position_ = Position{row, column};
}

void Console::printText(std::string_view text) {
  handleBreakIfRequested();
  if (position_.column - 1 + static_cast<int>(text.size()) > kScreenColumns) newLine();
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (isControl(code)) {
      applyControl(code);
    } else {
      putGlyph(code);
    }
  }
}

void Console::printNumber(double value) {
  printText(numberText(value) + ' ');
}

void Console::newLine() {
  if (position_.row < kScreenRows - 1) {
    position_ = Position{position_.row + 1, 1};
    return;
  }
  scrollRowsUp();
  position_ = Position{kScreenRows - 1, 1};
}

std::string Console::charText(int code) {
  if (code < 0 || code > 255) fatalError(kErrorIllegalArgument, FaultSite::CharText);
  return std::string(1, static_cast<char>(code));
}

bool Console::setCursorVisible(bool visible) {
  const bool was = image_.cursorVisible;
  image_.cursorVisible = visible;
  return was;
}

// Row 25 stays: only rows 1 to 24 take part in a scroll.
void Console::scrollRowsUp() {
  auto rowStart = [this](int row) { return image_.cells.begin() + (row - 1) * kScreenColumns; };
  std::copy(rowStart(2), rowStart(kScreenRows), rowStart(1));
  std::fill(rowStart(kScreenRows - 1), rowStart(kScreenRows), Cell{' ', attribute_});
  imageChanged_ = true;
}

void Console::putGlyph(std::uint8_t glyph) {
  // The clock field is rewritten on every pass of a wait with the same
  // digits; only a real change is worth presenting.
  Cell& cell = image_.at(position_.row, position_.column);
  const Cell written{glyph, attribute_};
  if (cell != written) {
    cell = written;
    imageChanged_ = true;
  }
  if (position_.column == kScreenColumns) {
    newLine();
  } else {
    ++position_.column;
  }
}

void Console::applyControl(std::uint8_t code) {
  switch (code) {
    case kBell:
      break;
    case kTab:
      do
        putGlyph(' ');
      while (position_.column != 1 && (position_.column - 1) % kTabWidth != 0);
      break;
    case kLineFeed:
    case kReturn:
      newLine();
      break;
    case kHome:
      position_ = Position{1, 1};
      break;
    case kFormFeed:
      clearScreen();
      break;
    case kCursorRight:
      position_.column = std::min(position_.column + 1, kScreenColumns);
      break;
    case kCursorLeft:
      position_.column = std::max(position_.column - 1, 1);
      break;
    case kCursorUp:
      position_.row = std::max(position_.row - 1, 1);
      break;
    case kCursorDown:
      position_.row = std::min(position_.row + 1, kScreenRows);
      break;
    default:
      putGlyph(code);
      break;
  }
}

// ---------------------------------------------------------------- keyboard

void Console::deliver(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::Key:
      if (!event.text.empty()) queueKey(event.text);
      break;
    case InputKind::F1Press:
      if (trapState_ == TrapState::Disarmed) {
        queueKey(std::string("\0;", 2));
      } else {
        trapPending_ = true;
      }
      break;
    case InputKind::Break:
      breakRequested_ = true;
      break;
    case InputKind::Closed:
      displayClosed_ = true;
      break;
  }
}

// Like the PC's keyboard buffer the queue is bounded, so a paste or a held key
// while the drill is busy cannot pile up without end: keys past it are dropped.
void Console::queueKey(std::string key) {
  if (keys_.size() < kKeyQueueCapacity) keys_.push_back(std::move(key));
}

void Console::collectInput() {
  frontEnd_.pollInput(*this);
  if (displayClosed_) endProgram(kExitNormal);
}

// Blocks only when the caller has already seen the current clock tick: the
// time of day cannot change before the next one, so polling in between would
// only burn the processor. Input and signals end the block at once.
void Console::idleUntilSomethingChanges() {
  if (time_.ticksSinceMidnight() != lastIdleTick_) {
    lastIdleTick_ = time_.ticksSinceMidnight();
    return;
  }
  present();
  // Presenting takes time too; a tick that began meanwhile is not waited out.
  if (time_.ticksSinceMidnight() == lastIdleTick_) frontEnd_.waitForInput(boundedWait(time_.untilNextTick()));
  lastIdleTick_ = time_.ticksSinceMidnight();
}

void Console::present() {
  const bool cursorMoved =
      image_.cursorVisible && (image_.cursorRow != position_.row || image_.cursorColumn != position_.column);
  if (!imageChanged_ && !cursorMoved && image_.cursorVisible == presentedCursorVisible_) return;
  image_.cursorRow = position_.row;
  image_.cursorColumn = position_.column;
  frontEnd_.present(image_);
  imageChanged_ = false;
  presentedCursorVisible_ = image_.cursorVisible;
}

bool Console::keyPending() {
  collectInput();
  if (!keys_.empty()) return true;
  idleUntilSomethingChanges();
  collectInput();
  return !keys_.empty();
}

std::string Console::readKey() {
  collectInput();
  if (keys_.empty()) return "";
  handleBreakIfRequested();
  present();
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string Console::waitKey() {
  for (;;) {
    collectInput();
    handleBreakIfRequested();
    present();
    if (!keys_.empty()) break;
    frontEnd_.waitForInput(kLongestWait);
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void Console::handleBreakIfRequested() {
  if (!breakRequested_) return;
  breakRequested_ = false;
  keys_.clear();
  endProgram(kExitNormal);
}

// ---------------------------------------------------------------- F1 trap

void Console::setKeyTrap(std::function<void()> handler) {
  trapHandler_ = std::move(handler);
}

// Presses that have arrived but not yet been taken in are taken in first, so
// that each counts by the trap's state at the time it was made.
void Console::armKeyTrap() {
  collectInput();
  trapState_ = TrapState::Armed;
}

void Console::disarmKeyTrap() {
  collectInput();
  trapState_ = TrapState::Disarmed;
  trapPending_ = false;
}

void Console::runKeyTrap() {
  if (trapState_ != TrapState::Armed || !trapHandler_) return;
  trapPending_ = false;
  trapState_ = TrapState::Active;
  // The trap is armed again however the handler leaves: returning, or
  // abandoning the interrupted work by throwing.
  struct Rearm {
    TrapState& state;
    ~Rearm() {
      if (state == TrapState::Active) state = TrapState::Armed;
    }
  } rearm{trapState_};
  trapHandler_();
}

// ---------------------------------------------------------------- ending

void Console::fatalError(int code, FaultSite site) {
  attribute_ = 0x07;
  newLine();
  // Written glyph by glyph: the error line takes no fit test and no break.
  const std::string line = "Error" + numberText(code) + " " + " at pgm-ctr:" + numberText(static_cast<int>(site)) + " ";
  for (const char c : line)
    putGlyph(static_cast<std::uint8_t>(c));
  try {
    endProgram(code);
  } catch (ProgramEnd& end) {
    end.errorLine = line;
    throw;
  }
}

void Console::endProgram(int exitStatus) {
  // Input that still arrives is taken in and dropped, so a front end cannot
  // keep waking the wait for the last tune.
  struct Discard final : InputSink {
    void deliver(const InputEvent&) override {}
  } discard;
  while (sound_.busy()) {
    present();
    frontEnd_.pollInput(discard);
    frontEnd_.waitForInput(boundedWait(sound_.untilNextChange()));
  }
  image_.cursorRow = position_.row;
  image_.cursorColumn = position_.column;
  frontEnd_.finish(image_);
  throw ProgramEnd{exitStatus};
}

// ---------------------------------------------------------------- time, random, music

// Ticks times 65536 is exact in double precision, so the one division is the
// only rounding.
double Console::timeOfDay() {
  return static_cast<double>(time_.ticksSinceMidnight() * kPitClocksPerTick) / static_cast<double>(kPitHz);
}

void Console::seedRandom(double seed) {
  const float single = static_cast<float>(seed);
  std::memcpy(&randomState_, &single, sizeof randomState_);
}

double Console::nextRandom() {
  constexpr std::uint32_t kMultiplier = 134775813;
  constexpr double kTwoTo31 = 2147483648.0;
  randomState_ = randomState_ * kMultiplier + 1;
  return static_cast<double>(randomState_ >> 1) / kTwoTo31;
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

// Keys, F1 presses and breaks that arrive meanwhile are recorded, not acted on.
void Console::waitWhile(const std::function<bool()>& condition) {
  while (condition()) {
    collectInput();
    present();
    frontEnd_.waitForInput(boundedWait(sound_.untilNextChange()));
  }
}

}  // namespace tallywick
