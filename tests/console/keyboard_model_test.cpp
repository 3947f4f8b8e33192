// The keyboard side on its model alone: the queue, the F1 trap's states and
// the break request, as events and the drill's calls come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.hpp"
#include "console/pc_keys.hpp"

namespace tallywick {
namespace {

enum class Step {
  Key,    // a key arrives
  F1,     // an F1 press arrives
  Break,  // Ctrl+Break arrives
  Arm,
  Disarm,
  Begin,     // a stop point: logs 1 when the handler is to run
  End,       // the handler has finished
  // Stands for a whole stop point whose handler returns at once; Begin and End on their own let
  // events arrive while the handler runs.
  Deliver,   // Begin, and End when it ran
  TakeBreak  // logs 1 when a break request was waiting
};

struct Action {
  Step step;
  std::string text = {};
};

struct TrapCase {
  const char* what;
  std::vector<Action> actions;
  std::string log;                // of Begin, Deliver and TakeBreak
  std::vector<std::string> keys;  // left in the queue, in order
};

// Each row yields two results: the log of yes and no answers, and the keys left over. In the row
// logged as 101, the first Begin starts the handler, the second is refused because it is still
// running, and the third delivers the press that came meanwhile. In the break row "a" came before
// the break and "b" after it, yet both are gone once the request is taken.
TEST(KeyboardModel, QueueTrapAndBreak) {
  const std::string f1(key_text::kF1);
  const std::vector<TrapCase> cases{
      {"keys queue in order", {{Step::Key, "a"}, {Step::Key, "b"}}, "", {"a", "b"}},
      {"F1 while disarmed is a key", {{Step::F1}, {Step::Deliver}}, "0", {f1}},
      {"a press before arming stays a key", {{Step::F1}, {Step::Arm}, {Step::Deliver}}, "0", {f1}},
      {"F1 while armed is a press, delivered once",
       {{Step::Arm}, {Step::F1}, {Step::Key, "5"}, {Step::Deliver}, {Step::Deliver}},
       "10",
       {"5"}},
      {"presses while armed count once",
       {{Step::Arm}, {Step::F1}, {Step::F1}, {Step::Deliver}, {Step::Deliver}},
       "10",
       {}},
      {"disarming forgets a press", {{Step::Arm}, {Step::F1}, {Step::Disarm}, {Step::Arm}, {Step::Deliver}}, "0", {}},
      {"a press while the handler runs waits for its end",
       {{Step::Arm}, {Step::F1}, {Step::Begin}, {Step::F1}, {Step::Begin}, {Step::End}, {Step::Begin}},
       "101",
       {}},
      {"a press while the handler runs is no key", {{Step::Arm}, {Step::F1}, {Step::Begin}, {Step::F1}}, "1", {}},
      {"the break takes the waiting keys",
       {{Step::Key, "a"}, {Step::Break}, {Step::Key, "b"}, {Step::TakeBreak}, {Step::TakeBreak}, {Step::Key, "c"}},
       "10",
       {"c"}},
      {"the break is no key", {{Step::Break}}, "", {}},
      {"an empty key text is nothing", {{Step::Key, ""}}, "", {}},
  };
  for (const TrapCase& c : cases) {
    // A new keyboard for each row starts disarmed and empty, so no press or key carries over from
    // the row before.
    Keyboard keyboard;
    std::string log;
    for (const Action& a : c.actions) {
      switch (a.step) {
        case Step::Key:
          takeEvent(keyboard, InputEvent{InputKind::Key, a.text});
          break;
        case Step::F1:
          takeEvent(keyboard, InputEvent{InputKind::F1Press, {}});
          break;
        case Step::Break:
          takeEvent(keyboard, InputEvent{InputKind::Break, {}});
          break;
        case Step::Arm:
          armTrap(keyboard);
          break;
        case Step::Disarm:
          disarmTrap(keyboard);
          break;
        case Step::Begin:
          log += beginTrapDelivery(keyboard) ? '1' : '0';
          break;
        case Step::End:
          endTrapDelivery(keyboard);
          break;
        case Step::Deliver: {
          const bool ran = beginTrapDelivery(keyboard);
          log += ran ? '1' : '0';
          // The end is reported only after a begin that said yes, so a refused delivery ends
          // nothing.
          if (ran) endTrapDelivery(keyboard);
          break;
        }
        case Step::TakeBreak:
          log += takeBreakRequest(keyboard) ? '1' : '0';
          break;
      }
    }
    EXPECT_EQ(log, c.log) << c.what;
    std::vector<std::string> left;
    // Reading until the queue is empty checks the order and also that nothing extra was queued,
    // such as an F1 key for a trapped press.
    while (std::optional<std::string> key = takeKey(keyboard))
      left.push_back(*key);
    EXPECT_EQ(left, c.keys) << c.what;
  }
}

TEST(KeyboardModel, KeysPastTheBoundAreDropped) {
  Keyboard keyboard;
  // The last two events are "b" and find the queue full. An "a" at the back shows that the newest
  // keys are dropped; had the oldest made room, it would be "b".
  for (std::size_t i = 0; i < kKeyQueueCapacity + 2; ++i)
    takeEvent(keyboard, InputEvent{InputKind::Key, i < kKeyQueueCapacity ? "a" : "b"});
  EXPECT_EQ(keyboard.keys.size(), kKeyQueueCapacity);
  EXPECT_EQ(keyboard.keys.back(), "a");
  takeKey(keyboard);
  takeEvent(keyboard, InputEvent{InputKind::Key, "z"});
  EXPECT_EQ(keyboard.keys.back(), "z") << "room again once a key is taken";
}

TEST(KeyboardModel, ClosingTheDisplayIsNoted) {
  Keyboard keyboard;
  // Closing comes in by the same call as the keys but only sets a flag, so a reader of the queue
  // does not meet it as a key.
  takeEvent(keyboard, InputEvent{InputKind::Closed, {}});
  EXPECT_TRUE(keyboard.displayClosed);
  EXPECT_TRUE(keyboard.keys.empty());
}

}  // namespace
}  // namespace tallywick
