// The mastery map as text, for --history: one row per first addend, one
// character per fact, within 80 columns.
#pragma once

#include <string>

#include "mastery/fact_model.hpp"

namespace tallywick::mastery {

std::string masteryTextMap(const Mastery& mastery);

}  // namespace tallywick::mastery
