/*
 * Drives an operation to each place where it takes in the keyboard, stops it there, and checks
 * what the stopped runs left done. The probe's trap handler queues another F1 press whenever it
 * finishes normally, and its running count picks the place where the stop function runs. The
 * runner makes an unstopped run first to learn how many stop points there are, then one run per
 * point on a new machine. The checker measures the stopped runs against that first one.
 */
#include "support/stop_point_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tallywick::testing {

StopPointProbe::StopPointProbe(TestMachine& machine, int stopAt, std::function<void()> stop)
    : machine_(machine), stopAt_(stopAt), stop_(std::move(stop)) {
  machine_.console().setKeyTrap([this] {
    ++seen_;
    // The count goes up before this test, so points number from 1 and a stopAt of 0 matches none.
    // A stop that throws skips the next press.
    if (seen_ == stopAt_) stop_();
    pressF1Now();
  });
  machine_.console().armKeyTrap();
  pressF1Now();
}

StopPointProbe::~StopPointProbe() {
  // The handler holds this probe's address, so it must not fire once the probe is gone. The
  // machine has to outlive the probe.
  machine_.console().disarmKeyTrap();
}

// keyPending is how the Console takes in what the keyboard delivered; with
// keys already queued it returns at once, so virtual time stands still.
void StopPointProbe::pressF1Now() {
  // This also moves the machine's script time to the present, so events added later without a new
  // at() land here.
  machine_.at(machine_.clock().now()).pressF1();
  machine_.console().keyPending();
}

}  // namespace tallywick::testing

namespace tallywick::testing {

std::vector<StopRun> runStoppedAtEveryPoint(const std::function<std::pair<bool, int>(TestMachine&, int)>& run,
                                            const std::function<StageMarks(TestMachine&)>& marks) {
  std::vector<StopRun> runs;
  int stopPoints = 0;
  // The first pass runs while stopPoints is still 0. If it sees 3 points, the loop makes runs 0 to
  // 3, and each run's index in the result is its stop point.
  for (int stopAt = 0; stopAt == 0 || stopAt <= stopPoints; ++stopAt) {
    TestMachine machine;
    const auto [stopped, seen] = run(machine, stopAt);
    if (stopAt == 0) stopPoints = seen;
    runs.push_back(StopRun{marks(machine), stopped});
    EXPECT_EQ(stopped, stopAt != 0) << "stop point " << stopAt;
  }
  EXPECT_GT(stopPoints, 0) << "the operation passed no stop point";
  return runs;
}

void expectStopsLeaveOrderedPrefixes(const std::vector<StopRun>& runs, const std::string& what) {
  ASSERT_FALSE(runs.empty()) << what;
  const StageMarks& whole = runs.front().marks;
  EXPECT_EQ(std::count(whole.begin(), whole.end(), true), static_cast<long>(whole.size()))
      << what << ": the whole run makes every mark";
  for (std::size_t stopAt = 1; stopAt < runs.size(); ++stopAt) {
    const StageMarks& marks = runs[stopAt].marks;
    for (std::size_t m = 1; m < marks.size(); ++m) {
      // A mark may be set only if the one before it is: true, false, true fails at m = 2.
      EXPECT_TRUE(marks[m - 1] || !marks[m])
          << what << ", stop point " << stopAt << ": mark " << m << " before " << m - 1;
    }
  }
  // With three marks, some stopped run must have made exactly 0, one exactly 1 and one exactly 2.
  // The whole run is skipped, as it would prove nothing about stops.
  for (std::size_t done = 0; done < whole.size(); ++done) {
    const bool reached = std::any_of(runs.begin() + 1, runs.end(), [done](const StopRun& run) {
      return std::count(run.marks.begin(), run.marks.end(), true) == static_cast<long>(done);
    });
    EXPECT_TRUE(reached) << what << ": no stop point leaves exactly " << done << " marks made";
  }
}

}  // namespace tallywick::testing
