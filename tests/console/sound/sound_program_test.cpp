// The built program's sound and SDL, as a user meets them: the title comes
// before SDL is loaded, the first key of a sheet loads it, and
// SDL_AUDIODRIVER=none never does; without the SDL module there is no window and the
// drill runs silently; a sound device whose open never returns, or a sound
// server that never answers, does not hold the end, in the terminal or the
// window.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/player/tone_renderer.hpp"
#include "pty_terminal.hpp"
#include "support/real_time.hpp"
#include "support/tone_measure.hpp"
#include "x_session.hpp"

namespace tallywick::e2e {
namespace {

using tallywick::testing::scratchFolder;

ProgramStart drill(const std::string& program = TALLYWICK_PROGRAM) {
  return seededDrill(program);
}

bool onTitle(const PtyTerminal& terminal) {
  return terminal.rowText(kTitleRow).find(kTitleText) != std::string::npos;
}

std::string mappedFiles(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  return std::string((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
}

// The first problem of seed 1 is 2 + 2: a right answer and its tune; then
// F1 ends the sheet and Esc the drill, which waits for the tune.
void answerWithATuneAndEnd(PtyTerminal& terminal) {
  terminal.send("x");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; })) << terminal.screenText();
  terminal.send("4\r");
  ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(2).find("SCORE= 1") != std::string::npos; }))
      << terminal.screenText();
  terminal.send("\x1bOP");
  terminal.pump(std::chrono::milliseconds(100));
  terminal.send("\x1b");
}

TEST(SoundProgram, TitleComesBeforeSdl) {
  PtyTerminal terminal(drill());
  ASSERT_TRUE(terminal.waitUntil([&] { return onTitle(terminal); })) << terminal.screenText();
  const std::string maps = mappedFiles(terminal.pid());
  for (const char* library : {"libSDL2", "libasound", "libpulse", "libX11", "libz."}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped at the title";
  }
}

// ALSA's file plugin writing to `recording`, as the README shows it.
std::string recordingConfiguration(const std::string& recording) {
  return "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" + recording + "\"\n  format \"raw\"\n}\n";
}

// The sound's library is loaded when the first key of the sheet is read, so
// the first tune finds it there: ALSA's in a terminal, SDL's when one of its
// drivers is named. Nothing of the other is loaded for a tune, and nothing at
// all with SDL_AUDIODRIVER=none or where no sound can be.
TEST(SoundProgram, LoadedAtFirstKeyUnlessRefused) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;  // FOLDER stands for a scratch folder
    const char* loadedAtFirstKey;                                  // or null
    std::vector<const char*> absentAfterTune;
  };
  const std::vector<Case> cases = {
      {"SDL's disk driver named",
       {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "FOLDER/out.raw"}},
       "libSDL2",
       {"tallywick-alsa"}},
      {"ALSA's file plugin",
       {{"ALSA_CONFIG_PATH", "FOLDER/record.conf"}},
       "tallywick-alsa",
       {"tallywick-sdl", "libSDL2"}},
      {"SDL_AUDIODRIVER=none",
       {{"SDL_AUDIODRIVER", "none"}, {"ALSA_CONFIG_PATH", "FOLDER/record.conf"}},
       nullptr,
       {"tallywick-sdl", "libSDL2", "tallywick-alsa", "libasound", "libpulse"}},
      {"no sound card, server or configuration",
       {{"HOME", "FOLDER"},
        {"XDG_RUNTIME_DIR", "FOLDER"},
        {"XDG_CONFIG_HOME", "FOLDER"},
        {"PULSE_SERVER", ""},
        {"PIPEWIRE_REMOTE", ""}},
       nullptr,
       {"tallywick-sdl", "libSDL2", "tallywick-alsa", "libasound", "libpulse"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code error;
    if (c.environment.front().first == "HOME" &&
        (std::filesystem::exists("/dev/snd", error) || std::filesystem::exists("/etc/asound.conf", error))) {
      continue;  // this machine has sound of its own
    }
    const std::filesystem::path folder = scratchFolder("tallywick-loaded");
    std::ofstream(folder / "record.conf") << recordingConfiguration((folder / "out.raw").string());
    ProgramStart start = drill();
    for (auto [name, value] : c.environment) {
      if (value.rfind("FOLDER", 0) == 0) value = folder.string() + value.substr(6);
      start.environment.emplace_back(name, value);
    }
    PtyTerminal terminal(start);
    ASSERT_TRUE(terminal.waitUntil([&] { return onTitle(terminal); })) << terminal.screenText();
    terminal.send("x");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; })) << terminal.screenText();
    if (c.loadedAtFirstKey != nullptr) {
      EXPECT_TRUE(terminal.waitUntil([&] {
        return mappedFiles(terminal.pid()).find(c.loadedAtFirstKey) != std::string::npos;
      })) << c.loadedAtFirstKey
          << " is not loaded before the first tune";
    }
    terminal.send("4\r");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(2).find("SCORE= 1") != std::string::npos; }));
    terminal.pump(std::chrono::milliseconds(300));
    const std::string maps = mappedFiles(terminal.pid());
    for (const char* library : c.absentAfterTune)
      EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped after a tune";
    terminal.send("\x1bOP");
    terminal.pump(std::chrono::milliseconds(100));
    terminal.send("\x1b");
    const std::optional<int> status = terminal.waitForExit();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(status.has_value()) << terminal.screenText();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
}

// The README's way of recording the tunes in a terminal, taken from the
// README itself and followed as a user would: its configuration written to
// record.conf, the program started from that folder, the recording then
// measured.
std::string readmeConfiguration() {
  std::ifstream in(TALLYWICK_README);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string opening = "cat > record.conf <<'EOF'\n";
  const std::size_t begin = text.find(opening);
  if (begin == std::string::npos) return {};
  const std::size_t from = begin + opening.size();
  const std::size_t end = text.find("\nEOF\n", from);
  return end == std::string::npos ? std::string() : text.substr(from, end - from + 1);
}

TEST(SoundProgram, ReadmeRecipeRecordsTheTunes) {
  const std::string configuration = readmeConfiguration();
  ASSERT_FALSE(configuration.empty()) << "no recording recipe in the README";
  const std::filesystem::path folder = scratchFolder("tallywick-recipe");
  std::ofstream(folder / "record.conf") << configuration;
  ProgramStart start = drill();
  start.arguments.insert(start.arguments.begin(), {"-c", "cd \"$0\" && ALSA_CONFIG_PATH=record.conf exec \"$@\"",
                                                   folder.string(), TALLYWICK_PROGRAM});
  start.program = "/bin/sh";
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitUntil([&] { return onTitle(terminal); })) << terminal.screenText();
  answerWithATuneAndEnd(terminal);
  const std::optional<int> status = terminal.waitForExit(std::chrono::milliseconds(5000));
  ASSERT_TRUE(status.has_value()) << terminal.screenText();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

  // The rising tune at the rate of the README's sox command, every note whole.
  std::ifstream in(folder / "out.raw", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  constexpr std::int64_t kRate = 48000;
  const std::vector<MeasuredTone> tones = measureTones(samples, kRate, kToneAmplitude);
  const std::vector<std::uint32_t> divisors = {1694, 1506, 1506, 1355};
  ASSERT_EQ(tones.size(), divisors.size());
  const double soundingSamples = 136 * 2048.0 * kRate / 1193180.0;
  const double silentSamples = 19 * 2048.0 * kRate / 1193180.0;
  for (std::size_t i = 0; i < divisors.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_NEAR(tones[i].frequencyHz * divisors[i] / 1193180.0 - 1.0, 0.0, 1e-4);
    EXPECT_NEAR(tones[i].endSample - tones[i].startSample, soundingSamples, 1.0);
    if (i + 1 < divisors.size()) {
      EXPECT_NEAR(tones[i + 1].startSample - tones[i].endSample, silentSamples, 1.0);
    }
  }
}

// A copy of the program in a folder of its own, without the module.
struct ProgramWithoutModule {
  std::filesystem::path folder = scratchFolder("tallywick-alone");
  std::filesystem::path program = folder / "tallywick";
  ProgramWithoutModule() { std::filesystem::copy_file(TALLYWICK_PROGRAM, program); }
  ~ProgramWithoutModule() { std::filesystem::remove_all(folder); }
};

// The terminal's sound module cut short, as a copy that did not finish
// leaves it: the drill goes on silently, and says why after its end.
TEST(SoundProgram, CutAlsaModuleIsSaidAtTheEnd) {
  const ProgramWithoutModule alone;
  const std::filesystem::path module = alone.folder / "tallywick-alsa.so";
  std::filesystem::copy_file(std::filesystem::path(TALLYWICK_PROGRAM).parent_path() / "tallywick-alsa.so", module);
  std::filesystem::resize_file(module, 30000);
  std::ofstream(alone.folder / "record.conf") << recordingConfiguration((alone.folder / "out.raw").string());
  ProgramStart start = drill(alone.program.string());
  start.environment = {{"ALSA_CONFIG_PATH", (alone.folder / "record.conf").string()}};
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitUntil([&] { return onTitle(terminal); })) << terminal.screenText();
  answerWithATuneAndEnd(terminal);
  const std::optional<int> status = terminal.waitForExit();
  ASSERT_TRUE(status.has_value()) << terminal.screenText();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string said =
      "tallywick: the sound module could not be loaded, so the drill was silent: " + module.string() +
      " is cut short (";
  // The line may wrap at 80 columns: it is looked for in the bytes written.
  EXPECT_NE(terminal.output().find(said), std::string::npos) << terminal.screenText();
}

TEST(SoundProgram, NoModuleMeansNoWindow) {
  const ProgramWithoutModule alone;
  const std::filesystem::path errors = alone.folder / "errors";
  const std::string command =
      "DISPLAY=:0 " + alone.program.string() + " --window </dev/null >/dev/null 2>" + errors.string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "tallywick: the window needs tallywick-sdl.so\n");
}

// The window's refusal comes out of the module as its reason, not as an
// exception between two copies of the C++ library.
TEST(SoundProgram, WindowRefusalNamesItsReason) {
  const std::filesystem::path folder = scratchFolder("tallywick-refused");
  const std::filesystem::path errors = folder / "errors";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " +
                              std::string(TALLYWICK_PROGRAM) + " --window </dev/null >/dev/null 2>" + errors.string();
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(text, "tallywick: cannot open the window: no display answers: SDL's video driver dummy shows nothing\n");
}

TEST(SoundProgram, NoModuleMeansSilentSound) {
  const ProgramWithoutModule alone;
  PtyTerminal terminal(drill(alone.program.string()));
  ASSERT_TRUE(terminal.waitUntil([&] { return onTitle(terminal); })) << terminal.screenText();
  answerWithATuneAndEnd(terminal);
  const std::optional<int> status = terminal.waitForExit();
  ASSERT_TRUE(status.has_value()) << terminal.screenText();
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(SoundProgram, HungDeviceDoesNotHoldTheEnd) {
  // SDL's disk driver writing into a named pipe nobody opens: the device's
  // open never returns.
  const std::filesystem::path folder = scratchFolder("tallywick-hung");
  const std::filesystem::path pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ProgramStart start = drill();
  start.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", pipe.string()}};
  PtyTerminal terminal(start);
  ASSERT_TRUE(terminal.waitUntil([&] { return onTitle(terminal); })) << terminal.screenText();
  answerWithATuneAndEnd(terminal);
  // The end waits for the tune on the schedule's clock (about a second
  // from the answer), never for the device.
  const std::optional<int> status = terminal.waitForExit(std::chrono::milliseconds(3000));
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// A sound server that takes connections and never answers, for as long as it
// lives.
struct SilentSoundServer {
  std::filesystem::path folder = scratchFolder("tallywick-silent");
  std::filesystem::path path = folder / "native";
  int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  SilentSoundServer() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(socket, 8) != 0)
      throw std::runtime_error("cannot listen on " + path.string());
  }
  ~SilentSoundServer() {
    close(socket);
    std::filesystem::remove_all(folder);
  }
};

TEST(SoundProgram, WindowEndsDespiteServer) {
  using tallywick::testing::runCommand;
  if (!tallywick::testing::programInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!tallywick::testing::programInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const tallywick::testing::VirtualDisplay display(1024, 768);
  const SilentSoundServer server;
  // The tune after the first answer starts SDL's audio, which waits on the
  // server for ever with SDL's start-up lock held; the window closes anyway.
  const pid_t program =
      tallywick::testing::startProcess({TALLYWICK_PROGRAM, "--window", "--seed", "1"},
                                       // The X and D-Bus libraries keep what they allocate until the process
                                       // goes, which a sanitizer build would report as leaks.
                                       {display.environment(), "SDL_AUDIODRIVER=pulseaudio",
                                        "PULSE_SERVER=unix:" + server.path.string(), "ASAN_OPTIONS=detect_leaks=0"});
  const auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return runCommand(args, {display.environment()}, std::chrono::milliseconds(10000)).has_value();
  };
  ASSERT_TRUE(xdotool({"search", "--sync", "--name", "Tallywick"}));
  // Keys typed on the title wait in the queue, in order.
  ASSERT_TRUE(xdotool({"key", "--delay", "100", "x", "4", "Return", "F1", "Escape"}));
  const std::optional<int> status = tallywick::testing::waitForExit(program, std::chrono::milliseconds(3000));
  if (!status) tallywick::testing::stopProcess(program);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace tallywick::e2e
