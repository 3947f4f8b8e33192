// The test machine: a virtual clock, a front end that plays a script of input
// events at virtual times, and a silent sound output on the same clock. A wait
// of the Console moves virtual time to the next scripted event or clock tick,
// so a whole drill runs in milliseconds and repeats exactly.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/player/clocked_sound.hpp"
#include "support/fake_clock.hpp"

namespace tallywick::testing {

using namespace std::chrono_literals;

struct ScriptedEvent {
  Nanos at;
  InputEvent event;
};

// Thrown when the program keeps waiting after the script has run out: a test
// that forgot a key would otherwise spin for ever.
struct ScriptExhausted {
  Nanos at;
};

class ScriptedFrontEnd final : public FrontEnd {
 public:
  ScriptedFrontEnd(VirtualClock& clock, Nanos idleLimit) : clock_(clock), idleLimit_(idleLimit) {}

  void add(ScriptedEvent event);

  void present(const ScreenImage& image) override;
  void pollInput(InputSink& sink) override;
  void waitForInput(Nanos timeout) override;
  void finish(const ScreenImage& image) override;

  int presentCount() const { return presentCount_; }
  // How many times the program has blocked waiting for input: what a real
  // machine pays in wake-ups.
  int waitCount() const { return waitCount_; }
  bool finished() const { return finished_; }
  const ScreenImage& lastPresented() const { return lastPresented_; }

 private:
  VirtualClock& clock_;
  Nanos idleLimit_;
  std::vector<ScriptedEvent> script_;  // kept sorted by time, stable
  std::size_t next_ = 0;
  int presentCount_ = 0;
  int waitCount_ = 0;
  bool finished_ = false;
  ScreenImage lastPresented_;
};

class TestMachine {
 public:
  // 10:00 in the morning: far from midnight unless a test asks for it.
  explicit TestMachine(Nanos timeOfDayAtStart = 10h, Nanos idleLimit = 10min);

  Console& console() { return console_; }
  VirtualClock& clock() { return clock_; }
  ScriptedFrontEnd& frontEnd() { return frontEnd_; }
  ClockedSound& sound() { return sound_; }

  // Script building. `at` sets the virtual time (since start) of the events
  // that follow; events at the same time arrive in the order given.
  TestMachine& at(Nanos when);
  TestMachine& type(std::string_view characters);  // one key per character
  TestMachine& key(std::string keyText);           // e.g. extendedKeyText(pc_key::kUp)
  TestMachine& pressF1();
  TestMachine& pressBreak();
  TestMachine& closeDisplay();

  // Runs `body`; returns the exit status when the program ended, or -1 when
  // `body` returned on its own. ScriptExhausted propagates to the test.
  int run(const std::function<void(Console&)>& body);

  // 25 lines of the screen as UTF-8 (code page 437 glyphs), then 25 lines of
  // foreground colours and 25 of backgrounds, one hex digit a cell, and only
  // when some cell blinks, 25 lines of the blink layer: '*' for a blinking
  // cell, '.' for a steady one. Used for golden files.
  std::string screenText() const;
  std::string colourLayers() const;
  std::string dump() const { return screenText() + colourLayers(); }
  // One row as UTF-8, 80 glyphs.
  std::string row(int row) const;

 private:
  VirtualClock clock_;
  ScriptedFrontEnd frontEnd_;
  ClockedSound sound_;
  Console console_;
  Nanos scriptTime_{0};
};

// The UTF-8 form of a code page 437 glyph byte, with the graphic forms of the
// control codes (3 is a heart).
std::string glyphUtf8(std::uint8_t glyph);

// Compares `actual` with tests/golden/<name>.txt. With TALLYWICK_UPDATE_GOLDEN=1
// in the environment the file is written instead (check it by eye).
void expectGolden(const std::string& name, const std::string& actual);

}  // namespace tallywick::testing
