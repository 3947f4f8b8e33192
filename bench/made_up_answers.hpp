// A child's answers over many days, made up for the benchmarks: twelve a
// sheet, a few sheets a day, the largest sum rising now and then, about one in
// six wrong. Handed over one at a time, so a benchmark of a million answers
// need not hold them.
#pragma once

#include <cstdio>
#include <random>
#include <string>

#include "history/records.hpp"

namespace tallywick::bench {

template <typename Take>
void madeUpAnswers(const std::string& child, long answers, unsigned seed, Take take) {
  std::mt19937 random(seed);
  float largestSum = 10;
  long made = 0;
  int sheet = 0;
  for (int day = 0; made < answers; ++day) {
    if (day % 60 == 59 && largestSum < 20) largestSum += 2;
    const int sheetsToday = static_cast<int>(random() % 30);
    for (int s = 0; s < sheetsToday && made < answers; ++s) {
      KeptAnswer a;
      char started[64];
      std::snprintf(started, sizeof started, "%04d-%02d-%02dT%02d:%02d:00+01:00", 2027 + day / (28 * 12),
                    1 + (day / 28) % 12, 1 + day % 28, 8 + s / 6, (s % 6) * 10);
      a.sheet = {child, started, 1, ++sheet, largestSum, 10.0F, std::int16_t{45}, false, SheetEnd::AllJudged};
      for (int problem = 1; problem <= 12 && made < answers; ++problem, ++made) {
        a.problem = problem;
        do {
          a.first = static_cast<float>(random() % static_cast<unsigned>(largestSum));
          a.second = static_cast<float>(random() % static_cast<unsigned>(largestSum));
        } while (a.first + a.second > largestSum);
        a.right = random() % 6 != 0;
        a.typed = a.right ? std::to_string(static_cast<int>(a.first + a.second)) : "0";
        a.seconds = 1 + static_cast<double>(random() % 60) / 10;
        take(a);
      }
    }
  }
}

}  // namespace tallywick::bench
