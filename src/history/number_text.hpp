// Numbers of the history as texts: the shortest digits that read back as the
// same value, so a seed written out repeats its sheets with --seed, and 7 is
// "7", not "7.000000".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallywick {

std::string shortestText(double value);
std::string shortestText(float value);
// Seconds to a tenth: "3.4".
std::string tenthsText(double seconds);

// The whole text one finite number, or nothing.
std::optional<double> numberOfText(std::string_view text);
// The whole text a whole number in [low, high], or nothing.
std::optional<long long> wholeOfText(std::string_view text, long long low, long long high);

}  // namespace tallywick
