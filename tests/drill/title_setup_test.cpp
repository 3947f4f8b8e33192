#include "drill/title_setup.hpp"

#include <gtest/gtest.h>

#include "console/pc_keys.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;

// Shows the title and leaves the key that ends the wait queued.
TEST(TitleScreen, LeavesTheKeyQueued) {
  TestMachine machine;
  machine.at(2s).type("x");
  machine.run([](Console& console) { showTitleScreen(console); });
  testing::expectGolden("drill_title", machine.dump());
  EXPECT_EQ(machine.clock().now(), 2s);
  EXPECT_EQ(machine.console().printPosition(), (Position{21, 1}));
  EXPECT_EQ(machine.console().readKey(), "x");
}

// F1 ends the wait as an ordinary key.
TEST(TitleScreen, F1IsAnOrdinaryKey) {
  TestMachine machine;
  machine.at(1s).pressF1();
  machine.run([](Console& console) { showTitleScreen(console); });
  EXPECT_EQ(machine.console().readKey(), key_text::kF1);
}

// Fills the state in order and draws the grid.
TEST(SetUpDrill, FillsTheStateAndDrawsTheGrid) {
  TestMachine machine;
  DrillState state;
  bool handlerRan = false;
  machine.run([&](Console& console) {
    console.setColour(14, 0);
    console.locate(5, 10);
    console.printText("Welcome");
    setUpDrill(state, console, [&handlerRan] { handlerRan = true; });
  });
  const int tops[] = {4, 4, 4, 4, 11, 11, 11, 11, 18, 18, 18, 18};
  const int lefts[] = {4, 22, 40, 58, 4, 22, 40, 58, 4, 22, 40, 58};
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    EXPECT_EQ(state.cells.cellTop[k], tops[k - 1]) << k;
    EXPECT_EQ(state.cells.cellLeft[k], lefts[k - 1]) << k;
  }
  EXPECT_EQ(state.highlightTop, "\xDB" + std::string(15, '\xDF') + "\xDB");
  EXPECT_EQ(state.highlightBottom, "\xDB" + std::string(15, '\xDC') + "\xDB");
  EXPECT_EQ(state.blank17, std::string(17, ' '));
  EXPECT_EQ(state.blank19, std::string(19, ' '));
  EXPECT_EQ(state.blank50, "");
  EXPECT_EQ(state.maxSum, 10);
  EXPECT_EQ(state.bestScore, 0);
  EXPECT_EQ(state.bestTime, 9999999);
  EXPECT_EQ(state.score, 0);
  EXPECT_EQ(state.elapsedSeconds, 0);
  // The title is gone: the screen was cleared before the frame was drawn.
  EXPECT_EQ(machine.console().screen().at(5, 3).glyph, 186);
  for (int column = 4; column <= 20; ++column)
    EXPECT_EQ(machine.console().screen().at(5, column).glyph, ' ');
  EXPECT_EQ(machine.console().currentAttribute(), 0x0E);

  // The handler is registered but the trap is not armed: F1 is a key.
  machine.at(machine.clock().now()).pressF1();
  machine.console().keyPending();
  machine.console().deliverKeyTrap();
  EXPECT_FALSE(handlerRan);
  EXPECT_EQ(machine.console().readKey(), key_text::kF1);
  machine.console().armKeyTrap();
  machine.at(machine.clock().now()).pressF1();
  machine.console().keyPending();
  machine.console().deliverKeyTrap();
  EXPECT_TRUE(handlerRan);
}

// Seeds from the time of day or from the given seed.
TEST(SetUpDrill, SeedsFromTimeOfDayOrSeed) {
  auto firstRandom = [](std::optional<double> seed) {
    TestMachine machine(10h + 17min + 3s);
    DrillState state;
    setUpDrill(
        state, machine.console(), [] {}, seed);
    return machine.console().nextRandom();
  };
  EXPECT_EQ(firstRandom(1.0), 0.240234375);
  EXPECT_EQ(firstRandom(1.0), firstRandom(1.0));

  TestMachine reference(10h + 17min + 3s);
  reference.console().seedRandom(reference.console().timeOfDay());
  EXPECT_EQ(firstRandom(std::nullopt), reference.console().nextRandom());
  EXPECT_NE(firstRandom(std::nullopt), firstRandom(1.0));
}

}  // namespace
}  // namespace tallywick
