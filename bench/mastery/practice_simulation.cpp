// How many sheets a model learner needs until every fact at a largest sum of
// 10 (all 64) is known, with ordinary sheets and with the practice giving
// one, two or all of its slots to missed facts.
// The learner is ours and simple: what it shows is the difference between
// the ways of choosing, not how a real child learns.
//
//   practice_simulation [SEEDS]   (20 by default)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "drill/generate_problems.hpp"
#include "drill/practice.hpp"
#include "history/fact_summary.hpp"
#include "mastery/fact_model.hpp"
#include "mastery/practice_choice.hpp"
#include "support/test_machine.hpp"

namespace tallywick {
namespace {

using mastery::Fact;

constexpr float kLargestSum = 10;
constexpr int kMostSheets = 1000;

// The learner: each fact has a strength, the chance of recalling it at once.
// Not recalled, the child counts: slowly right, or now and then wrong, and
// then the drill shows the sum. Every exposure strengthens the fact, a shown
// sum more; every sheet fades them all a little: a weak fact more than one
// that is nearly sure, and a fact met often less than one met rarely.
struct LearnerKind {
  const char* name;
  double gainAfterRight;
  double gainAfterShownSum;
  double fadeEachSheet;  // divided by 1 + the fact's exposures
  double countingRight;  // the chance that counting gives the right sum
};

struct Learner {
  double gainAfterRight;
  double gainAfterShownSum;
  double fadeEachSheet;
  double countingRight;
  std::map<Fact, double> strength;
  std::map<Fact, int> exposures;
  std::mt19937 random;

  Learner(const LearnerKind& kind, unsigned seed)
      : gainAfterRight(kind.gainAfterRight),
        gainAfterShownSum(kind.gainAfterShownSum),
        fadeEachSheet(kind.fadeEachSheet),
        countingRight(kind.countingRight),
        random(seed) {
    for (const Fact fact : mastery::factsInRange(kLargestSum, 100)) {
      const float smaller = std::min(fact.first, fact.second);
      strength[fact] = smaller == 0 ? 0.5 : smaller == 1 ? 0.3 : 0.05;
    }
  }

  double uniform() { return std::uniform_real_distribution<double>(0, 1)(random); }

  // Right or wrong, and the seconds the answer took (typing one digit takes
  // about a second).
  std::pair<bool, double> answer(Fact fact) {
    double& s = strength[fact];
    ++exposures[fact];
    const double digits = fact.first + fact.second >= 10 ? 2 : 1;
    if (uniform() < s) {
      s += gainAfterRight * (1 - s);
      return {true, digits * (0.8 + 0.3 * uniform()) + 0.8 * uniform()};
    }
    const bool right = uniform() < countingRight;
    s += (right ? gainAfterRight : gainAfterShownSum) * (1 - s);
    return {right, digits * (0.8 + 0.3 * uniform()) + 3 + 4 * uniform()};
  }

  void fade() {
    for (auto& [fact, s] : strength)
      s *= 1 - fadeEachSheet / (1 + exposures[fact]) * (1 - s);
  }
};

// Ordinary sheets have no practice slots; the others differ in how many of
// their slots may go to missed facts that are due.
struct Strategy {
  const char* name;
  int slots;
  int missedSlots;
};

bool allKnown(const mastery::Mastery& known) {
  for (const Fact fact : mastery::factsInRange(kLargestSum, 100))
    if (known.recordOf(fact).state != mastery::FactState::Known) return false;
  return true;
}

KeptAnswer keptAnswerOf(int sheet, int problem, Fact fact, bool right, double seconds) {
  KeptAnswer kept;
  kept.sheet.started = "sheet " + std::to_string(sheet);
  kept.sheet.sheet = sheet;
  kept.sheet.largestSum = kLargestSum;
  kept.problem = problem;
  kept.first = fact.first;
  kept.second = fact.second;
  kept.typed = right ? std::to_string(static_cast<int>(fact.first + fact.second)) : "0";
  kept.right = right;
  kept.seconds = std::round(seconds * 10) / 10;
  return kept;
}

int sheetsUntilAllKnown(const LearnerKind& kind, const Strategy& strategy, unsigned seed) {
  testing::TestMachine machine;
  machine.console().seedRandom(seed);
  Learner learner(kind, seed * 7919u + 17u);
  DrillState state;
  state.maxSum = kLargestSum;
  FactSummaries summaries;
  const std::function<double()> draw = [&machine] { return machine.console().nextRandom(); };
  for (int sheet = 1; sheet <= kMostSheets; ++sheet) {
    generateProblems(state, machine.console());
    if (strategy.slots > 0) {
      const mastery::Mastery known = mastery::masteryOfSummaries(summaries);
      placePracticeFacts(mastery::choosePracticeFacts(known, kLargestSum, strategy.slots, draw, strategy.missedSlots),
                         state, machine.console());
    }
    for (int i = 1; i <= kProblemsPerSheet; ++i) {
      const Fact fact{state.sheet[i].first, state.sheet[i].second};
      const auto [right, seconds] = learner.answer(fact);
      addKeptAnswer(summaries, keptAnswerOf(sheet, i, fact, right, seconds));
    }
    learner.fade();
    if (allKnown(mastery::masteryOfSummaries(summaries))) return sheet;
  }
  return kMostSheets;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace
}  // namespace tallywick

int main(int argc, char** argv) {
  using namespace tallywick;
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const LearnerKind kinds[] = {
      {"steady learner (gain 0.2, after a shown sum 0.35, fade 0.3)", 0.2, 0.35, 0.3, 0.85},
      {"quicker learner (gain 0.3, after a shown sum 0.45, fade 0.3)", 0.3, 0.45, 0.3, 0.9},
      {"forgetful learner (gain 0.15, after a shown sum 0.3, fade 0.6)", 0.15, 0.3, 0.6, 0.75},
  };
  const Strategy strategies[] = {
      {"ordinary sheets", 0, 0},
      {"--practice: 1 of 4 slots to misses", mastery::kPracticeSlots, mastery::kMissedPracticeSlots},
      {"2 of 4 slots to misses", mastery::kPracticeSlots, 2},
      {"4 of 4 slots to misses", mastery::kPracticeSlots, mastery::kPracticeSlots},
  };
  std::printf("Sheets until all 64 facts at a largest sum of 10 are known, %d seeds each (at most %d sheets)\n", seeds,
              kMostSheets);
  for (const LearnerKind& kind : kinds) {
    std::printf("\n%s\n", kind.name);
    std::printf("  %-36s %7s %7s %7s %7s %12s\n", "", "median", "mean", "min", "max", "vs ordinary");
    double ordinaryMedian = 0;
    for (const Strategy& strategy : strategies) {
      std::vector<double> sheets;
      for (int seed = 1; seed <= seeds; ++seed)
        sheets.push_back(sheetsUntilAllKnown(kind, strategy, static_cast<unsigned>(seed)));
      double mean = 0;
      for (const double n : sheets)
        mean += n / static_cast<double>(sheets.size());
      const double middle = median(sheets);
      if (strategy.slots == 0) ordinaryMedian = middle;
      const auto [low, high] = std::minmax_element(sheets.begin(), sheets.end());
      std::printf("  %-36s %7.1f %7.1f %7.0f %7.0f %11.2f\n", strategy.name, middle, mean, *low, *high,
                  middle / ordinaryMedian);
    }
  }
  return 0;
}
