// Whether a record read back could have been written by the drill: a history
// file is data from outside (hand-edited, damaged, another program's), and a
// value the drill never writes must not reach the readers, where a date that
// is no date or a largest sum of 1e308 would end a command or fill memory.
#pragma once

#include <string>

#include "history/records.hpp"

namespace tallywick {

// The longest an answer can be thought about and still be kept: far beyond
// any child, short of what the numbers' texts cannot write back exactly.
inline constexpr double kMostAnswerSeconds = 1e9;

// What is wrong with the sheet, or an empty text when nothing is. The name
// is checked as any kept name is (text, not as a new name: those kept by an
// older program may begin with any character).
std::string keptSheetProblem(const KeptSheet& sheet);

// What is wrong with the answer's own values (not its sheet's), or nothing.
std::string keptAnswerProblem(const KeptAnswer& answer);

}  // namespace tallywick
