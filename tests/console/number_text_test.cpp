#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/pc_keys.hpp"
#include "support/radix_forms.hpp"

namespace tallywick {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(NumberText, WholeNumbersHaveASign) {
  const NumberCase cases[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {12, " 12"},
      {-3, "-3"},
      {9999999, " 9999999"},
      {-1234435, "-1234435"},
      {32767, " 32767"},
      {-32768, "-32768"},
      // The digits of the single-precision value actually stored.
      {static_cast<float>(16777217), " 16777216"},
      {9999999999999998, " 9999999999999998"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, ExponentFormFrom1E16) {
  const NumberCase cases[] = {
      {1e16, " 1E+016"},
      {-1e16, "-1E+016"},
      {std::ldexp(1.0, 60), " 1.152921504606847E+018"},
      {2.5e17, " 2.5E+017"},
      {static_cast<float>(3.4e38), " 3.399999952144364E+038"},
      {1e100, " 1E+100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, FractionsKeepSevenDigits) {
  EXPECT_EQ(numberText(7.5), " 7.5");
  EXPECT_EQ(numberText(-0.5), "-0.5");
  EXPECT_EQ(numberText(static_cast<float>(0.1)), " 0.1");
}

TEST(SpaceText, CountsSpaces) {
  EXPECT_EQ(spaceText(50), std::string(50, ' '));
  EXPECT_EQ(spaceText(0), "");
}

struct ValueCase {
  const char* text;
  double value;
};

TEST(TextValue, TypedTextsAndKeys) {
  const ValueCase cases[] = {
      {"", 0},
      {"15", 15},
      {"   15", 15},
      {"\t\n15", 15},
      {"15 apples", 15},
      {"apples", 0},
      {"-5", -5},
      {"+5", 5},
      {"- 5", 0},
      {"7.5", 7.5},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"-", 0},
      {"007", 7},
      {"0", 0},
      {"1E2", 100},
      {"1e2", 100},
      {"1D2", 100},
      {"1d2", 100},
      {"1E+2", 100},
      {"25E-1", 2.5},
      {"1E", 0},
      {"2E+", 0},
      {"1E39", 1e39},
      {"1E400", 0},
      // Keys: only the digits 1 to 9 have a value of at least 1.
      {"9", 9},
      {"\r", 0},
      {"\b", 0},
      {" ", 0},
      {"\x1b", 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(textValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(textValue(key_text::kF1), 0) << "an extended key begins with character 0";
}

TEST(TextValue, RadixForms) {
  for (const testing::RadixForm& form : testing::kRadixForms)
    EXPECT_DOUBLE_EQ(textValue(form.text), form.value) << '"' << form.text << '"';
  const ValueCase cases[] = {
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 0},
      {"&B", 0},
      {"&", 0},
      {"&8", 0},
      {"&177777", -1},
      {"&HFG", 15},
      {"&B102", 2},
      {"  &H10", 16},
      {"&Hffff", -1},
      // Past 65535 the value is 0, not what its low 16 bits say; no sign is read.
      {"&H10001", 0},
      {"&B10000000000000001", 0},
      {"&O200001", 0},
      {"&H-1", 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(textValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextValue, LimitsOfDigitsAndExponents) {
  // 18 digits are read; a 19th, leading zeros and fraction digits included, makes it 0.
  EXPECT_DOUBLE_EQ(textValue("123456789012345678"), 123456789012345678.0);
  EXPECT_EQ(textValue("1234567890123456789"), 0);
  EXPECT_EQ(textValue("0000000000000000001"), 0);
  EXPECT_DOUBLE_EQ(textValue("12345678901234567.8"), 12345678901234567.8);
  EXPECT_EQ(textValue("1234567890123456.789"), 0);
  // The power of ten, exponent less fraction digits, must lie within -306..306.
  EXPECT_DOUBLE_EQ(textValue("1E306"), 1e306);
  EXPECT_EQ(textValue("1E307"), 0);
  EXPECT_DOUBLE_EQ(textValue("10E306"), 1e307) << "the power, not the value, is limited";
  EXPECT_DOUBLE_EQ(textValue("1.5E307"), 1.5e307) << "one fraction digit brings the power back to 306";
  EXPECT_DOUBLE_EQ(textValue("1E-306"), 1e-306);
  EXPECT_EQ(textValue("1E-307"), 0);
  // Exponent digits beyond 324 while read: 0, even when the fraction would bring the power back.
  EXPECT_EQ(textValue("1E324"), 0) << "324 is read, but the power is out of range";
  EXPECT_EQ(textValue("1E99999999999999"), 0);
  EXPECT_EQ(textValue("1E0000000000000000000002"), 100) << "leading zeros of an exponent do not count";
}

// The forms of what is kept and shown: each text reads back as its value.
TEST(KeptNumberText, FormsOfTheHistoryAndThePages) {
  const struct {
    const char* form;
    std::string text;
    const char* expected;
  } cases[] = {
      {"shortest double, whole", shortestText(10.0), "10"},
      {"shortest double, negative", shortestText(-4999999.0), "-4999999"},
      {"shortest double, a fraction", shortestText(0.1), "0.1"},
      {"shortest double, a seed's fraction", shortestText(68231.5234375), "68231.5234375"},
      {"shortest double, from 1e15", shortestText(1e15), "1e+15"},
      {"shortest double, the largest", shortestText(1.7976931348623157e308), "1.7976931348623157e+308"},
      {"shortest double, not finite", shortestText(std::numeric_limits<double>::infinity()), "0"},
      {"shortest float, its own digits", shortestText(0.1f), "0.1"},
      {"shortest float, whole", shortestText(16777216.0f), "16777216"},
      {"shortest float, the largest", shortestText(3.4028235e38f), "3.4028235e+38"},
      {"whole", wholeText(7), "7"},
      {"whole, negative", wholeText(-12), "-12"},
      {"whole, all 309 digits", wholeText(1e308).substr(0, 4), "1000"},
      {"tenths", tenthsText(3.45), "3.5"},
      {"tenths, whole", tenthsText(2), "2.0"},
      {"tenths, large", tenthsText(999999999.9), "999999999.9"},
      {"seed, single precision", seedText(0.1), "0.1"},
      {"seed, kept as single precision", seedText(16777217), "16777216"},
      {"seed, beyond single precision", seedText(1e39), "1e+39"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, c.expected) << c.form;
  EXPECT_EQ(wholeText(1e308).size(), 309u) << "no digit cut off";
}

TEST(KeptNumberText, ShortestReadsBackExactly) {
  for (const double value : {0.1, 1.0 / 3, 2.5e-300, 123456789.125, 9007199254740993.0, -7.25e20}) {
    const std::string text = shortestText(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  for (const float value : {0.1f, 1.0f / 3, 1e-40f, 1e37f, -16777217.0f}) {
    const std::string text = shortestText(value);
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), value) << text;
  }
}

TEST(NumberOfText, OnlyAWholeFiniteDecimalNumber) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"7", 7},
      {"-7.5", -7.5},
      {"+2", 2},
      {"1e3", 1000},
      {".5", 0.5},
      {"", {}},
      {" 7", {}},
      {"7 ", {}},
      {"0x10", {}},
      {"inf", {}},
      {"nan", {}},
      {"1e999", {}},
      {"seven", {}},
      {"7,5", {}},
      {"--7", {}},
      {"1e", {}},
      {""
       "7",
       {}},
      {"1.5.5", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberOfText(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(numberOfText(std::string(65, '1')), std::nullopt) << "longer than any number written";
}

TEST(WholeOfText, DigitsWithinTheirRange) {
  const struct {
    const char* text;
    long long low;
    long long high;
    std::optional<long long> value;
  } cases[] = {
      {"12", 1, 12, 12},
      {"13", 1, 12, {}},
      {"0", 1, 12, {}},
      {"-3", -32768, 32767, -3},
      {"32768", -32768, 32767, {}},
      {"99999999", -32768, 32767, {}},
      {"", 0, 9, {}},
      {"-", 0, 9, {}},
      {"+1", 0, 9, {}},
      {"1.0", 0, 9, {}},
      {"1e1", 0, 99, {}},
      {"1234567890123456789", 0, std::numeric_limits<long long>::max(), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wholeOfText(c.text, c.low, c.high), c.value) << '"' << c.text << '"';
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-0.5, 0}, {0.49, 0}, {0.51, 1}, {-2.5, -2}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(roundHalfEven(in), out) << in;
}

}  // namespace
}  // namespace tallywick
