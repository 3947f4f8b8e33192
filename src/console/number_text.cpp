#include "console/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tallywick {

double roundHalfEven(double value) {
  // nearbyint follows the rounding mode, which the program never changes from
  // the default: to nearest, ties to even.
  return std::nearbyint(value);
}

namespace {

constexpr double kExponentFormFrom = 1e16;
constexpr int kSignificantDigits = 16;

std::string exponentForm(double magnitude) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
  std::string text(buffer);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const int exponent = std::stoi(text.substr(e + 1));
  while (mantissa.back() == '0')
    mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return mantissa + buffer;
}

// The drill never prints a value with a fraction; seven significant digits is
// what a single-precision value can honestly claim.
std::string fractionForm(double magnitude) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7g", magnitude);
  return buffer;
}

}  // namespace

std::string numberText(double value) {
  const double magnitude = std::fabs(value);
  std::string text(1, value < 0 ? '-' : ' ');
  if (!std::isfinite(value)) return text + (std::isnan(value) ? "NaN" : "Inf");
  if (magnitude >= kExponentFormFrom) return text + exponentForm(magnitude);
  if (magnitude != std::floor(magnitude)) return text + fractionForm(magnitude);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
  return text + buffer;
}

std::string spaceText(int count) {
  return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' ');
}

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// "&H1F", "&O17", "&Q17", "&17", "&B101": a 16-bit word read as signed.
double radixValue(std::string_view text, std::size_t i) {
  int base = 8;
  if (i < text.size()) {
    switch (text[i]) {
      case 'H':
      case 'h':
        base = 16;
        ++i;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        ++i;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++i;
        break;
      default:
        break;  // the character is the first octal digit
    }
  }
  std::uint32_t word = 0;
  int digits = 0;
  for (; i < text.size() && digitValue(text[i]) < base; ++i, ++digits) {
    word = word * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digitValue(text[i]));
    if (word > 0xFFFF) return 0;
  }
  if (digits == 0) return 0;
  return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(word)));
}

constexpr int kMaxMantissaDigits = 18;
constexpr int kMaxExponentDigitsValue = 324;
constexpr int kMaxPowerOfTen = 306;

double decimalValue(std::string_view text, std::size_t i) {
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i, ++digits)
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits, ++fractionDigits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
  }
  // Counted as they come, so 19 or more digits can wrap the mantissa; such a
  // text is worth 0 anyway.
  if (digits == 0 || digits > kMaxMantissaDigits) return 0;

  int exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    int exponentDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > kMaxExponentDigitsValue) return 0;
    }
    if (exponentDigits == 0) return 0;
    if (negativeExponent) exponent = -exponent;
  }

  const int power = exponent - fractionDigits;
  if (power < -kMaxPowerOfTen || power > kMaxPowerOfTen) return 0;
  // Extended precision holds an 18-digit mantissa exactly, so the only
  // rounding is the one of the power of ten and of the final result.
  const long double scale = std::pow(10.0L, static_cast<long double>(std::abs(power)));
  long double value = static_cast<long double>(mantissa);
  value = power < 0 ? value / scale : value * scale;
  return static_cast<double>(negative ? -value : value);
}

}  // namespace

double textValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
    ++i;
  if (i < text.size() && text[i] == '&') return radixValue(text, i + 1);
  return decimalValue(text, i);
}

// ------------------------------------------------------ what is kept and shown

namespace {

// The fewest significant digits ("%g") that `read` takes back to `value`.
template <typename T, typename Read>
std::string fewestDigits(T value, int maxDigits, Read read) {
  char text[40];
  for (int digits = 1; digits <= maxDigits; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (read(text) == value) break;
  }
  return text;
}

template <typename T>
std::string shortest(T value, int maxDigits) {
  if (!std::isfinite(value)) return "0";
  if (value == std::trunc(value) && std::fabs(value) < static_cast<T>(1e15)) return wholeText(value);
  return fewestDigits(value, maxDigits, [](const char* text) { return static_cast<T>(std::strtod(text, nullptr)); });
}

}  // namespace

std::string shortestText(double value) {
  return shortest(value, 17);
}

std::string shortestText(float value) {
  return shortest(value, 9);
}

std::string wholeText(double value) {
  char text[400];  // the largest double has 309 digits
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string tenthsText(double seconds) {
  char text[400];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

std::string seedText(double seed) {
  const float kept = static_cast<float>(seed);
  if (!std::isfinite(kept)) return fewestDigits(seed, 17, [](const char* text) { return std::strtod(text, nullptr); });
  // Read back as --seed reads it: a double, then kept in single precision.
  return fewestDigits(kept, 9, [](const char* text) { return static_cast<float>(std::strtod(text, nullptr)); });
}

// ------------------------------------------------------------- numbers read

std::optional<double> numberOfText(std::string_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  // strtod would also take leading blanks, hexadecimal, "inf" and "nan".
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> wholeOfText(std::string_view text, long long low, long long high) {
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
