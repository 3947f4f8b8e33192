// Number texts and values: how the drill prints a number and reads one from
// a key or a typed line. Pure, so they live outside the Console object.
#pragma once

#include <string>
#include <string_view>

namespace tallywick {

// The sign position ("-" or a space), then the digits.
std::string numberText(double value);
std::string spaceText(int count);
// The number at the start of a text; 0 when it does not begin with one.
double textValue(std::string_view text);

// The program's one rounding to an integer: nearest, ties to even.
double roundHalfEven(double value);

}  // namespace tallywick
