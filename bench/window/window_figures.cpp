// Figures of the window front end, printed, never enforced: start to title,
// processor and pictures drawn while a problem waits and while a stopped sheet
// waits, and peak memory. Runs the drill's driver on Xvfb.
//
//   window_figures WINDOW_DRILL [SECONDS [TALLYWICK]]
//
// With TALLYWICK, the program itself (`--window`, no sound device) is
// measured too, for its processor share and wake-ups while it waits.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_probe.hpp"
#include "x_session.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tallywick::testing;
using Clock = std::chrono::steady_clock;

// User and system time of a process so far, in seconds.
double processorSeconds(pid_t pid) {
  // The whole line is read at once, because the position of the counters can only be found from
  // the end of the process name.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the process name in parentheses and may itself hold blanks or a ')', so
  // splitting starts after the last ')'. Skipping two characters also passes the blank, which
  // makes the next word field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0;
  long system = 0;
  // The index follows the field numbers of /proc/PID/stat: 14 is user time and 15 is system time,
  // both in clock ticks.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  // With 100 ticks a second, 120 user and 30 system ticks give 1.5 seconds.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Returns the first line that begins with `key`, label and unit included, ready to print; a
// process whose status cannot be read gives the key and a question mark.
std::string statusLine(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) return line;
  }
  return key + " ?";
}

// Steady times of the pictures the driver has logged.
std::vector<long long> frameTimes(const std::string& path) {
  std::ifstream in(path);
  std::vector<long long> times;
  long long at = 0;
  long count = 0;
  // Each record is a time and a count; the count is read only to step over it. Reading ends at the
  // first pair that is not complete, so the log can be read while it still grows.
  while (in >> at >> count)
    times.push_back(at);
  return times;
}

// Counts times after `from` and up to `to`: with pictures at 100, 200 and 300, the span 100 to 300
// holds two. The logged numbers must be raw counts of this same steady clock, since they are
// compared without conversion.
long framesBetween(const std::vector<long long>& times, Clock::time_point from, Clock::time_point to) {
  const long long a = from.time_since_epoch().count();
  const long long b = to.time_since_epoch().count();
  long n = 0;
  for (const long long t : times)
    n += t > a && t <= b ? 1 : 0;
  return n;
}

// `args` is taken by value so that the program name can be put in front; the display's environment
// directs the command to that display and not the user's own.
std::optional<std::string> xdotool(const VirtualDisplay& display, std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return runCommand(args, {display.environment()}, 10000ms);
}

void printActivity(const char* what, const tallywick::bench::Activity& activity) {
  std::printf("%s: processor %.4f %% of one core, %.2f wake-ups a second\n    by thread:", what,
              100.0 * activity.processorShare, activity.wakeUpsPerSecond);
  for (const tallywick::bench::ThreadRate& thread : activity.byThread)
    std::printf(" %s %.2f", thread.name.c_str(), thread.wakeUpsPerSecond);
  std::printf("; preempted %.2f a second\n", activity.preemptionsPerSecond);
}

// The program itself in its window: a problem waits, then the stopped sheet.
void measureProgram(const std::string& program, int seconds) {
  VirtualDisplay display(1920, 1080);
  const pid_t drill =
      startProcess({program, "--window", "--seed", "1"}, {display.environment(), "SDL_AUDIODRIVER=none"});
  std::string id;
  const auto started = Clock::now();
  // The window appears some time after the process starts, so the search is repeated until it
  // prints an id or ten seconds have gone. Only the first line is kept, in case several windows
  // match.
  while (id.empty() && Clock::now() - started < 10s) {
    if (auto found = xdotool(display, {"search", "--name", "^Tallywick$"})) id = found->substr(0, found->find('\n'));
  }
  if (id.empty()) {
    std::printf("tallywick --window: no window\n");
    stopProcess(drill);
    return;
  }
  // The keys below are sent without a window id and go to whichever window has the focus, so this
  // must come first.
  xdotool(display, {"windowfocus", "--sync", id});
  xdotool(display, {"key", "x"});
  // The second's pause keeps the drawing caused by the key out of the first sample.
  std::this_thread::sleep_for(1s);
  // Samples on both sides of the sleep, so start-up work is not counted; used once for each
  // waiting state.
  auto watch = [&] {
    const tallywick::bench::ProcessSample before = tallywick::bench::sampleProcess(drill);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return tallywick::bench::activityBetween(before, tallywick::bench::sampleProcess(drill));
  };
  printActivity("tallywick --window, a problem waits", watch());
  xdotool(display, {"key", "F1"});
  std::this_thread::sleep_for(1s);
  printActivity("tallywick --window, end of a sheet", watch());
  std::printf("tallywick --window, resident memory: %s\n", statusLine(drill, "VmRSS").c_str());
  xdotool(display, {"key", "Escape"});
  // Escape gets ten seconds to end the program; it is stopped only if it is still running then.
  if (!waitForExit(drill, 10000ms)) stopProcess(drill);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: window_figures WINDOW_DRILL [SECONDS [TALLYWICK]]\n";
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  VirtualDisplay display(1920, 1080);
  // The process id in the name keeps runs at the same time from sharing a log.
  const std::string frames = "/tmp/tallywick-window-frames-" + std::to_string(getpid());

  // Taken before the process is started, so the title figure includes launching it.
  const auto started = Clock::now();
  const pid_t drill = startProcess({argv[1], "--seed", "1", "--frames", frames}, {display.environment()});
  std::string id;
  while (id.empty() && Clock::now() - started < 10s) {
    if (auto found = xdotool(display, {"search", "--name", "^Tallywick$"})) id = found->substr(0, found->find('\n'));
  }
  // The driver's first picture is the black of start-up, its second the title.
  std::vector<long long> times;
  // The limit counts from `started`, so the window search has already used part of these ten
  // seconds.
  while (times.size() < 2 && Clock::now() - started < 10s) {
    std::this_thread::sleep_for(10ms);
    times = frameTimes(frames);
  }
  if (times.size() < 2) {
    std::cerr << "no title drawn\n";
    stopProcess(drill);
    return 1;
  }
  // Steady-clock counts here are nanoseconds: a difference of 250000000 prints as 250.0 ms.
  const double titleMs = static_cast<double>(times[1] - started.time_since_epoch().count()) / 1e6;
  std::printf("start to title (process start to the title's picture sent): %.1f ms\n", titleMs);

  xdotool(display, {"windowfocus", "--sync", id});
  xdotool(display, {"key", "x"});
  std::this_thread::sleep_for(1s);
  auto measure = [&](const char* what) {
    const double cpuBefore = processorSeconds(drill);
    const tallywick::bench::ProcessSample before = tallywick::bench::sampleProcess(drill);
    const auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto to = Clock::now();
    const tallywick::bench::Activity activity =
        tallywick::bench::activityBetween(before, tallywick::bench::sampleProcess(drill));
    const double cpu = processorSeconds(drill) - cpuBefore;
    // Rates are divided by the measured time, because a sleep may last longer than asked.
    const double wall = std::chrono::duration<double>(to - from).count();
    std::printf("%s: processor %.4f %% of one core, %.2f wake-ups a second, %.2f pictures a second (%ld in %.1f s)\n",
                what, 100.0 * activity.processorShare, activity.wakeUpsPerSecond,
                static_cast<double>(framesBetween(frameTimes(frames), from, to)) / wall,
                framesBetween(frameTimes(frames), from, to), wall);
    std::printf("    by thread:");
    for (const tallywick::bench::ThreadRate& thread : activity.byThread)
      std::printf(" %s %.2f", thread.name.c_str(), thread.wakeUpsPerSecond);
    std::printf("; preempted %.2f a second; processor by /proc/PID/stat %.3f %%\n", activity.preemptionsPerSecond,
                100.0 * cpu / wall);
  };
  measure("a problem waits (clock running)");
  xdotool(display, {"key", "F1"});
  std::this_thread::sleep_for(1s);
  measure("stopped sheet waits (nothing changes)");
  // VmHWM is the highest resident size so far, so it is read after both waits but before Escape,
  // while the process still has a status entry.
  std::printf("peak memory: %s\n", statusLine(drill, "VmHWM").c_str());
  xdotool(display, {"key", "Escape"});
  const std::optional<int> status = waitForExit(drill, 10000ms);
  // -1 stands for no exit status within ten seconds.
  std::printf("exit status after Esc: %d\n", status ? *status : -1);
  std::remove(frames.c_str());
  // Runs last, so that its work does not disturb the driver's figures.
  if (argc > 3) measureProgram(argv[3], seconds);
  return 0;
}
