// The lists of a fact's summary and of a child's totals as the store keeps
// them, one text column each: written with the shortest digits that read
// back the same number, and read back checked, since the file is data from
// outside. Each reader returns nothing for a text it did not write.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/fact_summary.hpp"

namespace tallywick {

// "seconds/digits" of each, oldest first, separated by spaces.
std::string latestRightText(const std::vector<TimedAnswer>& latest);
std::optional<std::vector<TimedAnswer>> latestRightOfText(std::string_view text);

// "digits:seconds,seconds" for each length, separated by spaces.
std::string fastestRightText(const std::map<std::size_t, std::vector<double>>& fastest);
std::optional<std::map<std::size_t, std::vector<double>>> fastestRightOfText(std::string_view text);

// "started|sheet|index" of each, oldest first, separated by spaces.
std::string recentSheetsText(const std::vector<RecentSheet>& sheets);
std::optional<std::vector<RecentSheet>> recentSheetsOfText(std::string_view text);

// What is wrong with a summary read back, against what adding answers can
// make of it, or an empty text; `sheets` is the child's count of sheets.
std::string factSummaryProblem(const FactSummary& fact, int sheets);
std::string childTotalsProblem(const ChildTotals& totals);

}  // namespace tallywick
