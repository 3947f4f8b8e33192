// Kept answers from two places made one history, each answer once: a CSV
// imported twice, or from a device that already had some of them, adds
// nothing twice and changes nothing already kept.
#pragma once

#include <string>
#include <vector>

#include "history/records.hpp"

namespace tallywick {

// What tells one sheet from every other: the child, the sheet's start, the
// run's seed and the sheet's number in the run.
std::string sheetIdentity(const KeptSheet& sheet);

// What tells one answer from every other: the child, the sheet's start, the
// run's seed, the sheet's number in the run, and the problem's place on it.
// Two drills started in the same second have different seeds or children;
// a seed given with --seed twice in one second still differs by the sheet.
std::string answerIdentity(const KeptAnswer& answer);

// The answers of `incoming` that `kept` does not hold, each once, in
// incoming's order.
std::vector<KeptAnswer> answersNotKept(const std::vector<KeptAnswer>& kept, const std::vector<KeptAnswer>& incoming);

// `kept` with the new answers of `incoming`, oldest sheet first and each
// sheet's problems in order.
std::vector<KeptAnswer> mergeAnswers(std::vector<KeptAnswer> kept, const std::vector<KeptAnswer>& incoming);

// The sheets that the answers belong to, each once, in the order of their
// first answer.
std::vector<KeptSheet> sheetsOfAnswers(const std::vector<KeptAnswer>& answers);

}  // namespace tallywick
