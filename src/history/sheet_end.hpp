// How a sheet ended, as a word: the same in the store, the CSV and the page,
// so that neither depends on the order of the enumeration.
#pragma once

#include <optional>
#include <string_view>

#include "history/records.hpp"

namespace tallywick {

std::string_view sheetEndName(SheetEnd end);
std::optional<SheetEnd> sheetEndFromName(std::string_view name);

}  // namespace tallywick
