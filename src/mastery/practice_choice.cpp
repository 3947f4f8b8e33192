/*
 * Fills a sheet's practice slots in three passes over one growing list: due missed facts, facts
 * never asked, then those least recently right. Each pass stops once the list is full and leaves
 * its open slots to the next, so the order of the passes is the order of priority. All randomness
 * comes from the caller's draw function, so the number and order of its calls are part of the
 * result.
 */
#include "mastery/practice_choice.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace tallywick::mastery {

namespace {

// Above this the whole numbers no longer all fit single precision, and a
// practised fact could not be asked as it was kept.
constexpr float kLargestPracticeSum = 16777216;
// Up to this many facts in range, the facts never asked are listed; above
// it they are found by drawing pairs.
constexpr double kListedFacts = 100000;
constexpr int kTriesForUnseenFact = 64;

bool contains(const std::vector<Fact>& facts, Fact fact) {
  return std::find(facts.begin(), facts.end(), fact) != facts.end();
}

// The signed comparison makes a slot count of zero or less full from the start.
bool full(const std::vector<Fact>& chosen, int slots) {
  return static_cast<int>(chosen.size()) >= slots;
}

// Takes facts from `group` at random, without putting any back.
void takeAtRandom(std::vector<Fact> group, std::vector<Fact>& chosen, int slots, const std::function<double()>& draw) {
  while (!group.empty() && !full(chosen, slots)) {
    // Four facts and a draw of 0.6 give index 2; the minimum keeps a product that reaches the size
    // inside the group.
    const auto index = std::min(group.size() - 1, static_cast<std::size_t>(draw() * static_cast<double>(group.size())));
    chosen.push_back(group[index]);
    group.erase(group.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

// A whole addend from 0 to the largest the sum allows, every one as likely.
float drawnAddend(float largestSum, double r) {
  // A largest sum of 10 allows addends 0 to 9, so there are 10 choices and a draw of 0.37 gives 3.
  const double choices = static_cast<double>(largestAddend(largestSum)) + 1;
  return static_cast<float>(std::min(choices - 1, std::floor(choices * r)));
}

// Sheets count from 0, so the number of sheets met is also the index of the next one, and a fact
// due exactly then is included. The map's ascending keys put the most overdue group first.
std::map<int, std::vector<Fact>> dueBySheet(const Mastery& mastery, float largestSum) {
  std::map<int, std::vector<Fact>> due;
  for (const auto& [fact, record] : mastery.facts)
    if (record.dueSheet >= 0 && record.dueSheet <= mastery.sheets && factInRange(fact, largestSum))
      due[record.dueSheet].push_back(fact);
  return due;
}

}  // namespace

int practiceSlotsFor(float largestSum) {
  // The negated comparison also turns away a NaN.
  if (!(largestSum >= 2) || largestSum > kLargestPracticeSum) return 0;
  // A largest sum of 4 has 13 facts in range, and 13 / 4 rounds down to 3 slots.
  const double slots = std::floor(factCountInRange(largestSum) / kFactsPerPracticeSlot);
  return static_cast<int>(std::min<double>(kPracticeSlots, slots));
}

std::vector<Fact> dueFacts(const Mastery& mastery, float largestSum) {
  std::vector<Fact> facts;
  for (const auto& [sheet, group] : dueBySheet(mastery, largestSum))
    facts.insert(facts.end(), group.begin(), group.end());
  return facts;
}

void takeUnseen(const Mastery& mastery, float largestSum, std::vector<Fact>& chosen, int slots,
                const std::function<double()>& draw) {
  // The same limit goes to factsInRange, which returns nothing when there are more facts than
  // that.
  if (factCountInRange(largestSum) <= kListedFacts) {
    std::vector<Fact> unseen;
    for (const Fact fact : factsInRange(largestSum, static_cast<std::size_t>(kListedFacts)))
      if (!mastery.facts.contains(fact) && !contains(chosen, fact)) unseen.push_back(fact);
    takeAtRandom(std::move(unseen), chosen, slots, draw);
    return;
  }
  // The bound ends the search even when nearly every fact has been asked; slots may then stay open
  // for the next pass.
  for (int tries = 0; tries < kTriesForUnseenFact && !full(chosen, slots); ++tries) {
    // Braces evaluate left to right, so the first draw always makes the first addend and a seeded
    // run repeats.
    const Fact fact{drawnAddend(largestSum, draw()), drawnAddend(largestSum, draw())};
    if (factInRange(fact, largestSum) && !mastery.facts.contains(fact) && !contains(chosen, fact))
      chosen.push_back(fact);
  }
}

void takeOldestRight(const Mastery& mastery, float largestSum, const std::vector<Fact>& skipped,
                     std::vector<Fact>& chosen, int slots, const std::function<double()>& draw) {
  // Facts never answered right carry -1 and so form the first group.
  std::map<int, std::vector<Fact>> byLastRight;
  for (const auto& [fact, record] : mastery.facts)
    if (factInRange(fact, largestSum) && !contains(chosen, fact) && !contains(skipped, fact))
      byLastRight[record.lastRightSheet].push_back(fact);
  for (auto& [sheet, group] : byLastRight) {
    if (full(chosen, slots)) break;
    takeAtRandom(std::move(group), chosen, slots, draw);
  }
}

std::vector<Fact> choosePracticeFacts(const Mastery& mastery, float largestSum, int slots,
                                      const std::function<double()>& draw, int missedSlots) {
  std::vector<Fact> chosen;
  // This lower cap holds for the missed facts only; the later passes fill up to all the slots.
  const int missed = std::min(slots, missedSlots);
  for (auto& [sheet, group] : dueBySheet(mastery, largestSum)) {
    if (full(chosen, missed)) break;
    takeAtRandom(std::move(group), chosen, missed, draw);
  }
  takeUnseen(mastery, largestSum, chosen, slots, draw);
  // Due facts that got no slot above are skipped here, or they would return as the least recently
  // right and get past the cap. With one missed slot and three facts due, two wait for a later
  // sheet.
  takeOldestRight(mastery, largestSum, dueFacts(mastery, largestSum), chosen, slots, draw);
  return chosen;
}

}  // namespace tallywick::mastery
