// How many sheets a model learner needs until every fact at a largest sum of
// 10 (all 64) is known, with ordinary sheets and with three kinds of practice.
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
#include "mastery/fact_model.hpp"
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

enum class Way { Ordinary, MissedOnly, MissedThenOldest };

struct Strategy {
  const char* name;
  Way way;
  int slots;
};

// The due missed facts alone, the most overdue first: the practice without
// its second half.
std::vector<Fact> dueOnly(const mastery::Mastery& known, int slots) {
  std::vector<const mastery::FactRecord*> due;
  for (const auto& [fact, record] : known.facts)
    if (record.dueSheet >= 0 && record.dueSheet <= known.sheets && mastery::factInRange(fact, kLargestSum))
      due.push_back(&record);
  std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->dueSheet < b->dueSheet; });
  std::vector<Fact> facts;
  for (const auto* record : due)
    if (static_cast<int>(facts.size()) < slots) facts.push_back(record->fact);
  return facts;
}

bool allKnown(const mastery::Mastery& known) {
  for (const Fact fact : mastery::factsInRange(kLargestSum, 100))
    if (known.recordOf(fact).state != mastery::FactState::Known) return false;
  return true;
}

int sheetsUntilAllKnown(const LearnerKind& kind, const Strategy& strategy, unsigned seed) {
  testing::TestMachine machine;
  machine.console().seedRandom(seed);
  Learner learner(kind, seed * 7919u + 17u);
  DrillState state;
  state.maxSum = kLargestSum;
  std::vector<KeptAnswer> answers;
  const std::function<double()> draw = [&machine] { return machine.console().nextRandom(); };
  for (int sheet = 1; sheet <= kMostSheets; ++sheet) {
    generateProblems(state, machine.console());
    if (strategy.way != Way::Ordinary) {
      const mastery::Mastery known = mastery::masteryOf(answers);
      const std::vector<Fact> facts = strategy.way == Way::MissedOnly
                                          ? dueOnly(known, strategy.slots)
                                          : choosePracticeFacts(known, kLargestSum, strategy.slots, draw);
      placePracticeFacts(facts, state, machine.console());
    }
    for (int i = 1; i <= kProblemsPerSheet; ++i) {
      const Fact fact{state.sheet[i].first, state.sheet[i].second};
      const auto [right, seconds] = learner.answer(fact);
      KeptAnswer kept;
      kept.sheet.started = "sheet " + std::to_string(sheet);
      kept.sheet.sheet = sheet;
      kept.sheet.largestSum = kLargestSum;
      kept.problem = i;
      kept.first = fact.first;
      kept.second = fact.second;
      kept.typed = right ? std::to_string(static_cast<int>(fact.first + fact.second)) : "0";
      kept.right = right;
      kept.seconds = std::round(seconds * 10) / 10;
      answers.push_back(kept);
    }
    learner.fade();
    if (allKnown(mastery::masteryOf(answers))) return sheet;
  }
  return kMostSheets;
}

}  // namespace
}  // namespace tallywick

int main(int argc, char** argv) {
  using namespace tallywick;
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const LearnerKind kinds[] = {
      {"steady learner (gain 0.2, after a shown sum 0.35, fade 0.3)", 0.2, 0.35, 0.3, 0.85},
      {"forgetful learner (gain 0.15, after a shown sum 0.3, fade 0.6)", 0.15, 0.3, 0.6, 0.75},
  };
  const Strategy strategies[] = {
      {"ordinary sheets", Way::Ordinary, 0},
      {"4 slots, due missed facts only", Way::MissedOnly, 4},
      {"4 slots, missed then oldest", Way::MissedThenOldest, 4},
      {"6 slots, missed then oldest", Way::MissedThenOldest, 6},
  };
  std::printf("Sheets until all 64 facts at a largest sum of 10 are known, %d seeds each\n", seeds);
  for (const LearnerKind& kind : kinds) {
    std::printf("\n%s\n", kind.name);
    std::printf("  %-32s %7s %7s %7s %7s %12s\n", "", "mean", "sd", "min", "max", "vs ordinary");
    double ordinaryMean = 0;
    for (const Strategy& strategy : strategies) {
      std::vector<double> sheets;
      for (int seed = 1; seed <= seeds; ++seed)
        sheets.push_back(sheetsUntilAllKnown(kind, strategy, static_cast<unsigned>(seed)));
      double mean = 0;
      for (const double n : sheets)
        mean += n / static_cast<double>(sheets.size());
      double variance = 0;
      for (const double n : sheets)
        variance += (n - mean) * (n - mean) / static_cast<double>(std::max<std::size_t>(1, sheets.size() - 1));
      if (strategy.way == Way::Ordinary) ordinaryMean = mean;
      const auto [low, high] = std::minmax_element(sheets.begin(), sheets.end());
      std::printf("  %-32s %7.1f %7.1f %7.0f %7.0f %+10.0f %%\n", strategy.name, mean, std::sqrt(variance), *low, *high,
                  100 * (mean - ordinaryMean) / ordinaryMean);
    }
  }
  return 0;
}
