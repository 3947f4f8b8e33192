// The Console: the drill's only door to the machine. A facade over the screen
// model (cells, colour, print position, printing rules) and the keyboard (key
// queue, F1 trap, break request); it adds the fatal errors and the end, the
// waits, the time of day, the random numbers and the music queue, and keeps
// the wiring to the front end, the time source and the sound output.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/fault_site.hpp"
#include "console/keyboard.hpp"
#include "console/music.hpp"
#include "console/ports.hpp"
#include "console/program_end.hpp"
#include "console/random_numbers.hpp"
#include "console/screen_model.hpp"

namespace tallywick {

// For Console::wakeAt: no time of day makes anything change.
inline constexpr double kWakeOnInputOnly = std::numeric_limits<double>::infinity();

class Console final : private InputSink {
 public:
  Console(FrontEnd& frontEnd, TimeSource& time, SoundOutput& sound);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Screen.
  void clearScreen() { blankScreen(screen_); }
  void setColour(std::optional<int> foreground, std::optional<int> background = std::nullopt);
  void locate(int row, int column);
  void printText(std::string_view text);
  void printNumber(double value);
  void newLine() { advanceLine(screen_); }
  std::string charText(int code);
  Position printPosition() const { return screen_.position; }
  bool setCursorVisible(bool visible);

  // Keyboard.
  bool keyPending();
  std::string readKey();
  std::string waitKey();
  // Prints `prompt` and lets the user type one line after it, with the cursor
  // shown; returns the line when Enter ends it. It never scrolls: it takes
  // only as many characters as fit before the last column.
  std::string inputLine(std::string_view prompt);

  // The caller shows nothing new before the time of day (in seconds, past
  // 86400 for after midnight) reaches `timeOfDay`: the next wait for a key
  // sleeps until the first clock tick at or after it, unless input arrives
  // or a note is due. kWakeOnInputOnly: nothing shown changes with time at
  // all. Holds for one wait; without it keyPending wakes at every tick.
  void wakeAt(double timeOfDay) { wakeAt_ = timeOfDay; }

  // The display's title: what the keys do at the moment.
  void setTitle(std::string_view title) { frontEnd_.setTitle(title); }

  // The F1 trap.
  void setKeyTrap(std::function<void()> handler);
  void armKeyTrap();
  void disarmKeyTrap();
  // Costs one test of a flag when no press is pending, so it can stand before
  // every step of the drill.
  void deliverKeyTrap() {
    if (keyboard_.trapPending) runKeyTrap();
  }

  // Ending.
  [[noreturn]] void fatalError(int code, FaultSite site);
  [[noreturn]] void endProgram(int exitStatus = kExitNormal, EndCause cause = EndCause::Program);

  // Time, random numbers, music.
  double timeOfDay();
  // The monotonic clock, for lengths of time that no change of the time of
  // day may bend (how long a child took over a problem).
  Nanos steadyTime() { return time_.steadyNow(); }
  void seedRandom(double seed);
  double nextRandom();
  void playMusic(std::string_view music);

  // For front ends that repaint and for the test machine's screen dumps.
  const ScreenImage& screen() const { return screen_.image; }
  int currentAttribute() const { return screen_.attribute; }

 private:
  void deliver(const InputEvent& event) override { takeEvent(keyboard_, event); }
  void collectInput();
  void idleUntilSomethingChanges();
  std::optional<Nanos> untilTimeOfDay(double timeOfDay);
  void present();
  void handleBreakIfRequested();
  void runKeyTrap();
  void waitWhile(const std::function<bool()>& condition);

  FrontEnd& frontEnd_;
  TimeSource& time_;
  SoundOutput& sound_;

  ScreenModel screen_;
  bool presentedCursorVisible_ = false;

  Keyboard keyboard_;
  std::function<void()> trapHandler_;
  std::int64_t lastIdleTick_ = -1;
  std::optional<double> wakeAt_;

  RandomNumbers random_;
  MusicSettings music_;
};

// The drill lets a pending F1 press take effect only here, before each of its
// elementary steps.
inline void stopPoint(Console& console) {
  console.deliverKeyTrap();
}

// Number texts and values: pure, so they live outside the Console object.
std::string numberText(double value);
std::string spaceText(int count);
double textValue(std::string_view text);

// The program's one rounding to an integer: nearest, ties to even.
double roundHalfEven(double value);

}  // namespace tallywick
