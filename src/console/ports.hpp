// The three doors between the Console and a machine: what it shows and hears
// (front end), what time it is (time source), and what it plays (sound output).
// A real machine and the test machine each implement all three.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallywick {

using Nanos = std::chrono::nanoseconds;

// A wait that only input (or a signal) ends.
inline constexpr Nanos kNoDeadline = Nanos::max();

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

// PC text attribute byte: bit 7 blink, bits 4-6 background 0-7, bits 0-3
// foreground 0-15. Kept in this packed form because every front end and the
// golden files speak it.
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;

  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int attributeForeground(std::uint8_t a) {
  return a & 0x0F;
}
inline constexpr int attributeBackground(std::uint8_t a) {
  return (a >> 4) & 0x07;
}
inline constexpr bool attributeBlinks(std::uint8_t a) {
  return (a & 0x80) != 0;
}

// Everything a front end needs to mirror: the cells and the text cursor.
// Rows and columns are counted from 1, as the drill counts them.
struct ScreenImage {
  std::array<Cell, kScreenCells> cells{};
  bool cursorVisible = false;
  int cursorRow = 1;
  int cursorColumn = 1;

  // The one order of the cells: row by row from the top left.
  static constexpr std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }

  Cell& at(int row, int column) { return cells[cellIndex(row, column)]; }
  const Cell& at(int row, int column) const { return cells[cellIndex(row, column)]; }
};

// One raw happening on the keyboard side. A front end never decides what an
// F1 press means: the Console turns it into a key or a trap press depending on
// whether the trap is armed.
enum class InputKind : std::uint8_t {
  Key,      // `text` is the PC key text: one character, or "\0" + extended code
  F1Press,  // F1, with or without Shift, Ctrl or Alt, and every auto-repeat
  Break,    // Ctrl+Break (Ctrl+C on a terminal)
  Closed,   // the user closed the display (window closed, terminal gone)
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  std::string text;
};

class InputSink {
 public:
  virtual void deliver(const InputEvent& event) = 0;

 protected:
  ~InputSink() = default;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Mirror the image. Called only when the program is about to wait or read a
  // key; a front end sends only what differs from what it last showed.
  virtual void present(const ScreenImage& image) = 0;
  // Hand over, without blocking, every input event that has arrived.
  virtual void pollInput(InputSink& sink) = 0;
  // Block until input may be there, a signal arrived, or `timeout` passed;
  // kNoDeadline: no time limit. Returning early is always allowed.
  virtual void waitForInput(Nanos timeout) = 0;
  // Show what the keys do at the moment where the screen does not say it: in
  // a window's title bar, or a terminal's title where it has one. An empty
  // text puts the program's own title back. A display without a title keeps
  // nothing.
  virtual void setTitle(std::string_view /*title*/) {}
  // The program ends: show the last image for good, put the cursor back as it
  // was at start and give the display and keyboard back. Called once.
  virtual void finish(const ScreenImage& image) = 0;
};

// The PIT input clock that every time and pitch of the drill is derived from.
inline constexpr std::int64_t kPitHz = 1193180;
// One time-of-day tick is 65536 PIT clocks.
inline constexpr std::int64_t kPitClocksPerTick = 65536;
inline constexpr std::int64_t kTicksPerDay = 1573040;

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Whole ticks of 65536/1193180 s since local midnight, 0 to kTicksPerDay - 1.
  virtual std::int64_t ticksSinceMidnight() = 0;
  // How long until ticksSinceMidnight() next changes.
  virtual Nanos untilNextTick() = 0;
  // A monotonic clock for pacing the sound and the waits.
  virtual Nanos steadyNow() = 0;
};

// One note for the player. All lengths are player ticks of 2048/1193180 s.
// A divisor of 0 is a rest: silence for the sounding time too.
struct Note {
  std::uint32_t divisor = 0;
  std::uint32_t soundingTicks = 0;
  std::uint32_t silentTicks = 0;

  friend bool operator==(const Note&, const Note&) = default;
};

inline constexpr std::int64_t kPitClocksPerPlayerTick = 2048;
// Notes that may wait behind the one that is sounding.
inline constexpr int kNoteQueueCapacity = 32;

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Append a note. The Console calls this only while waitingNotes() is below
  // kNoteQueueCapacity. Playing starts at once when nothing sounds.
  virtual void enqueue(const Note& note) = 0;
  // Notes appended that have not started sounding yet.
  virtual int waitingNotes() = 0;
  // True while a note sounds (or is in its silent part) or any note waits.
  virtual bool busy() = 0;
  // How long the Console may block before waitingNotes() or busy() can change.
  virtual Nanos untilNextChange() = 0;
  // Drop every note, the one sounding too: the program ends at once.
  virtual void silence() = 0;
  // A note may be asked for soon. Whatever would make the first one late
  // (loading libraries, building tables) is begun now, away from the caller;
  // returns at once. Called again, it does nothing.
  virtual void getReady() {}
};

}  // namespace tallywick
