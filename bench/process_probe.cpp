/*
 * Turns text files under /proc into numbers and compares two readings of one process as rates. A
 * sample walks the task directory and keeps running totals by thread id; the comparison subtracts
 * the earlier sample from the later, so their order and the time between them matter. A missing
 * file or field reads as zero.
 */
#include "process_probe.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tallywick::bench {

namespace {

long long statusField(const std::string& path, const std::string& field) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // The match is anchored at the line's start because "voluntary_ctxt_switches" is also the tail
    // of "nonvoluntary_ctxt_switches". stoll skips the blanks after the colon and stops before a
    // unit such as "kB".
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return 0;
}

}  // namespace

ProcessSample sampleProcess(pid_t pid) {
  ProcessSample sample;
  sample.at = Clock::now();
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
    const std::string task = entry.path().string();
    ThreadCounts counts;
    std::ifstream(task + "/comm") >> counts.name;
    counts.wakeUps = statusField(task + "/status", "voluntary_ctxt_switches");
    counts.preemptions = statusField(task + "/status", "nonvoluntary_ctxt_switches");
    // The scheduler's own count of time on a processor, in nanoseconds.
    std::ifstream(task + "/schedstat") >> counts.runNanoseconds;
    sample.threads[std::stoi(entry.path().filename().string())] = counts;
  }
  return sample;
}

Activity activityBetween(const ProcessSample& before, const ProcessSample& after) {
  Activity activity;
  activity.seconds = std::chrono::duration<double>(after.at - before.at).count();
  const auto perSecond = [&](long long count) { return static_cast<double>(count) / activity.seconds; };
  long long wakeUps = 0;
  long long preemptions = 0;
  long long run = 0;
  for (const auto& [id, counts] : after.threads) {
    const auto earlier = before.threads.find(id);
    // A thread absent from the earlier sample is measured from zero, so its whole count falls in
    // the window.
    const ThreadCounts start = earlier != before.threads.end() ? earlier->second : ThreadCounts{};
    wakeUps += counts.wakeUps - start.wakeUps;
    preemptions += counts.preemptions - start.preemptions;
    run += counts.runNanoseconds - start.runNanoseconds;
    activity.byThread.push_back(
        {counts.name, perSecond(counts.wakeUps - start.wakeUps), perSecond(counts.preemptions - start.preemptions)});
  }
  for (const auto& [id, counts] : before.threads)
    activity.threadsEnded += after.threads.contains(id) ? 0 : 1;
  activity.wakeUpsPerSecond = perSecond(wakeUps);
  activity.preemptionsPerSecond = perSecond(preemptions);
  // Nanoseconds summed over the threads: 1.5e9 in a 30 s window gives 0.05.
  activity.processorShare = static_cast<double>(run) / 1e9 / activity.seconds;
  return activity;
}

long statusKib(pid_t pid, const std::string& field) {
  const long long kib = statusField("/proc/" + std::to_string(pid) + "/status", field);
  // A field that really holds 0 also gives -1, since statusField returns 0 for both cases.
  return kib > 0 ? static_cast<long>(kib) : -1;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank: 20 values at 0.5 give 9.5 + 0.5, index 10, the upper of the middle
  // two. `fraction` must lie between 0 and 1.
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

int fromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  // Text that is no number reads as 0 and takes the fallback.
  const int number = std::atoi(value);
  return number > 0 ? number : fallback;
}

}  // namespace tallywick::bench
