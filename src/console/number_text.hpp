// Numbers as text, every form the program writes or reads, each named for
// where it is used. Pure, so they live outside the Console object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallywick {

// ---------------------------------------------------------------- the drill's
// As a PC's BASIC printed and read them: the drill's screens and the typed
// largest sum depend on every detail.

// The sign position ("-" or a space), then the digits.
std::string numberText(double value);
std::string spaceText(int count);
// The number at the start of a text; 0 when it does not begin with one.
double textValue(std::string_view text);

// The program's one rounding to an integer: nearest, ties to even.
double roundHalfEven(double value);

// ------------------------------------------------------ what is kept and shown
// The history's files, its tables and the printed pages: the shortest digits
// that read back as the same value, so 7 is "7", not "7.000000", and a number
// written out and read again is the number kept.

// Whole numbers below 1e15 in all their digits (10, not 1e+01); any other
// finite value in the fewest significant digits that read back the same; a
// value that is not finite as "0", since no reader takes it back.
std::string shortestText(double value);
std::string shortestText(float value);
// A whole number of the drill (an addend, a sum, a count): "%.0f".
std::string wholeText(double value);
// A kept answer's seconds, to a tenth: "3.4".
std::string tenthsText(double seconds);
// A seed as --seed reads it back to the same sheets: the fewest digits of the
// single-precision value the drill keeps; beyond single precision (where the
// drill keeps infinity) the double's own.
std::string seedText(double seed);

// ------------------------------------------------------------- numbers read
// From a file: the whole text must be the number, in plain decimal digits with
// an optional sign, point and exponent (no blanks, hexadecimal, "inf" or "nan").

// The whole text one finite number, or nothing.
std::optional<double> numberOfText(std::string_view text);
// The whole text a whole number in [low, high], or nothing.
std::optional<long long> wholeOfText(std::string_view text, long long low, long long high);

}  // namespace tallywick
