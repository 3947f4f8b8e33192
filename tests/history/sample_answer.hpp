// A kept answer of Ada's first sheet, for the tests of the history's readers.
#pragma once

#include <string>
#include <utility>

#include "history/records.hpp"

namespace tallywick {

inline KeptAnswer answer(std::string started, int problem, float first, float second, std::string typed, bool right) {
  KeptAnswer a;
  a.sheet.child = "Ada";
  a.sheet.started = std::move(started);
  a.sheet.seed = 1;
  a.sheet.sheet = 1;
  a.sheet.largestSum = 10;
  a.problem = problem;
  a.first = first;
  a.second = second;
  a.typed = std::move(typed);
  a.right = right;
  a.seconds = 2.5;
  return a;
}

}  // namespace tallywick
