// A whole drill run with the program's own sound output whose device fails:
// once when it is opened, once in the middle of a run. The drill must go on
// silently, show the same screens and keep the same timing as a run that never
// had a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/player/clocked_sound.hpp"
#include "console/sdl/sdl_audio_device.hpp"
#include "console/sound/device_sound.hpp"
#include "drill/controller.hpp"
#include "support/real_time.hpp"
#include "support/scoped_environment.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using namespace std::chrono_literals;
using testing::endsPromptly;
using testing::ScopedEnvironment;
using testing::scratchFolder;
using testing::ScriptedEvent;
using testing::ScriptedFrontEnd;
using testing::VirtualClock;
using testing::waitUntil;

// Records when the drill hands over each note, on the drill's clock: two runs
// whose notes go out at the same moments have waited alike.
class NoteTimes final : public SoundOutput {
 public:
  NoteTimes(SoundOutput& inner, TimeSource& clock) : inner_(inner), clock_(clock) {}
  void enqueue(const Note& note) override {
    sent.push_back(clock_.steadyNow());
    inner_.enqueue(note);
  }
  int waitingNotes() override { return inner_.waitingNotes(); }
  bool busy() override { return inner_.busy(); }
  Nanos untilNextChange() override { return inner_.untilNextChange(); }
  void silence() override { inner_.silence(); }

  std::vector<Nanos> sent;

 private:
  SoundOutput& inner_;
  TimeSource& clock_;
};

// Lets a test act once, on the drill's clock, in the middle of a run.
class FrontEndWithAction final : public FrontEnd {
 public:
  FrontEndWithAction(ScriptedFrontEnd& inner, VirtualClock& clock, Nanos at, std::function<void()> action)
      : inner_(inner), clock_(clock), at_(at), action_(std::move(action)) {}
  void present(const ScreenImage& image) override { inner_.present(image); }
  void pollInput(InputSink& sink) override {
    if (action_ && clock_.now() >= at_) {
      action_();
      action_ = nullptr;
    }
    inner_.pollInput(sink);
  }
  void waitForInput(Nanos timeout) override {
    if (action_) timeout = std::min(timeout, std::max(at_ - clock_.now(), Nanos{0}));
    inner_.waitForInput(timeout);
  }
  void finish(const ScreenImage& image) override { inner_.finish(image); }

 private:
  ScriptedFrontEnd& inner_;
  VirtualClock& clock_;
  Nanos at_;
  std::function<void()> action_;
};

struct RunResult {
  int exitStatus = -1;
  std::string screen;
  std::vector<Nanos> noteTimes;
  Nanos endedAt{0};
};

// The title, then a sheet with right and wrong answers (so both tunes play,
// some back to back), then Esc.
void addScript(ScriptedFrontEnd& frontEnd) {
  auto key = [&frontEnd](Nanos at, std::string text) {
    frontEnd.add(ScriptedEvent{at, InputEvent{InputKind::Key, std::move(text)}});
  };
  key(500ms, "x");
  // The first sheet of seed 1 has the sums 4 10 8 10 6 8 7 5 10 2 10 8.
  const char* answers[] = {"4", "10", "8", "1", "6", "", "7", "3", "10", "2", "9", "8"};
  Nanos at = 1s;
  for (const char* answer : answers) {
    for (const char* c = answer; *c != '\0'; ++c) {
      key(at, std::string(1, *c));
      at += 150ms;
    }
    key(at, "\r");
    at += (at.count() / 1'000'000) % 3 == 0 ? 300ms : 1200ms;
  }
  key(at + 2s, "\x1b");
}

RunResult runDrillWith(const std::function<SoundOutput&(VirtualClock&)>& makeSound,
                       const std::function<void()>& midRun = nullptr, Nanos midRunAt = 0s) {
  VirtualClock clock(10h);
  ScriptedFrontEnd scripted(clock, 10min);
  addScript(scripted);
  FrontEndWithAction frontEnd(scripted, clock, midRunAt, midRun);
  NoteTimes sound(makeSound(clock), clock);
  Console console(frontEnd, clock, sound);
  RunResult result;
  try {
    runDrill(console, DrillOptions{1.0});
  } catch (const ProgramEnd& end) {
    result.exitStatus = end.exitStatus;
  }
  // Glyph and foreground of every cell: the drill's colours are part of what
  // must not change.
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = scripted.lastPresented().at(row, column);
      text += testing::glyphUtf8(cell.glyph);
      text += static_cast<char>('A' + (cell.attribute & 0x0F));
    }
    text += '\n';
  }
  result.screen = text;
  result.noteTimes = sound.sent;
  result.endedAt = clock.now();
  EXPECT_TRUE(scripted.finished());
  return result;
}

RunResult referenceRun() {
  std::optional<ClockedSound> silent;
  return runDrillWith([&](VirtualClock& clock) -> SoundOutput& { return silent.emplace(clock); });
}

TEST(SoundFaults, DeviceThatCannotOpen) {
  const RunResult reference = referenceRun();
  ASSERT_EQ(reference.exitStatus, kExitNormal);
  ASSERT_GE(reference.noteTimes.size(), 40u) << "the script should play a tune for every answer";

  // SDL's disk driver exists everywhere; a file it cannot create makes the
  // device's open fail.
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", "/nonexistent-folder/tallywick/audio.raw");
  std::optional<DeviceSound> device;
  // The first tune asks for a device; the run goes on once the open has
  // failed, so the run is the same every time.
  bool failed = false;
  const RunResult run = runDrillWith(
      [&](VirtualClock& clock) -> SoundOutput& { return device.emplace(clock, openSdlAudioDevice); },
      [&] { failed = waitUntil([&] { return device->deviceState() == DeviceSound::DeviceState::Unavailable; }); },
      reference.noteTimes.front() + 1ms);

  EXPECT_TRUE(failed);
  EXPECT_EQ(device->devicesOpened(), 0u);
  EXPECT_EQ(run.exitStatus, kExitNormal);
  EXPECT_EQ(run.screen, reference.screen);
  EXPECT_EQ(run.noteTimes, reference.noteTimes);
  EXPECT_EQ(run.endedAt, reference.endedAt);
}

TEST(SoundFaults, DeviceFailingMidRun) {
  const RunResult reference = referenceRun();
  ASSERT_EQ(reference.exitStatus, kExitNormal);

  // The disk driver writes into a named pipe: the device works while the
  // test reads it, and fails (a broken pipe) once the test stops.
  const std::filesystem::path folder = scratchFolder("tallywick-faults");
  const std::filesystem::path pipePath = folder / "pipe";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  int reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto drain = [&reader] {
    char buffer[4096];
    while (reader >= 0 && read(reader, buffer, sizeof buffer) > 0) {
    }
  };
  const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", pipePath.string());
  const ScopedEnvironment delay("SDL_DISKAUDIODELAY", "1");

  std::optional<DeviceSound> device;
  std::uint64_t heardBeforeFailing = 0;
  // In the middle of the first tune: the device has played a note, then its
  // output goes away for good.
  const auto breakDevice = [&] {
    EXPECT_TRUE(waitUntil([&] {
      drain();
      return device->deviceFollows();
    }));
    EXPECT_TRUE(waitUntil([&] {
      drain();
      return device->notesRenderedByDevice() >= 1;
    }));
    heardBeforeFailing = device->notesRenderedByDevice();
    close(reader);
    reader = -1;
  };
  const RunResult run =
      runDrillWith([&](VirtualClock& clock) -> SoundOutput& { return device.emplace(clock, openSdlAudioDevice); },
                   breakDevice, reference.noteTimes.front() + 100ms);

  EXPECT_GE(heardBeforeFailing, 1u);
  EXPECT_FALSE(device->deviceFollows());
  EXPECT_EQ(run.exitStatus, kExitNormal);
  EXPECT_EQ(run.screen, reference.screen);
  EXPECT_EQ(run.noteTimes, reference.noteTimes) << "every tune went out when it would have without a device";
  // The end waits for a device's last buffers only so long, and not at all
  // once it has been given up.
  EXPECT_GE(run.endedAt, reference.endedAt);
  EXPECT_LE(run.endedAt, reference.endedAt + kDeviceLagLimit);

  device.reset();
  if (reader >= 0) close(reader);
  std::signal(SIGPIPE, oldPipeHandler);
  std::filesystem::remove_all(folder);
}

TEST(SoundFaults, SilentServerHoldsNoEnd) {
  // A sound server that takes the connection and never answers.
  const std::filesystem::path folder = scratchFolder("tallywick-faults");
  const std::filesystem::path socketPath = folder / "native";
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 8), 0);
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "pulseaudio");
  const ScopedEnvironment pulse("PULSE_SERVER", "unix:" + socketPath.string());
  VirtualClock clock(10h);
  auto sound = std::make_unique<DeviceSound>(clock, openSdlAudioDevice);
  sound->enqueue(Note{1355, 136, 19});
  ASSERT_TRUE(waitUntil([&] { return sound->deviceState() == DeviceSound::DeviceState::Opening; }));
  EXPECT_TRUE(endsPromptly(std::move(sound))) << "the end waits for the sound server";
  close(server);
  std::filesystem::remove_all(folder);
}

TEST(SoundFaults, UnopenedPipeHoldsNoEnd) {
  // SDL's disk driver writing into a named pipe nobody opens: the device's
  // open never returns.
  const std::filesystem::path folder = scratchFolder("tallywick-faults");
  const std::filesystem::path pipePath = folder / "pipe";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", pipePath.string());
  VirtualClock clock(10h);
  auto sound = std::make_unique<DeviceSound>(clock, openSdlAudioDevice);
  sound->enqueue(Note{1355, 136, 19});
  ASSERT_TRUE(waitUntil([&] { return sound->deviceState() == DeviceSound::DeviceState::Opening; }));
  EXPECT_TRUE(endsPromptly(std::move(sound))) << "the end waits for the device's open";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tallywick
