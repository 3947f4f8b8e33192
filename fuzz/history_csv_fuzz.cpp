// Any file offered as a history is read without a crash or undefined
// behaviour; every row taken is one the program could have written, so
// writing the rows taken and reading them again gives the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/history_csv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tallywick::CsvImport taken = tallywick::parseHistoryCsv(text);
  if (!taken.refusal.empty() && (!taken.answers.empty() || taken.skippedCount != 0)) std::abort();
  if (taken.skipped.size() > tallywick::kCsvSkipsKept || taken.skipped.size() > taken.skippedCount) std::abort();
  const std::string written = tallywick::historyCsv(taken.answers);
  const tallywick::CsvImport again = tallywick::parseHistoryCsv(written);
  if (again.skippedCount != 0 || again.answers.size() != taken.answers.size()) std::abort();
  if (tallywick::historyCsv(again.answers) != written) std::abort();
  return 0;
}
