// The summaries as adding each kept answer in turn makes them: what the
// store's own summaries, kept as the answers come, must agree with.
#pragma once

#include <vector>

#include "history/fact_summary.hpp"
#include "history/records.hpp"

namespace tallywick::testing {

inline FactSummaries foldedSummaries(const std::vector<KeptAnswer>& answers) {
  FactSummaries summaries;
  for (const KeptAnswer& answer : answers)
    addKeptAnswer(summaries, answer);
  return summaries;
}

}  // namespace tallywick::testing
