#include "drill/generate_problems.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/test_machine.hpp"

namespace tallywick::testing {
namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kLargestR = (kTwoTo31 - 1) / kTwoTo31;

// How many numbers the generator gave out: a second console with the same
// seed is drawn from until it gives the two numbers the first gives next.
int drawsUsed(Console& used, double seed) {
  const double next = used.nextRandom();
  const double afterNext = used.nextRandom();
  TestMachine reference;
  reference.console().seedRandom(seed);
  double previous = reference.console().nextRandom();
  for (int draws = 0; draws < 1'000'000; ++draws) {
    const double current = reference.console().nextRandom();
    if (previous == next && current == afterNext) return draws;
    previous = current;
  }
  return -1;
}

// The sheet every seed-1 case starts from: sums up to 10, freshly seeded.
DrillState firstSheetOfSeed1(Console& console) {
  DrillState state;
  state.maxSum = 10;
  console.seedRandom(1);
  generateProblems(state, console);
  return state;
}

TEST(GenerateProblems, FirstSheetOfSeed1) {
  TestMachine machine;
  DrillState state = firstSheetOfSeed1(machine.console());

  const std::pair<float, float> expected[] = {{2, 2}, {8, 2}, {4, 4}, {9, 1}, {5, 1}, {4, 4},
                                              {0, 7}, {3, 2}, {3, 7}, {0, 2}, {9, 1}, {5, 3}};
  for (int i = 1; i <= kProblemsPerSheet; ++i) {
    SCOPED_TRACE(::testing::Message() << "problem " << i);
    EXPECT_EQ(state.sheet[i].first, expected[i - 1].first);
    EXPECT_EQ(state.sheet[i].second, expected[i - 1].second);
    EXPECT_EQ(state.sheet[i].sum, expected[i - 1].first + expected[i - 1].second);
    EXPECT_EQ(state.sheet[i].entered, kUnansweredValue);
  }
  EXPECT_EQ(drawsUsed(machine.console(), 1), 44);
}

// The next sheet goes on from where the generator stands: not reseeded, and
// nothing of the old sheet survives.
TEST(GenerateProblems, NextSheetContinues) {
  TestMachine machine;
  DrillState state = firstSheetOfSeed1(machine.console());
  const ProblemSheet firstSheet = state.sheet;
  for (int i = 1; i <= kProblemsPerSheet; ++i) {
    state.sheet[i].entered = 7;
    state.sheet[i].answerRow = 8;
  }
  generateProblems(state, machine.console());

  TestMachine again;
  DrillState replay;
  replay.maxSum = 10;
  again.console().seedRandom(1);
  for (int draw = 0; draw < 44; ++draw)
    again.console().nextRandom();
  generateProblems(replay, again.console());

  bool differs = false;
  for (int i = 1; i <= kProblemsPerSheet; ++i) {
    EXPECT_EQ(state.sheet[i].first, replay.sheet[i].first);
    EXPECT_EQ(state.sheet[i].second, replay.sheet[i].second);
    EXPECT_EQ(state.sheet[i].entered, kUnansweredValue);
    EXPECT_EQ(state.sheet[i].answerRow, 8) << "left to the layout";
    differs = differs || state.sheet[i].first != firstSheet[i].first || state.sheet[i].second != firstSheet[i].second;
  }
  EXPECT_TRUE(differs);
}

struct RangeCase {
  const char* name;
  float maxSum;
  float lowestAddend;
  float highestAddend;
  float lowestSum;
  float highestSum;
  bool extremesOccur;      // both addend bounds and the highest sum turn up
  bool everyDrawAccepted;  // two draws a problem, never a redraw
};

// Many sheets of each largest sum: every addend whole and in range, every sum
// the single-precision sum of its addends and within maxSum.
TEST(GenerateProblems, StaysInRange) {
  constexpr float kTwoTo24 = 16777216;
  constexpr float kTwoTo26 = 67108864;
  const RangeCase cases[] = {
      {"10", 10, 0, 9, 0, 10, true, false},
      {"2", 2, 0, 1, 0, 2, true, true},
      {"1", 1, 0, 0, 0, 0, true, true},
      {"0.5", 0.5f, 0, 0, 0, 0, true, true},
      {"0", 0, 0, 0, 0, 0, true, true},
      {"10.5", 10.5f, 0, 10, 0, 10, true, false},
      {"-0.5", -0.5f, -1, -1, -2, -2, true, true},
      {"-5", -5, -5, -1, -10, -5, true, false},
      {"2^24", kTwoTo24, 0, kTwoTo24 - 1, 0, kTwoTo24, false, false},
      {"2^26", kTwoTo26, 0, kTwoTo26, 0, kTwoTo26, false, false},
  };
  constexpr int kSheets = 60;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine machine;
    DrillState state;
    state.maxSum = c.maxSum;
    machine.console().seedRandom(1);
    std::set<float> addends;
    std::set<float> sums;
    for (int sheet = 0; sheet < kSheets; ++sheet) {
      generateProblems(state, machine.console());
      for (int i = 1; i <= kProblemsPerSheet; ++i) {
        const Problem& p = state.sheet[i];
        for (const float addend : {p.first, p.second}) {
          ASSERT_EQ(addend, std::floor(addend));
          ASSERT_GE(addend, c.lowestAddend);
          ASSERT_LE(addend, c.highestAddend);
          addends.insert(addend);
        }
        ASSERT_EQ(p.sum, p.first + p.second);
        ASSERT_GE(p.sum, c.lowestSum);
        ASSERT_LE(p.sum, c.highestSum);
        ASSERT_LE(p.sum, c.maxSum);
        ASSERT_EQ(p.entered, kUnansweredValue);
        sums.insert(p.sum);
      }
    }
    if (c.extremesOccur) {
      EXPECT_TRUE(addends.count(c.lowestAddend));
      EXPECT_TRUE(addends.count(c.highestAddend));
      EXPECT_TRUE(sums.count(c.highestSum));
    }
    if (c.everyDrawAccepted) {
      EXPECT_EQ(drawsUsed(machine.console(), 1), kSheets * kProblemsPerSheet * 2);
    } else {
      EXPECT_GT(drawsUsed(machine.console(), 1), kSheets * kProblemsPerSheet * 2);
    }
  }
}

std::set<std::pair<float, float>> pairsOver(float maxSum, int sheets) {
  TestMachine machine;
  DrillState state;
  state.maxSum = maxSum;
  machine.console().seedRandom(1);
  std::set<std::pair<float, float>> pairs;
  for (int sheet = 0; sheet < sheets; ++sheet) {
    generateProblems(state, machine.console());
    for (int i = 1; i <= kProblemsPerSheet; ++i)
      pairs.insert({state.sheet[i].first, state.sheet[i].second});
  }
  return pairs;
}

// Every acceptable pair occurs.
TEST(GenerateProblems, EveryPairOccurs) {
  EXPECT_EQ(pairsOver(2, 10), (std::set<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));

  const auto ten = pairsOver(10, 100);
  EXPECT_EQ(ten.size(), 64u);  // a + b <= 10 with a and b from 0 to 9
  EXPECT_TRUE(ten.count({5, 5}));
  EXPECT_FALSE(ten.count({10, 0}));
  EXPECT_FALSE(ten.count({0, 10}));

  const auto negative = pairsOver(-5, 100);
  EXPECT_EQ(negative.size(), 19u);  // a + b <= -5 with a and b from -5 to -1
}

struct AddendCase {
  const char* name;
  float maxSum;
  double r;
  float expected;
};

// The product is exact before it is rounded down; only the whole number that
// results is rounded to single precision.
TEST(GenerateProblems, ExactProductRoundedDown) {
  const AddendCase cases[] = {
      {"nothing drawn", 10, 0, 0},
      {"largest r, single precision would give 10", 10, kLargestR, 9},
      {"a quarter", 10, 0.25, 2},
      {"fraction of maxSum", 10.5f, kLargestR, 10},
      {"below 1", 0.5f, kLargestR, 0},
      {"negative rounds towards minus infinity", -0.5f, 0.5, -1},
      {"negative and r = 0", -0.5f, 0, 0},
      {"negative, smallest r", -5, 1 / kTwoTo31, -1},
      {"negative, largest r", -5, kLargestR, -5},
      // (2^24 - 3) x 1672129195 / 2^31 lies 2^-31 below 13063507: too close
      // for double precision, which would round the product up to it.
      {"closer to a whole number than double holds", 16777213, 1672129195 / kTwoTo31, 13063506},
      {"2^24 - 1 below 2^24 is exact", 16777216, kLargestR, 16777215},
      // 2^25 - 1 lies halfway between two floats; ties go to the even one.
      {"above 2^24 the whole number is rounded to nearest", 33554432, kLargestR, 33554432},
      {"2^24 + 1 lies halfway too and goes down to 2^24", 33554432, 1073741888 / kTwoTo31, 16777216},
  };
  for (const AddendCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(addendFor(c.maxSum, c.r), c.expected);
  }
  EXPECT_EQ(10.0f * static_cast<float>(kLargestR), 10.0f) << "the single-precision product the generator avoids";
}

// The first draw of this seed is the largest r there is: with maxSum 2 the
// first addend is 1, never 2, and the pair with the second draw is accepted.
TEST(GenerateProblems, LargestDrawIsBelowMax) {
  TestMachine machine;
  DrillState state;
  state.maxSum = 2;
  const std::uint32_t pattern = 0x4D60AE66;  // the state just before 0xFFFFFFFF
  float seed;
  std::memcpy(&seed, &pattern, sizeof seed);
  machine.console().seedRandom(seed);
  TestMachine peek;
  peek.console().seedRandom(seed);
  ASSERT_EQ(peek.console().nextRandom(), kLargestR);

  generateProblems(state, machine.console());
  EXPECT_EQ(state.sheet[1].first, 1);
  EXPECT_EQ(state.sheet[1].second, 1);
}

// Half the largest float is where a sum can first overflow.
TEST(GenerateProblems, OverflowIsError6) {
  const float largest = std::numeric_limits<float>::max();
  struct Case {
    float maxSum;
    int status;
  };
  for (const Case c : {Case{largest, 6}, Case{largest / 2, -1}, Case{-largest, 6}, Case{-largest / 2, -1}}) {
    SCOPED_TRACE(c.maxSum);
    TestMachine machine;
    DrillState state;
    state.maxSum = c.maxSum;
    machine.console().seedRandom(1);
    const int status = machine.run([&](Console& console) {
      for (int sheet = 0; sheet < 20; ++sheet)
        generateProblems(state, console);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(machine.screenText().find("Error 6  at pgm-ctr: 20 ") != std::string::npos, c.status == 6);
  }
}

}  // namespace
}  // namespace tallywick::testing
