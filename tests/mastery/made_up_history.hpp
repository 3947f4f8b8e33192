// Made-up histories for the tests of the mastery model, the practice and the
// report: sheets of answers written as short lines of data.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "history/records.hpp"

namespace tallywick::testing {

struct MadeUpAnswer {
  float first = 0;
  float second = 0;
  bool right = true;
  double seconds = 1;
};

// One sheet of answers, with its largest sum and the date it was started.
struct MadeUpSheet {
  std::vector<MadeUpAnswer> answers;
  float largestSum = 10;
  std::string day = "2027-01-04";
};

// The kept answers of the sheets, oldest first, as the store gives them: one
// sheet a minute on its day, the typed text the digits of the sum when right
// and "0" when wrong (two digits wrong where the sum has two).
inline std::vector<KeptAnswer> keptAnswersOf(const std::vector<MadeUpSheet>& sheets, const std::string& child = "Ada") {
  std::vector<KeptAnswer> kept;
  int number = 0;
  for (const MadeUpSheet& sheet : sheets) {
    ++number;
    const int minute = number % 60;
    const int hour = 8 + (number / 60) % 12;
    char started[64];
    std::snprintf(started, sizeof started, "%sT%02d:%02d:00+01:00", sheet.day.c_str(), hour, minute);
    int problem = 0;
    for (const MadeUpAnswer& answer : sheet.answers) {
      KeptAnswer k;
      k.sheet.child = child;
      k.sheet.started = started;
      k.sheet.seed = 1;
      k.sheet.sheet = number;
      k.sheet.largestSum = sheet.largestSum;
      k.problem = ++problem;
      k.first = answer.first;
      k.second = answer.second;
      const std::string sum = std::to_string(static_cast<int>(answer.first + answer.second));
      k.typed = answer.right                          ? sum
                : std::string(sum.size(), '0') == sum ? std::string(sum.size(), '1')
                                                      : std::string(sum.size(), '0');
      k.right = answer.right;
      k.seconds = answer.seconds;
      kept.push_back(k);
    }
  }
  return kept;
}

}  // namespace tallywick::testing
