/*
 * Drives the Console's keyboard, key trap, break, ending and cursor with events scheduled at
 * virtual times. A test sets up its events first, then passes run a body whose waits move the
 * clock on to them. An armed F1 press is held back from the keys until deliverKeyTrap calls the
 * handler, which may throw to leave the body. A break or a closed display ends the program from
 * inside a Console call, so the checks after run look at the exit status, the time reached and
 * what was left on screen.
 */
#include <gtest/gtest.h>

#include "console/pc_keys.hpp"
#include "support/stop_point_probe.hpp"
#include "support/test_machine.hpp"
#include "support/tunes.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::TestMachine;
using Stop = testing::Abandoned;

const std::string kF1Key(key_text::kF1);
const std::string kUpKey = extendedKeyText(pc_key::kUp);

// The loop needs no sleep of its own, since keyPending lets time pass while no key is there. It
// must leave the key in the queue, or the readKey that follows would find nothing.
TEST(Keys, KeyPendingLeavesTheKeyForReadKey) {
  TestMachine machine;
  machine.at(1s).type("7");
  machine.run([](Console& c) {
    while (!c.keyPending()) {
    }
    EXPECT_TRUE(c.keyPending());
    EXPECT_EQ(c.readKey(), "7");
    EXPECT_EQ(c.readKey(), "") << "readKey never waits";
  });
  // The key itself wakes the wait: 1 s lies between ticks 18 and 19, so sleeping on to a tick
  // would end later. The empty readKey adds no time.
  EXPECT_EQ(machine.clock().now(), 1s);
}

TEST(Keys, WaitKeyReturnsKeysInTheOrderTyped) {
  TestMachine machine;
  // The three keys arrive together, and the extended one must come back whole from a single
  // waitKey.
  machine.at(2s).type("ab").key(kUpKey);
  machine.run([](Console& c) {
    EXPECT_EQ(c.waitKey(), "a");
    EXPECT_EQ(c.waitKey(), "b");
    EXPECT_EQ(c.waitKey(), kUpKey);
  });
}

// The queue holds 1024 keys, so of the 1026 typed at 1 s the b and c are lost. Reading makes room
// again, and the z typed at 2 s becomes key 1025.
TEST(Keys, KeysBeyondTheQueuesRoomAreDropped) {
  TestMachine machine;
  machine.at(1s).type(std::string(1024, 'a') + "bc");
  machine.at(2s).type("z");
  std::string read;
  machine.run([&](Console& c) {
    while (read.size() < 1025)
      read += c.waitKey();
  });
  EXPECT_EQ(read, std::string(1024, 'a') + "z");
}

TEST(Keys, AWaitSleepsToTheNextTick) {
  TestMachine machine;
  machine.at(1s).type("x");
  int passes = 0;
  machine.run([&](Console& c) {
    while (!c.keyPending())
      ++passes;
  });
  // About 18.2 ticks in a second; one extra pass for the tick the wait began in.
  EXPECT_GE(passes, 18);
  EXPECT_LE(passes, 20);
  // A loop that spun without sleeping would raise passes but not the number of waits.
  EXPECT_EQ(machine.frontEnd().waitCount(), passes) << "one wait a pass, each to the next tick or the key";
}

// Reprinting the same digit at the same place leaves both cells and cursor as they were at the
// last wait, so there is nothing new to send.
TEST(Keys, SameTextIsNoChangeToPresent) {
  TestMachine machine;
  machine.at(1s).type("x");
  machine.run([](Console& c) {
    while (!c.keyPending()) {
      c.locate(2, 56);
      c.printNumber(7);
    }
  });
  EXPECT_EQ(machine.frontEnd().presentCount(), 1) << "the same digits on every pass of the wait";
}

TEST(Keys, PictureSentOnlyWhenWaiting) {
  TestMachine machine;
  machine.at(1s).type("x");
  machine.run([](Console& c) {
    // The 300 characters fill less than four rows, so nothing scrolls and the first a stays at row
    // 1, column 1.
    for (int i = 0; i < 100; ++i)
      c.printText("abc");
    while (!c.keyPending()) {
    }
  });
  EXPECT_EQ(machine.frontEnd().presentCount(), 1) << "nothing changed after the first wait";
  EXPECT_EQ(machine.frontEnd().lastPresented().at(1, 1).glyph, 'a');
}

// The handler counts its calls before throwing, so handled also shows a delivery whose exception
// was caught. A delivery that should not happen is seen in the same count.
class Trap : public ::testing::Test {
 protected:
  TestMachine machine;
  int handled = 0;

  void registerStoppingHandler(Console& c) {
    c.setKeyTrap([this] {
      ++handled;
      throw Stop{};
    });
  }
};

TEST_F(Trap, F1DisarmedIsAnExtendedKey) {
  machine.at(1s).pressF1();
  machine.run([this](Console& c) {
    registerStoppingHandler(c);
    EXPECT_EQ(c.waitKey(), kF1Key);
    // With the trap disarmed this does nothing, although a handler is registered.
    c.deliverKeyTrap();
    c.armKeyTrap();  // a press made before arming stays a key
    c.deliverKeyTrap();
  });
  EXPECT_EQ(handled, 0);
}

TEST_F(Trap, F1ArmedStopsAtTheNextPoint) {
  machine.at(1s).pressF1().type("5");
  machine.run([this](Console& c) {
    registerStoppingHandler(c);
    c.armKeyTrap();
    // waitKey takes in the press but is no stop point itself: it returns the 5 and leaves the
    // press pending for deliverKeyTrap.
    EXPECT_EQ(c.waitKey(), "5") << "the F1 press before it was taken out of the keys";
    EXPECT_THROW(c.deliverKeyTrap(), Stop);
    c.deliverKeyTrap();  // delivered once only
  });
  EXPECT_EQ(handled, 1);
}

TEST_F(Trap, PressBeforeArmingIsAKey) {
  machine.at(1s).pressF1().at(3s).pressF1().at(4s).type("z");
  machine.run([this](Console& c) {
    registerStoppingHandler(c);
    // Moving the clock directly skips the Console, so the press at 1 s is still unread when the
    // trap is armed at 2 s. Arming has to count it among the keys by when it was made, not by when
    // it is first looked at.
    machine.clock().advanceTo(2s);  // busy drawing: nothing has looked at the keyboard
    c.armKeyTrap();
    EXPECT_EQ(c.waitKey(), kF1Key);
    EXPECT_EQ(c.waitKey(), "z");
    EXPECT_THROW(c.deliverKeyTrap(), Stop) << "the press at 3 s came while armed";
  });
  EXPECT_EQ(handled, 1);
}

TEST_F(Trap, DisarmForgetsAPendingPress) {
  machine.at(1s).pressF1().type("x");
  machine.run([this](Console& c) {
    registerStoppingHandler(c);
    c.armKeyTrap();
    // This wait lets the F1 press come in and become pending; without it, disarming would have
    // nothing to forget.
    c.waitKey();
    c.disarmKeyTrap();
    c.armKeyTrap();
    c.deliverKeyTrap();
  });
  EXPECT_EQ(handled, 0);
}

// Without a handler a stop point passes the press by; it stays pending for a
// handler registered later.
TEST_F(Trap, APressWaitsForAHandler) {
  machine.at(1s).pressF1().type("x");
  bool passedWithoutHandler = false;
  machine.run([&](Console& c) {
    c.armKeyTrap();
    EXPECT_EQ(c.waitKey(), "x") << "the press is no key";
    c.deliverKeyTrap();
    passedWithoutHandler = true;
    registerStoppingHandler(c);
    EXPECT_THROW(c.deliverKeyTrap(), Stop);
  });
  EXPECT_TRUE(passedWithoutHandler);
  EXPECT_EQ(handled, 1);
}

TEST_F(Trap, PressDuringHandlerWaits) {
  machine.at(1s).pressF1().type("a").at(2s).pressF1().type("b");
  machine.run([this](Console& c) {
    c.setKeyTrap([this, &c] {
      ++handled;
      // The second call just counts and returns, which shows that a handler need not throw.
      if (handled == 1) {
        EXPECT_EQ(c.waitKey(), "b") << "the handler runs while the second press arrives";
        c.deliverKeyTrap();  // active, not armed: no nested delivery
        throw Stop{};
      }
    });
    c.armKeyTrap();
    EXPECT_EQ(c.waitKey(), "a");
    // Leaving the handler by an exception must arm the trap again, or the press made at 2 s could
    // not be delivered below.
    EXPECT_THROW(c.deliverKeyTrap(), Stop);
    EXPECT_EQ(handled, 1);
    c.deliverKeyTrap();  // armed again: the second press
  });
  EXPECT_EQ(handled, 2);
}

TEST(Break, PrintTextEndsAndWritesNothing) {
  TestMachine machine;
  machine.at(1s).pressBreak().type("q");
  const int status = machine.run([](Console& c) {
    // The q ends this loop even though the break came with it, because keyPending does not act on
    // a break.
    while (!c.keyPending()) {
    }
    c.clearScreen();  // these three never look
    c.setColour(4);
    c.locate(3, 3);
    c.printText("never");
    ADD_FAILURE() << "printText went on";
  });
  // An ended program gives 0, while a body that runs to its end gives -1, so the status confirms
  // how the run finished.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(machine.row(3).substr(2, 5), "     ");
  EXPECT_EQ(machine.console().currentAttribute(), 0x04) << "setColour went on despite the break";
  EXPECT_EQ(machine.console().printPosition(), (Position{3, 3})) << "locate went on despite the break";
  EXPECT_TRUE(machine.frontEnd().finished());
}

TEST(Break, ReadKeyWithAKeyEnds) {
  TestMachine machine;
  machine.at(1s).pressBreak().at(2s).type("q");
  const int status = machine.run([](Console& c) {
    EXPECT_EQ(c.readKey(), "") << "no key waiting: the break is not looked at";
    while (!c.keyPending()) {
    }
    c.readKey();
    ADD_FAILURE() << "readKey returned";
  });
  EXPECT_EQ(status, 0);
  // The break at 1 s does not end the wait in keyPending; it takes effect when readKey has a key
  // to take, at 2 s.
  EXPECT_EQ(machine.clock().now(), 2s);
}

TEST(Break, WaitKeyActsAtOnceWithoutAKey) {
  TestMachine machine;
  machine.at(3s).pressBreak();
  const int status = machine.run([](Console& c) {
    c.waitKey();
    ADD_FAILURE() << "waitKey returned";
  });
  EXPECT_EQ(status, 0);
  // Unlike readKey, waitKey needs no key to notice the break, so the program ends at the moment of
  // the press.
  EXPECT_EQ(machine.clock().now(), 3s);
}

TEST(Break, KeyPendingDoesNotLook) {
  TestMachine machine;
  machine.at(1s).type("ab").pressBreak();
  bool pending = false;
  machine.run([&](Console& c) {
    while (!c.keyPending()) {
    }
    pending = c.keyPending();
    // Printing is what finally acts on the break, before a digit reaches index 1, just after the
    // sign position.
    c.printNumber(1);
  });
  EXPECT_TRUE(pending);
  EXPECT_EQ(machine.row(1)[1], ' ') << "the number was not printed";
  // The a and b were never read, so an empty answer means that ending the program emptied the
  // queue.
  EXPECT_EQ(machine.console().readKey(), "") << "the waiting keys were discarded";
}

// The break and a display that goes away end the program at once: nobody
// is left to wait for the tunes, whether still queued or already the end's.
struct SuddenEnd {
  const char* what;
  void (*arrive)(TestMachine&);
};
const SuddenEnd kSuddenEnds[] = {
    {"Ctrl+Break", [](TestMachine& m) { m.pressBreak(); }},
    {"the display closed", [](TestMachine& m) { m.closeDisplay(); }},
};

TEST(Ending, AtOnceWithTunesQueued) {
  for (const SuddenEnd& end : kSuddenEnds) {
    TestMachine machine;
    // The call to at sets the time first, and arrive then schedules its event for that time on the
    // same machine.
    end.arrive(machine.at(100ms));
    const int status = machine.run([](Console& c) {
      c.playMusic(testing::kRisingTune);
      c.playMusic(testing::kFallingTune);
      c.waitKey();
    });
    EXPECT_EQ(status, 0) << end.what;
    // One rising tune alone lasts about 1.06 s, so stopping at 100 ms proves that the queue was
    // cut short.
    EXPECT_EQ(machine.clock().now(), 100ms) << end.what << ": the notes still queued were not waited for";
    EXPECT_FALSE(machine.sound().busy()) << end.what << ": and nothing sounds on";
    EXPECT_TRUE(machine.frontEnd().finished()) << end.what;
  }
}

TEST(Ending, SuddenEndCutsTheLastTunes) {
  for (const SuddenEnd& end : kSuddenEnds) {
    TestMachine machine;
    end.arrive(machine.at(300ms));
    const int status = machine.run([](Console& c) {
      c.playMusic(testing::kRisingTune);
      // endProgram would wait about 1.06 s for the tune; the event at 300 ms has to break into
      // that wait.
      c.endProgram();
    });
    EXPECT_EQ(status, 0) << end.what;
    EXPECT_EQ(machine.clock().now(), 300ms) << end.what;
    EXPECT_FALSE(machine.sound().busy()) << end.what;
  }
}

TEST(Ending, ClosingTheDisplayEnds) {
  TestMachine machine;
  machine.at(1s).closeDisplay();
  const int status = machine.run([](Console& c) {
    // No key is ever typed, so the closing display is the one way out of this loop.
    while (!c.keyPending()) {
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(machine.frontEnd().finished());
}

TEST(Ending, WaitsForTheLastTune) {
  TestMachine machine;
  const int status = machine.run([](Console& c) {
    c.playMusic(testing::kRisingTune);
    // The body never waits after this move, so endProgram must send the last picture itself for
    // the cursor to show at row 7, column 9.
    c.locate(7, 9);
    c.endProgram();
  });
  EXPECT_EQ(status, 0);
  // Four notes of 155 player ticks of 2048/1193180 s.
  EXPECT_EQ(machine.clock().now(), playerTicksToNanos(620));
  EXPECT_EQ(machine.frontEnd().lastPresented().cursorRow, 7);
  EXPECT_EQ(machine.frontEnd().lastPresented().cursorColumn, 9);
}

TEST(Cursor, FollowsThePrintPosition) {
  TestMachine machine;
  machine.at(1s).type("x");
  machine.run([](Console& c) {
    EXPECT_FALSE(c.setCursorVisible(true));
    c.locate(25, 25);
    c.waitKey();
    // The return value is the former setting, so hiding gives true. The body ends without another
    // wait, which is why the last picture sent still shows the cursor.
    EXPECT_TRUE(c.setCursorVisible(false));
  });
  const ScreenImage& shown = machine.frontEnd().lastPresented();
  EXPECT_TRUE(shown.cursorVisible);
  EXPECT_EQ(shown.cursorRow, 25);
  EXPECT_EQ(shown.cursorColumn, 25);
}

}  // namespace
}  // namespace tallywick
