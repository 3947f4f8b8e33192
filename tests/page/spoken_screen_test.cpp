// The page's words for the screen, read off the drill's own screens: a run
// of the test machine is stopped at each moment the page would show, and what
// is said then is compared with what a child should hear.
#include "page/spoken_screen.hpp"

#include <gtest/gtest.h>

#include "drill/controller.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct Key {
  long ms;
  std::string text;  // a PC key text, or "F1"
};

// The screen the drill shows at `lookMs`, after the keys before it.
ScreenImage screenAt(const std::vector<Key>& keys, long lookMs) {
  long last = 0;
  for (const Key& k : keys)
    if (k.ms < lookMs) last = k.ms;
  testing::TestMachine machine(10h, milliseconds(lookMs - last));
  for (const Key& k : keys) {
    if (k.ms >= lookMs) break;
    machine.at(milliseconds(k.ms));
    if (k.text == "F1")
      machine.pressF1();
    else
      machine.key(k.text);
  }
  try {
    machine.run([](Console& console) { runDrill(console, DrillOptions{1.0}); });
  } catch (const testing::ScriptExhausted&) {
  }
  return machine.frontEnd().lastPresented();
}

struct Moment {
  long lookMs;
  bool sheetDone;  // the drill has set the title of a sheet's end
  std::vector<std::string> said;
};

void expectNarration(const std::vector<Key>& keys, const std::vector<Moment>& moments) {
  Narration narration;
  for (const Moment& m : moments) {
    SCOPED_TRACE("at " + std::to_string(m.lookMs) + " ms");
    EXPECT_EQ(narrate(narration, screenAt(keys, m.lookMs), m.sheetDone), m.said);
  }
}

const std::string kKeys = " Space: new sheet. Slash: largest sum. Escape: end.";

// The first sheet of seed 1: 2+2, 8+2, 4+4, 9+1, 5+1, 4+4, 0+7, 3+2, 3+7,
// 0+2, 9+1, 5+3.
TEST(SpokenScreen, RightWrongAndTheStoppedClock) {
  const std::vector<Key> keys = {
      {1000, "x"}, {2000, "4"}, {2100, "\r"}, {3000, "9"}, {3100, "\r"}, {3600, "8"}, {4000, "F1"}, {5000, " "},
  };
  expectNarration(keys, {
                            {500,
                             false,
                             {"Welcome to Tallywick. Press any key to start. A digit typed now is the first digit of "
                              "the first answer."}},
                            {1250, false, {"2 plus 2"}},
                            {1900, false, {}},  // the clock ticks: nothing to say
                            {2500, false, {"right", "8 plus 2"}},
                            {3500, false, {"wrong, it is 10", "4 plus 4"}},
                            {3800, false, {}},  // a digit typed is not said again
                            {4500, true, {"Clock stopped: this sheet does not count." + kKeys}},
                            {4800, true, {}},
                            // A stopped sheet keeps no records; the next sheet asks its first problem.
                            {5500, false, {"3 plus 5"}},
                        });
}

// An answer a little over a second apart, so that each tune has room in the
// queue and the sheet takes 12 seconds.
TEST(SpokenScreen, AWholeSheetItsRecordsAndTheLargestSum) {
  std::vector<Key> keys = {{1000, "x"}};
  long ms = 1100;
  for (const char* sum : {"4", "10", "8", "10", "6", "8", "7", "5", "10", "2", "10", "8"}) {
    for (const char* c = sum; *c != '\0'; ++c)
      keys.push_back({ms + 20 * (c - sum), std::string(1, *c)});
    keys.push_back({ms + 50, "\r"});
    ms += 1100;
  }
  for (const Key& k :
       std::vector<Key>{{14000, " "}, {15000, "F1"}, {15500, "/"}, {16000, "2"}, {16050, "5"}, {16100, "\r"}})
    keys.push_back(k);
  expectNarration(keys, {
                            {1050, false, {"2 plus 2"}},
                            {1300, false, {"right", "8 plus 2"}},
                            {13500,
                             true,
                             {"right", "right", "right", "right", "right", "right", "right", "right", "right", "right",
                              "right", "Sheet done: 12 right of 12, in 12 seconds." + kKeys}},
                            {14500, false, {"Best score 12, best time 12 seconds.", "3 plus 5"}},
                            {15200, true, {"Clock stopped: this sheet does not count." + kKeys}},
                            {15700, true, {"Enter new high value: type the largest sum, then press Enter."}},
                            {16080, true, {}},
                            {16500, false, {"5 plus 7"}},  // the third sheet, sums up to 25
                        });
}

TEST(SpokenScreen, ReadsTheBoxes) {
  const ScreenImage image = screenAt({{1000, "x"}, {2000, "4"}, {2100, "\r"}, {3000, "9"}, {3100, "\r"}}, 3300);
  const ScreenReading reading = readScreen(image);
  EXPECT_EQ(reading.kind, ScreenKind::Sheet);
  EXPECT_EQ(reading.current, 3);
  EXPECT_EQ(reading.boxes[0], (BoxReading{"2", "2", BoxReading::Mark::Right, ""}));
  EXPECT_EQ(reading.boxes[1], (BoxReading{"8", "2", BoxReading::Mark::Wrong, "10"}));
  EXPECT_EQ(reading.boxes[11], (BoxReading{"5", "3", BoxReading::Mark::None, ""}));
  EXPECT_EQ(reading.time, "2");
  EXPECT_FALSE(reading.prompting);
  EXPECT_EQ(readScreen(ScreenImage{}).kind, ScreenKind::Blank);
}

}  // namespace
}  // namespace tallywick
