// start_bench: what loading the sound at run time buys and costs, in the
// program itself run in a pseudo-terminal.
//   1. Start to the complete title, and the shared libraries mapped at the
//      title (from /proc/PID/maps), for the program named on the command
//      line (default: this build's), e.g. beside a copy of an older build.
//   2. How long the first note of a tune sounds beside the others: the first
//      tune of a run (the sound module loaded at the first key, the device
//      opened for the tune), and tunes after a quiet spell (the device closed
//      after its grace and opened again). Measured from what ALSA's file
//      plugin and SDL's disk driver were given. A real device adds its own
//      buffering.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/player/tone_renderer.hpp"
#include "process_probe.hpp"
#include "pty_terminal.hpp"
#include "support/tone_measure.hpp"

namespace {

using namespace tallywick;
using namespace tallywick::e2e;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kStarts = 20;
constexpr int kQuietSpells = 5;
// At tempo 225 a note sounds 136 player ticks of 2048 / 1193180 s.
constexpr double kSoundingMs = 136 * 2048 * 1000.0 / 1193180.0;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

ProgramStart drill(const std::string& program) {
  return seededDrill(program);
}

bool onTitle(const PtyTerminal& terminal) {
  return terminal.rowText(kTitleRow).find(kTitleText) != std::string::npos;
}

std::set<std::string> mappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) libraries.insert(path);
  }
  return libraries;
}

long residentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void measureStart(const std::string& program) {
  std::vector<double> starts;
  std::set<std::string> libraries;
  long resident = 0;
  for (int run = 0; run < kStarts; ++run) {
    const auto began = Clock::now();
    PtyTerminal terminal(drill(program));
    if (!terminal.waitUntilFirst([&] { return onTitle(terminal); })) continue;
    starts.push_back(Millis(Clock::now() - began).count());
    libraries = mappedLibraries(terminal.pid());
    resident = residentKib(terminal.pid());
  }
  std::printf("%s\n", program.c_str());
  std::printf("  start to title: median %.2f ms, slowest %.2f ms (%zu starts)\n", median(starts),
              starts.empty() ? 0 : *std::max_element(starts.begin(), starts.end()), starts.size());
  std::printf("  shared libraries mapped at the title: %zu", libraries.size());
  bool sdl = false;
  for (const std::string& library : libraries)
    sdl = sdl || library.find("SDL") != std::string::npos;
  std::printf(" (SDL2 %s); resident memory %.1f MiB\n", sdl ? "among them" : "not among them",
              static_cast<double>(resident) / 1024.0);
}

std::vector<float> readSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// How long each note of a recording of one tune sounds, in ms.
std::vector<double> soundingMs(const std::filesystem::path& recording, std::int64_t rate) {
  std::vector<double> lengths;
  for (const MeasuredTone& tone : measureTones(readSamples(recording), rate, kToneAmplitude))
    lengths.push_back((tone.endSample - tone.startSample) * 1000.0 / static_cast<double>(rate));
  return lengths;
}

// Samples short of the due length, at the recording's rate.
double shortBySamples(double ms, std::int64_t rate) {
  return (kSoundingMs - ms) * static_cast<double>(rate) / 1000.0;
}

void printTune(const char* what, const std::vector<double>& lengths, std::int64_t rate) {
  std::printf("  %s: notes sound", what);
  for (const double ms : lengths)
    std::printf(" %.2f", ms);
  std::printf(" ms (due %.2f)", kSoundingMs);
  if (!lengths.empty()) std::printf("; the first short by %.1f samples", shortBySamples(lengths.front(), rate));
  std::printf("\n");
}

// Through SDL's disk driver, or ALSA's file plugin (the terminal's own way).
void measureFirstNotes(const std::string& program, bool throughAlsa) {
  const std::filesystem::path recording =
      std::filesystem::temp_directory_path() / ("tallywick-start-bench-" + std::to_string(getpid()) + ".raw");
  const std::filesystem::path configuration =
      std::filesystem::temp_directory_path() / ("tallywick-start-bench-" + std::to_string(getpid()) + ".conf");
  ProgramStart start = drill(program);
  start.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording.string()}};
  if (throughAlsa) {
    std::ofstream(configuration) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
                                 << recording.string() << "\"\n  format \"raw\"\n}\n";
    start.environment = {{"ALSA_CONFIG_PATH", configuration.string()}};
  }
  std::printf("  through %s:\n", throughAlsa ? "ALSA's file plugin" : "SDL's disk driver");
  PtyTerminal terminal(start);
  if (!terminal.waitUntil([&] { return onTitle(terminal); })) return;
  terminal.send("x");
  terminal.pump(std::chrono::milliseconds(300));
  // The first sheet of seed 1: its sums, in order.
  const char* answers[] = {"4\r", "10\r", "8\r", "10\r", "6\r", "8\r"};
  // Both ask for 48000 Hz and get it.
  constexpr std::int64_t kRate = 48000;
  std::vector<double> firstAfterQuiet;
  std::vector<double> othersAfterQuiet;
  std::vector<double> firstTune;
  for (int tune = 0; tune <= kQuietSpells; ++tune) {
    terminal.send(answers[tune]);
    // The tune, the device's grace and its close; the disk driver starts
    // the file afresh when the device opens again.
    terminal.pump(std::chrono::milliseconds(3000));
    const std::vector<double> lengths = soundingMs(recording, kRate);
    if (tune == 0) {
      firstTune = lengths;
    } else if (!lengths.empty()) {
      firstAfterQuiet.push_back(shortBySamples(lengths.front(), kRate));
      for (std::size_t i = 1; i < lengths.size(); ++i)
        othersAfterQuiet.push_back(shortBySamples(lengths[i], kRate));
    }
  }
  // Quiet now: the device has been closed, and its thread with it.
  const bench::ProcessSample before = bench::sampleProcess(terminal.pid());
  terminal.pump(std::chrono::milliseconds(5000));
  const bench::ProcessSample after = bench::sampleProcess(terminal.pid());
  const bench::Activity quiet = bench::activityBetween(before, after);
  double onDrill = 0;
  double onOthers = 0;
  for (const auto& [id, counts] : after.threads) {
    const auto earlier = before.threads.find(id);
    if (earlier == before.threads.end()) continue;
    const double rate = static_cast<double>(counts.wakeUps - earlier->second.wakeUps) / quiet.seconds;
    (id == terminal.pid() ? onDrill : onOthers) += rate;
  }
  terminal.send("\x1bOP");  // F1: the sheet ends, then Esc
  terminal.pump(std::chrono::milliseconds(200));
  terminal.send("\x1b");
  terminal.waitForExit();
  std::filesystem::remove(recording);
  std::filesystem::remove(configuration);
  const auto most = [](const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  };
  printTune("  first tune of the run", firstTune, kRate);
  std::printf(
      "    after a quiet spell of 2 s (device closed and opened again), %d tunes: the first note short by "
      "median %.1f, most %.1f samples; the others short by most %.1f samples (budget 1)\n",
      kQuietSpells, median(firstAfterQuiet), most(firstAfterQuiet), most(othersAfterQuiet));
  std::printf(
      "    after the last tune and the grace: %d threads; wake-ups a second: %.1f on the drill's thread "
      "(its waits for the clock), %.1f on the others\n",
      static_cast<int>(after.threads.size()), onDrill, onOthers);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("Start and first notes (80 x 25 pseudo-terminal)\n");
  const std::string program = argc > 1 ? argv[1] : TALLYWICK_PROGRAM;
  measureStart(program);
  for (int i = 2; i < argc; ++i)
    measureStart(argv[i]);
  measureFirstNotes(program, true);
  measureFirstNotes(program, false);
  return 0;
}
