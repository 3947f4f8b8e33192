#include "drill/title_setup.hpp"

#include <gtest/gtest.h>

#include "console/pc_keys.hpp"
#include "drill/drill_fixture.hpp"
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
  // Each cell is the interior of a box of the frame just drawn, 6 rows by 17
  // columns between two walls and two rules, and the cells follow in reading
  // order; twelve of them in the twelve boxes leave none out.
  const ScreenImage& screen = machine.console().screen();
  for (int k = 1; k <= kProblemsPerSheet; ++k) {
    SCOPED_TRACE(::testing::Message() << "cell " << k);
    const int top = static_cast<int>(state.cells.cellTop[k]);
    const int left = static_cast<int>(state.cells.cellLeft[k]);
    ASSERT_EQ(top, state.cells.cellTop[k]);
    ASSERT_EQ(left, state.cells.cellLeft[k]);
    for (int r = top; r < top + 6; ++r) {
      EXPECT_EQ(screen.at(r, left - 1).glyph, 186);
      EXPECT_EQ(screen.at(r, left + 17).glyph, 186);
      EXPECT_EQ(testing::glyphs(machine.console(), r, left, left + 16), std::string(17, ' '));
    }
    for (int c = left; c < left + 17; ++c) {
      EXPECT_EQ(screen.at(top - 1, c).glyph, 205);
      EXPECT_EQ(screen.at(top + 6, c).glyph, 205);
    }
    if (k > 1) {
      const float previousTop = state.cells.cellTop[k - 1];
      const float previousLeft = state.cells.cellLeft[k - 1];
      EXPECT_TRUE(previousTop < top || (previousTop == top && previousLeft < left));
    }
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
