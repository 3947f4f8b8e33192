/*
 * Plays a script of timed input to a Console on virtual time and turns its screen into text for
 * comparison with stored files. The builder methods stamp events with the current script time and
 * hand them to the front end, which keeps them in order. Polling delivers the events that are due,
 * and waiting moves the shared clock instead of sleeping. Once the script is used up, waits can go
 * on only for the idle limit before one throws.
 */
#include "support/test_machine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "console/clock_ticks.hpp"
#include "console/cp437.hpp"

namespace tallywick::testing {

// ---------------------------------------------------------------- front end

void ScriptedFrontEnd::add(ScriptedEvent event) {
  // The search starts at next_, so a new event never lands among those already delivered, even if
  // its time is past. An event with the same time as others goes after them: adding one at 2 to a
  // waiting 1, 2, 3 puts it between 2 and 3.
  const auto later = std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(), event.at,
                                      [](Nanos at, const ScriptedEvent& e) { return at < e.at; });
  script_.insert(later, std::move(event));
}

void ScriptedFrontEnd::present(const ScreenImage& image) {
  ++presentCount_;
  lastPresented_ = image;
}

void ScriptedFrontEnd::pollInput(InputSink& sink) {
  // An event stamped exactly now is due, so one added at the present time arrives at the next
  // poll.
  while (next_ < script_.size() && script_[next_].at <= clock_.now())
    sink.deliver(script_[next_++].event);
}

void ScriptedFrontEnd::waitForInput(Nanos timeout) {
  ++waitCount_;
  // A wait without a deadline ends with the next event, or past the limit.
  const Nanos end = timeout > kDayLength ? Nanos::max() : clock_.now() + timeout;
  // Waiting only moves the clock to the event or the deadline, whichever is first. The event
  // itself is handed over by the next pollInput.
  if (next_ < script_.size()) {
    clock_.advanceTo(std::min(end, script_[next_].at));
    return;
  }
  // The script is sorted, so its back is the latest event. With that event at 5 s and a limit of
  // 10 min, waits may run until 10 min 5 s.
  const Nanos lastEvent = script_.empty() ? Nanos{0} : script_.back().at;
  const Nanos limit = lastEvent + idleLimit_;
  if (clock_.now() > limit) throw ScriptExhausted{clock_.now()};
  // The extra nanosecond carries the clock past the limit, so the next wait throws. Stopping on
  // the limit itself would let a wait without a deadline repeat for ever.
  clock_.advanceTo(std::min(end, limit + 1ns));
}

void ScriptedFrontEnd::finish(const ScreenImage& image) {
  finished_ = true;
  lastPresented_ = image;
}

// ---------------------------------------------------------------- machine

TestMachine::TestMachine(Nanos timeOfDayAtStart, Nanos idleLimit)
    : clock_(timeOfDayAtStart),
      frontEnd_(clock_, idleLimit),
      sound_(clock_, true),
      console_(frontEnd_, clock_, sound_) {}

TestMachine& TestMachine::at(Nanos when) {
  scriptTime_ = when;
  return *this;
}

TestMachine& TestMachine::type(std::string_view characters) {
  // The characters share one script time and keep their order, because add() places equal times in
  // order of arrival.
  for (const char c : characters)
    key(std::string(1, c));
  return *this;
}

TestMachine& TestMachine::key(std::string keyText) {
  frontEnd_.add({scriptTime_, InputEvent{InputKind::Key, std::move(keyText)}});
  return *this;
}

TestMachine& TestMachine::pressF1() {
  frontEnd_.add({scriptTime_, InputEvent{InputKind::F1Press, {}}});
  return *this;
}

TestMachine& TestMachine::pressBreak() {
  frontEnd_.add({scriptTime_, InputEvent{InputKind::Break, {}}});
  return *this;
}

TestMachine& TestMachine::closeDisplay() {
  frontEnd_.add({scriptTime_, InputEvent{InputKind::Closed, {}}});
  return *this;
}

int TestMachine::run(const std::function<void(Console&)>& body) {
  try {
    body(console_);
  } catch (const ProgramEnd& end) {
    return end.exitStatus;
  }
  return -1;
}

std::string glyphUtf8(std::uint8_t glyph) {
  return cp437ToUtf8(glyph);
}

std::string TestMachine::row(int r) const {
  std::string out;
  for (int c = 1; c <= kScreenColumns; ++c)
    out += glyphUtf8(console_.screen().at(r, c).glyph);
  return out;
}

std::string TestMachine::screenText() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r)
    out += row(r) + '\n';
  return out;
}

std::string TestMachine::colourLayers() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const ScreenImage& image = console_.screen();
  std::string foreground = "foreground\n";
  std::string background = "background\n";
  std::string blink;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string blinkRow;
    for (int c = 1; c <= kScreenColumns; ++c) {
      const std::uint8_t a = image.at(r, c).attribute;
      foreground += kHex[attributeForeground(a)];
      background += kHex[attributeBackground(a)];
      blinkRow += attributeBlinks(a) ? '*' : '.';
    }
    foreground += '\n';
    background += '\n';
    blink += blinkRow + '\n';
  }
  const bool anyBlink = blink.find('*') != std::string::npos;
  return foreground + background + (anyBlink ? "blink\n" + blink : "");
}

void expectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(TALLYWICK_GOLDEN_DIR) + "/" + name + ".txt";
  const char* update = std::getenv("TALLYWICK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    // Binary mode on both the write and the read keeps line ends as they are, so the comparison is
    // byte for byte.
    std::ofstream(path, std::ios::binary) << actual;
    // An update run compares nothing, so it cannot fail on a changed screen.
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // A failed ASSERT returns from this function only; the calling test carries on.
  ASSERT_TRUE(in.good()) << "no golden file " << path << " (run with TALLYWICK_UPDATE_GOLDEN=1, then check it by eye)";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "screen differs from " << path;
}

}  // namespace tallywick::testing
