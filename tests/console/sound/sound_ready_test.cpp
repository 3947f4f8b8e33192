// When the drill tells its sound to get ready: after the title is on the
// screen, once, and before the first tune, however the first sheet begins.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/pc_keys.hpp"
#include "drill/controller.hpp"
#include "support/test_machine.hpp"

namespace tallywick::testing {
namespace {

// The test machine's silent sound, noting when it is told to get ready and
// when the first note comes.
class ReadyWatch final : public SoundOutput {
 public:
  ReadyWatch(VirtualClock& clock, const ScriptedFrontEnd& frontEnd)
      : clock_(clock), frontEnd_(frontEnd), notes_(clock) {}

  void enqueue(const Note& note) override {
    if (!firstNoteAt) firstNoteAt = clock_.now();
    notes_.enqueue(note);
  }
  int waitingNotes() override { return notes_.waitingNotes(); }
  bool busy() override { return notes_.busy(); }
  Nanos untilNextChange() override { return notes_.untilNextChange(); }
  void silence() override { notes_.silence(); }
  void getReady() override {
    ++readyCalls;
    if (!readyAt) {
      readyAt = clock_.now();
      presentsBeforeReady = frontEnd_.presentCount();
      readyBeforeFirstNote = !firstNoteAt;
    }
  }

  int readyCalls = 0;
  std::optional<Nanos> readyAt;
  std::optional<Nanos> firstNoteAt;
  int presentsBeforeReady = 0;
  bool readyBeforeFirstNote = false;

 private:
  VirtualClock& clock_;
  const ScriptedFrontEnd& frontEnd_;
  ClockedSound notes_;
};

struct FirstKeysCase {
  const char* name;
  std::vector<std::string> keys;  // one a second from 1 s on
  Nanos readyAt;
};

TEST(SoundReady, AfterTheTitleBeforeTheFirstTune) {
  const std::string enter{key_text::kEnter};
  const std::vector<FirstKeysCase> cases = {
      {"a letter ends the title, then the answer", {"x", "4" + enter}, 1s},
      {"the answer's digit ends the title", {"4", enter}, 1s},
      {"a bare Enter ends the title and is judged wrong", {enter}, 1s},
      {"the title waits long for its key", {"", "", "", "7", "3" + enter}, 4s},
  };
  for (const FirstKeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock(10h);
    ScriptedFrontEnd frontEnd(clock, 10min);
    ReadyWatch sound(clock, frontEnd);
    Nanos at = 1s;
    for (const std::string& keys : c.keys) {
      for (const char key : keys)
        frontEnd.add({at, {InputKind::Key, std::string(1, key)}});
      at += 1s;
    }
    frontEnd.add({at, {InputKind::F1Press, {}}});
    frontEnd.add({at + 1s, {InputKind::Key, std::string(key_text::kEsc)}});
    Console console(frontEnd, clock, sound);
    EXPECT_THROW(runDrill(console, DrillOptions{1.0}), ProgramEnd);

    EXPECT_EQ(sound.readyCalls, 1) << "told more than once";
    ASSERT_TRUE(sound.readyAt.has_value());
    EXPECT_EQ(*sound.readyAt, c.readyAt);
    EXPECT_GE(sound.presentsBeforeReady, 1) << "before the title was shown";
    ASSERT_TRUE(sound.firstNoteAt.has_value());
    EXPECT_TRUE(sound.readyBeforeFirstNote);
  }
}

}  // namespace
}  // namespace tallywick::testing
