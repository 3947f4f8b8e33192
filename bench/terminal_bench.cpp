// Figures of the drill on a terminal, measured on the built program in a
// pseudo-terminal of 80 x 25 read back through libvterm. Prints one line a
// figure, with the budget it is held against; it fails nothing.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.hpp"

namespace {

using namespace tallywick::e2e;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kStarts = 20;
constexpr int kKeys = 200;
constexpr auto kWaitingTime = std::chrono::seconds(10);
constexpr auto kQuietTime = std::chrono::seconds(1);

ProgramStart drill(const std::string& program) {
  ProgramStart start;
  start.program = program;
  start.arguments = {"--terminal", "--seed", "1"};
  return start;
}

// Processor time the program has used, from the scheduler's own count.
double cpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  file >> nanoseconds;
  return nanoseconds / 1e9;
}

long statusKib(pid_t pid, const std::string& field) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

void report(const char* figure, const std::string& measured, const char* budget) {
  std::printf("%-44s %18s   budget %s\n", figure, measured.c_str(), budget);
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

bool onTitle(PtyTerminal& terminal) {
  return terminal.rowText(5).find("Welcome to the Tallywick") != std::string::npos;
}

void measureStart(const std::string& program) {
  std::vector<double> starts;
  for (int run = 0; run < kStarts; ++run) {
    const auto began = Clock::now();
    PtyTerminal terminal(drill(program));
    if (!terminal.waitUntilFirst([&] { return onTitle(terminal); })) continue;
    starts.push_back(Millis(Clock::now() - began).count());
  }
  if (starts.empty()) {
    report("start to title on screen", "never", "under 30 ms");
    return;
  }
  report("start to title on screen (median of 20)", format("%.1f ms", percentile(starts, 0.5)), "under 30 ms");
  report("start to title on screen (slowest of 20)", format("%.1f ms", percentile(starts, 1.0)), "under 30 ms");
}

// The text of the header's clock field, columns 54 to 60 of row 2.
std::string clockField(PtyTerminal& terminal) {
  std::string text;
  for (int column = 54; column <= 60; ++column)
    text += terminal.cell(2, column).text;
  return text;
}

void measureRun(const std::string& program) {
  PtyTerminal terminal(drill(program));
  if (!terminal.waitUntil([&] { return onTitle(terminal); })) {
    std::printf("the title never showed\n");
    return;
  }
  terminal.pump(std::chrono::milliseconds(300));
  const std::size_t titleBytes = terminal.bytesRead();
  terminal.pump(kQuietTime);
  report("bytes in 1 s with nothing changing (title)", std::to_string(terminal.bytesRead() - titleBytes), "0");

  terminal.send("x");  // a key the first answer ignores
  terminal.waitUntil([&] { return terminal.cell(4, 4).text == "\u2588"; });
  terminal.pump(std::chrono::milliseconds(200));

  // A problem waits with the clock running.
  const double cpuBefore = cpuSeconds(terminal.pid());
  const auto began = Clock::now();
  std::size_t bytesBefore = terminal.bytesRead();
  std::string shown = clockField(terminal);
  std::vector<double> changeBytes;
  while (Clock::now() - began < kWaitingTime) {
    terminal.pump(std::chrono::milliseconds(20));
    const std::string now = clockField(terminal);
    if (now != shown) {
      shown = now;
      changeBytes.push_back(static_cast<double>(terminal.bytesRead() - bytesBefore));
      bytesBefore = terminal.bytesRead();
    }
  }
  const double waited = std::chrono::duration<double>(Clock::now() - began).count();
  const double cpu = cpuSeconds(terminal.pid()) - cpuBefore;
  report("processor while a problem waits 10 s", format("%.3f %% of a core", 100.0 * cpu / waited), "under 0.5 %");
  if (!changeBytes.empty()) {
    report("bytes for one clock change (median)", format("%.0f", percentile(changeBytes, 0.5)), "under 40");
    report("bytes for one clock change (largest)", format("%.0f", percentile(changeBytes, 1.0)), "under 40");
  }

  // Key to echo: a digit appears at the answer's place, Backspace takes it away.
  std::vector<double> latencies;
  for (int key = 0; key < kKeys; ++key) {
    const bool digit = key % 2 == 0;
    const auto sent = Clock::now();
    terminal.send(digit ? "1" : "\x7f");
    if (!terminal.waitUntilFirst([&] { return terminal.cell(8, 12).text == (digit ? "1" : " "); })) break;
    latencies.push_back(Millis(Clock::now() - sent).count());
  }
  if (!latencies.empty()) {
    report("key to echo (median of 200)", format("%.3f ms", percentile(latencies, 0.5)), "under 2 ms");
    report("key to echo (99th percentile)", format("%.3f ms", percentile(latencies, 0.99)), "under 2 ms");
  }

  // The end of a sheet, stopped by F1: the clock is shown once and stays.
  terminal.send("\x1bOP");
  terminal.pump(std::chrono::milliseconds(500));
  const std::size_t doneBytes = terminal.bytesRead();
  terminal.pump(kQuietTime);
  report("bytes in 1 s with nothing changing (sheet done)", std::to_string(terminal.bytesRead() - doneBytes), "0");

  report("peak memory (VmHWM)", format("%.1f MiB", static_cast<double>(statusKib(terminal.pid(), "VmHWM")) / 1024.0),
         "under 16 MiB");
  terminal.send("\x1b");
  terminal.waitForExit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_bench PATH_TO_TALLYWICK\n");
    return 2;
  }
  std::printf("Terminal figures for %s (80 x 25 pseudo-terminal, TERM=xterm-256color)\n", argv[1]);
  measureStart(argv[1]);
  measureRun(argv[1]);
  return 0;
}
