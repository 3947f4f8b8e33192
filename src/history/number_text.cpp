/*
 * Writes numbers as short decimal texts and reads such texts back strictly: a text counts only if
 * all of it is a number, and anything else gives nothing rather than a partial value.
 */
#include "history/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tallywick {

namespace {

template <typename T>
std::string shortest(T value, int maxDigits) {
  if (!std::isfinite(value)) return "0";
  char text[40];
  // Whole numbers in their digits: 10, not 1e+01.
  if (value == std::trunc(value) && std::fabs(value) < static_cast<T>(1e15)) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  // The comparison is made in T, so the float 0.1f stops at "0.1", where the same value as a
  // double would need 0.10000000149011612. Nine digits suffice for a float and 17 for a double, so
  // the last try reads back too.
  for (int digits = 1; digits <= maxDigits; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
  }
  return text;
}

}  // namespace

std::string shortestText(double value) {
  return shortest(value, 17);
}

std::string shortestText(float value) {
  return shortest(value, 9);
}

std::string tenthsText(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

std::optional<double> numberOfText(std::string_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  // strtod would also take leading blanks, hexadecimal, "inf" and "nan".
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  // strtod needs a terminating null, which a string_view need not have.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // "1-2" has only allowed characters, but strtod stops after the 1; "1e999" overflows to
  // infinity. Both are refused here.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> wholeOfText(std::string_view text, long long low, long long high) {
  // Eighteen digits stay below the largest long long, so the loop cannot overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  std::size_t at = 0;
  const bool negative = text[0] == '-';
  if (negative) at = 1;
  if (at == text.size()) return std::nullopt;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace tallywick
