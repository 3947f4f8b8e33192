// What a benchmark reads of a running process from /proc: how often each of
// its threads woke, how much processor it used, how much memory it holds.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tallywick::bench {

using Clock = std::chrono::steady_clock;

struct ThreadCounts {
  std::string name;
  // Each time the thread slept and was woken is a voluntary switch; an
  // involuntary one is the scheduler running another task in its place while
  // it had work, which is the machine's load rather than the thread waking.
  long long wakeUps = 0;
  long long preemptions = 0;
  long long runNanoseconds = 0;
};

struct ProcessSample {
  Clock::time_point at;
  std::map<int, ThreadCounts> threads;  // by thread id
};

ProcessSample sampleProcess(pid_t pid);

struct ThreadRate {
  std::string name;
  double wakeUpsPerSecond = 0;
  double preemptionsPerSecond = 0;
};

// Between two samples of one process. A thread that ended between them is not
// counted; `threadsEnded` says how many did.
struct Activity {
  double seconds = 0;
  double wakeUpsPerSecond = 0;
  double preemptionsPerSecond = 0;
  double processorShare = 0;  // of one core, 0 to 1
  std::vector<ThreadRate> byThread;
  int threadsEnded = 0;
};

Activity activityBetween(const ProcessSample& before, const ProcessSample& after);

// One field of /proc/PID/status in KiB (VmRSS, VmHWM), -1 when missing.
long statusKib(pid_t pid, const std::string& field);

// The value at `fraction` (0.5 the median) of the sorted values.
double percentile(std::vector<double> values, double fraction);

// How long a benchmark's windows are: BENCH_SECONDS, 30 by default; and other
// counts from the environment in the same way.
int fromEnvironment(const char* name, int fallback);

}  // namespace tallywick::bench
