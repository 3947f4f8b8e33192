// Figures of the drill in an 80 x 25 pseudo-terminal read back through
// libvterm, each beside the same figure of bsdgames' `arithmetic`, measured
// in the same run. It prints figures and fails nothing.
//
//   terminal_bench TALLYWICK [ARITHMETIC [EARLIER_TALLYWICK]...]
//
// Earlier builds of the drill named after the peer have their start timed
// too, beside this one's: the starts of all of them take turns, so a machine
// busy for a moment costs each the same.
//
// BENCH_SECONDS sets each measuring window (30 s by default), BENCH_STARTS
// the starts timed (20), BENCH_KEYS the keys timed (200).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "process_probe.hpp"
#include "pty_terminal.hpp"

namespace {

using namespace tallywick::e2e;
using namespace tallywick::bench;
using Millis = std::chrono::duration<double, std::milli>;

const int kSeconds = fromEnvironment("BENCH_SECONDS", 30);
const int kStarts = fromEnvironment("BENCH_STARTS", 20);
const int kKeys = fromEnvironment("BENCH_KEYS", 200);

// ------------------------------------------------------------ printing

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// One figure for each program; the ratio where the peer's is not zero.
void row(const std::string& figure, std::optional<double> ours, std::optional<double> peer, const char* pattern,
         const char* goal) {
  const std::string shownOurs = ours ? format(pattern, *ours) : "-";
  const std::string shownPeer = peer ? format(pattern, *peer) : "-";
  const std::string ratio = ours && peer && *peer > 0 ? format("%.2f", *ours / *peer) : "-";
  std::printf("%-46s %12s %12s %8s  %s\n", figure.c_str(), shownOurs.c_str(), shownPeer.c_str(), ratio.c_str(), goal);
}

void threads(const Activity& activity) {
  std::string line = "    by thread:";
  for (const ThreadRate& thread : activity.byThread)
    line += " " + thread.name + " " + format("%.2f", thread.wakeUpsPerSecond) + ",";
  line.pop_back();
  line += format("; preempted %.2f a second", activity.preemptionsPerSecond);
  if (activity.threadsEnded > 0) line += format(" (%.0f ended, not counted)", activity.threadsEnded);
  std::printf("%s\n", line.c_str());
}

// ------------------------------------------------------------ measuring

// Reads the program's output for the window and returns what it did meanwhile.
Activity watch(PtyTerminal& terminal, int seconds) {
  const ProcessSample before = sampleProcess(terminal.pid());
  terminal.pump(std::chrono::seconds(seconds));
  return activityBetween(before, sampleProcess(terminal.pid()));
}

double residentMib(pid_t pid) {
  return static_cast<double>(statusKib(pid, "VmRSS")) / 1024.0;
}

// One program's start, until `complete` says its first screen is there.
struct Starter {
  ProgramStart start;
  std::function<bool(PtyTerminal&)> complete;
  std::vector<double> times;
};

// kStarts starts of each, taking turns.
void timeStarts(std::vector<Starter*> starters) {
  for (int run = 0; run < kStarts; ++run) {
    for (Starter* starter : starters) {
      const auto began = Clock::now();
      PtyTerminal terminal(starter->start);
      if (terminal.waitUntilFirst([&] { return starter->complete(terminal); }))
        starter->times.push_back(Millis(Clock::now() - began).count());
    }
  }
}

// Types a character and takes it back, `kKeys` times in all, timing each
// until the screen shows it at (row, column).
std::vector<double> echoTimes(PtyTerminal& terminal, int row, int column) {
  std::vector<double> times;
  for (int key = 0; key < kKeys; ++key) {
    const bool digit = key % 2 == 0;
    const auto sent = Clock::now();
    terminal.send(digit ? "1" : "\x7f");
    if (!terminal.waitUntilFirst([&] { return terminal.cell(row, column).text == (digit ? "1" : " "); })) break;
    times.push_back(Millis(Clock::now() - sent).count());
  }
  return times;
}

// ------------------------------------------------------------ the drill

struct DrillFigures {
  std::vector<double> starts;
  double resident = 0;
  std::vector<double> echoes;
  Activity title, waiting, sheetDone, sumInput;
  std::vector<double> clockChangeBytes;
};

ProgramStart drill(const std::string& program, const std::string& audioDriver, const std::string& audioFile = "") {
  ProgramStart start;
  start.program = program;
  start.arguments = {"--terminal", "--seed", "1"};
  start.environment = {{"SDL_AUDIODRIVER", audioDriver}};
  if (!audioFile.empty()) start.environment.emplace_back("SDL_DISKAUDIOFILE", audioFile);
  return start;
}

bool titleComplete(PtyTerminal& terminal) {
  return terminal.rowText(20).find("HIT ANY KEY TO CONTINUE") != std::string::npos;
}

// The first problem's box highlighted: the sheet is there and waits.
bool sheetWaits(PtyTerminal& terminal) {
  return terminal.cell(4, 4).text == "\u2588";
}

// The header's clock field, columns 54 to 60 of row 2.
std::string clockField(PtyTerminal& terminal) {
  std::string text;
  for (int column = 54; column <= 60; ++column)
    text += terminal.cell(2, column).text;
  return text;
}

// A problem waits: the window's activity, and the bytes each change of the
// shown seconds cost.
Activity watchWaitingProblem(PtyTerminal& terminal, std::vector<double>& changeBytes) {
  const ProcessSample before = sampleProcess(terminal.pid());
  std::size_t bytes = terminal.bytesRead();
  std::string shown = clockField(terminal);
  const auto until = Clock::now() + std::chrono::seconds(kSeconds);
  while (Clock::now() < until) {
    terminal.pump(std::chrono::milliseconds(20));
    const std::string now = clockField(terminal);
    if (now != shown) {
      shown = now;
      changeBytes.push_back(static_cast<double>(terminal.bytesRead() - bytes));
      bytes = terminal.bytesRead();
    }
  }
  return activityBetween(before, sampleProcess(terminal.pid()));
}

// Title, a waiting problem, the end of a sheet and the "/" input, with no
// sound device.
bool measureDrill(const std::string& program, DrillFigures& figures) {
  const ProgramStart start = drill(program, "none");
  PtyTerminal terminal(start);
  if (!terminal.waitUntil([&] { return titleComplete(terminal); })) return false;
  terminal.pump(std::chrono::milliseconds(300));
  figures.title = watch(terminal, kSeconds);

  terminal.send("x");  // goes on to the sheet; the answer ignores it
  if (!terminal.waitUntil([&] { return sheetWaits(terminal); })) return false;
  terminal.pump(std::chrono::milliseconds(300));
  figures.resident = residentMib(terminal.pid());
  figures.echoes = echoTimes(terminal, 8, 12);

  // A wrong answer (no sum is 99 while the largest is 10) plays its tune;
  // the wait is measured once the last note has long gone.
  terminal.send("99\r");
  terminal.pump(std::chrono::seconds(3));
  figures.waiting = watchWaitingProblem(terminal, figures.clockChangeBytes);

  terminal.send("\x1bOP");  // F1: the end of the sheet
  terminal.pump(std::chrono::milliseconds(500));
  figures.sheetDone = watch(terminal, kSeconds);

  terminal.send("/");
  terminal.pump(std::chrono::milliseconds(500));
  figures.sumInput = watch(terminal, kSeconds);

  terminal.send("\x03");  // the break ends the "/" input at once
  terminal.waitForExit();
  return true;
}

// A waiting problem with a sound device open: SDL's disk driver.
std::optional<Activity> measureDrillWithDevice(const std::string& program) {
  const std::string audio = "/tmp/tallywick-bench-audio-" + std::to_string(::getpid()) + ".raw";
  std::optional<Activity> waiting;
  {
    PtyTerminal terminal(drill(program, "disk", audio));
    if (terminal.waitUntil([&] { return titleComplete(terminal); })) {
      terminal.send("x");
      if (terminal.waitUntil([&] { return sheetWaits(terminal); })) {
        terminal.send("99\r");
        terminal.pump(std::chrono::seconds(3));
        std::vector<double> unused;
        waiting = watchWaitingProblem(terminal, unused);
      }
      terminal.send("\x1bOP\x1b");
      terminal.waitForExit();
    }
  }
  std::filesystem::remove(audio);
  return waiting;
}

// Memory and shared libraries once the first tune has played, through a
// device that records it: ALSA's file plugin, or SDL's disk driver.
struct AfterTune {
  double residentBefore = 0;  // the sheet waits, the sound made ready by its first key
  double resident = 0;
  int libraries = 0;
};

int sharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
      libraries.insert(line.substr(slash));
  }
  return static_cast<int>(libraries.size());
}

std::optional<AfterTune> afterFirstTune(const std::string& program, bool throughAlsa) {
  const std::string base = "/tmp/tallywick-bench-tune-" + std::to_string(::getpid());
  const std::string configuration = base + ".conf";
  const std::string recording = base + ".raw";
  ProgramStart start = drill(program, "disk", recording);
  if (throughAlsa) {
    std::ofstream(configuration) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << recording
                                 << "\"\n  format \"raw\"\n}\n";
    start.environment = {{"ALSA_CONFIG_PATH", configuration}};
  }
  std::optional<AfterTune> figures;
  {
    PtyTerminal terminal(start);
    if (terminal.waitUntil([&] { return titleComplete(terminal); })) {
      terminal.send("x");
      if (terminal.waitUntil([&] { return sheetWaits(terminal); })) {
        terminal.pump(std::chrono::milliseconds(300));
        const double before = residentMib(terminal.pid());
        terminal.send("99\r");
        terminal.pump(std::chrono::milliseconds(1500));  // the falling tune, heard
        figures = AfterTune{before, residentMib(terminal.pid()), sharedLibraries(terminal.pid())};
      }
      terminal.send("\x1bOP\x1b");
      terminal.waitForExit();
    }
  }
  std::filesystem::remove(configuration);
  std::filesystem::remove(recording);
  return figures;
}

// ------------------------------------------------------------ the peer

struct PeerFigures {
  std::vector<double> starts;
  double resident = 0;
  std::vector<double> echoes;
  Activity waiting;
};

bool problemShown(PtyTerminal& terminal) {
  return terminal.rowText(1).find(" = ") != std::string::npos;
}

ProgramStart peerStart(const std::string& program) {
  ProgramStart start;
  start.program = program;
  start.arguments = {"-o", "+"};
  return start;
}

bool measurePeer(const std::string& program, PeerFigures& figures) {
  PtyTerminal terminal(peerStart(program));
  if (!terminal.waitUntil([&] { return problemShown(terminal); })) return false;
  terminal.pump(std::chrono::milliseconds(300));
  figures.resident = residentMib(terminal.pid());
  // The answer is typed three places after the "=".
  const int column = static_cast<int>(terminal.rowText(1).find('=')) + 5;
  figures.echoes = echoTimes(terminal, 1, column);
  figures.waiting = watch(terminal, kSeconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: terminal_bench TALLYWICK [ARITHMETIC [EARLIER_TALLYWICK]...]\n");
    return 2;
  }
  const std::string peerProgram = argc >= 3 ? argv[2] : "/usr/games/arithmetic";
  std::printf("Terminal figures: %s --seed 1 beside %s -o +, in an 80 x 25 pseudo-terminal (TERM=xterm-256color);\n",
              argv[1], peerProgram.c_str());
  std::printf("windows of %d s (BENCH_SECONDS), medians of %d starts (BENCH_STARTS) and %d keys (BENCH_KEYS).\n",
              kSeconds, kStarts, kKeys);

  DrillFigures ours;
  if (!measureDrill(argv[1], ours)) {
    std::printf("the drill's title or sheet never showed\n");
    return 0;
  }
  const std::optional<Activity> withDevice = measureDrillWithDevice(argv[1]);
  PeerFigures peer;
  const bool peerRan = ::access(peerProgram.c_str(), X_OK) == 0 && measurePeer(peerProgram, peer);

  Starter ourStarts{drill(argv[1], "none"), titleComplete, {}};
  Starter peerStarts{peerStart(peerProgram), problemShown, {}};
  std::vector<Starter> earlier;
  for (int i = 3; i < argc; ++i)
    earlier.push_back(Starter{drill(argv[i], "none"), titleComplete, {}});
  std::vector<Starter*> starters{&ourStarts};
  if (peerRan) starters.push_back(&peerStarts);
  for (Starter& starter : earlier)
    starters.push_back(&starter);
  timeStarts(starters);
  ours.starts = ourStarts.times;
  peer.starts = peerStarts.times;

  auto peerValue = [&](double value) { return peerRan ? std::optional<double>(value) : std::nullopt; };

  std::printf("\n%-46s %12s %12s %8s  %s\n", "figure", "tallywick", "arithmetic", "ratio", "goal");
  // The peer waits in one read of its terminal whatever the phase: its one
  // waiting figure stands beside each of ours.
  const auto wakeRow = [&](const char* figure, const Activity& activity, const char* goal) {
    row(figure, activity.wakeUpsPerSecond, peerValue(peer.waiting.wakeUpsPerSecond), "%.2f", goal);
    threads(activity);
  };
  wakeRow("wake-ups a second, a problem waits, no device", ours.waiting, "at most 1.05");
  if (withDevice) wakeRow("  the same, sound device open (SDL disk)", *withDevice, "at most 1.05");
  wakeRow("wake-ups a second, end of a sheet", ours.sheetDone, "under 0.05");
  wakeRow("wake-ups a second, title", ours.title, "under 0.05");
  wakeRow("wake-ups a second, \"/\" input", ours.sumInput, "under 0.05");
  row("processor, a problem waits, no device (%)", 100 * ours.waiting.processorShare,
      peerValue(100 * peer.waiting.processorShare), "%.4f", "under 0.02 %");
  if (withDevice)
    row("  the same, sound device open (%)", 100 * withDevice->processorShare,
        peerValue(100 * peer.waiting.processorShare), "%.4f", "under 0.02 %");
  row("processor, end of a sheet (%)", 100 * ours.sheetDone.processorShare,
      peerValue(100 * peer.waiting.processorShare), "%.4f", "");
  row(format("start to complete title, median of %.0f (ms)", kStarts), percentile(ours.starts, 0.5),
      peerValue(percentile(peer.starts, 0.5)), "%.2f", "under 4 ms, at most 3 x arithmetic");
  for (const Starter& starter : earlier) {
    row("  the same, " + starter.start.program, percentile(starter.times, 0.5), peerValue(percentile(peer.starts, 0.5)),
        "%.2f", "");
  }
  row(format("key to echo, median of %.0f (ms)", kKeys), percentile(ours.echoes, 0.5),
      peerValue(percentile(peer.echoes, 0.5)), "%.3f", "under 0.1 ms");
  row(format("key to echo, 99th percentile of %.0f (ms)", kKeys), percentile(ours.echoes, 0.99),
      peerValue(percentile(peer.echoes, 0.99)), "%.3f", "");
  row("resident memory before the first tune (MiB)", ours.resident, peerValue(peer.resident), "%.1f", "under 4 MB");
  // After a tune, where the peer has none: its memory stands beside ours.
  const auto tuneRows = [&](const std::string& program, bool earlierBuild) {
    const char* name = earlierBuild ? "  the same, " : "";
    for (const bool throughAlsa : {true, false}) {
      const std::optional<AfterTune> after = afterFirstTune(program, throughAlsa);
      if (!after) continue;
      const std::string through = throughAlsa ? "ALSA file plugin" : "SDL disk driver";
      row(std::string(name) + (earlierBuild ? program + ", " : "") + "memory before a tune, " + through + " (MiB)",
          after->residentBefore, peerValue(peer.resident), "%.1f", "");
      row(std::string(name) + (earlierBuild ? program + ", " : "") + "memory after a tune, " + through + " (MiB)",
          after->resident, peerValue(peer.resident), "%.1f", earlierBuild ? "" : "at most 5 MiB (terminal)");
      std::printf("    shared libraries mapped: %d\n", after->libraries);
    }
  };
  tuneRows(argv[1], false);
  for (int i = 3; i < argc; ++i)
    tuneRows(argv[i], true);
  if (!ours.clockChangeBytes.empty())
    row("bytes for one change of the clock (median)", percentile(ours.clockChangeBytes, 0.5), std::nullopt, "%.0f",
        "under 40");
  return 0;
}
