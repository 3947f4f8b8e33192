// Which facts the practice brings back on the next sheet: a pure choice over
// the mastery model. Where they stand on the sheet is the drill's business.
#pragma once

#include <functional>
#include <vector>

#include "mastery/fact_model.hpp"

namespace tallywick::mastery {

// A third of the sheet: enough to bring a missed fact back and reach the
// ones not asked lately, while most problems stay the generator's surprise.
inline constexpr int kPracticeSlots = 4;

// Of those slots, at most this many go to missed facts that are due. A
// learner with many misses at once learns them sooner one at a time among
// facts that are coming along, with the facts least recently right still
// reached; given every slot, the misses crowd out the rest and still come
// back late.
inline constexpr int kMissedPracticeSlots = 1;

// Each practice fact needs this many facts in range, so that the generator's
// own problems can still steer clear of it: a largest sum of 2 (four facts)
// gets one practice fact, 5 and above get all four.
inline constexpr int kFactsPerPracticeSlot = 4;

// How many practice facts a sheet at this largest sum carries: none below a
// largest sum of 2 and where whole numbers no longer fit single precision.
int practiceSlotsFor(float largestSum);

// The missed facts due on the next sheet within the largest sum, the most
// overdue first, facts due on the same sheet in the order of the addends.
std::vector<Fact> dueFacts(const Mastery& mastery, float largestSum);

// Adds to `chosen`, up to `slots` in all, facts never asked, drawn at random.
void takeUnseen(const Mastery& mastery, float largestSum, std::vector<Fact>& chosen, int slots,
                const std::function<double()>& draw);

// Adds to `chosen`, up to `slots` in all, the facts whose last right answer is
// the oldest (a fact never right the oldest of all), drawn at random among
// equals, leaving out those in `skipped`.
void takeOldestRight(const Mastery& mastery, float largestSum, const std::vector<Fact>& skipped,
                     std::vector<Fact>& chosen, int slots, const std::function<double()>& draw);

// The facts for the next sheet: up to `missedSlots` of the due missed facts,
// the most overdue first; in the other slots the facts never asked, then
// those least recently right, never a due missed fact. Ties are broken by
// `draw`, a number in [0, 1) each time, so a seeded run repeats.
std::vector<Fact> choosePracticeFacts(const Mastery& mastery, float largestSum, int slots,
                                      const std::function<double()>& draw, int missedSlots = kMissedPracticeSlots);

}  // namespace tallywick::mastery
