// Any file offered as a history is read without a crash or undefined
// behaviour; every row taken is one the program could have written, so
// writing the rows taken and reading them again gives the same rows; and the
// reading in pieces, as a file is streamed, makes of it what the whole does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "history/history_csv.hpp"

namespace {

bool sameReading(const tallywick::CsvImport& whole, const tallywick::CsvReading& pieces) {
  if (whole.refusal != pieces.refusal || whole.skippedCount != pieces.skippedCount) return false;
  if (whole.answers.size() != pieces.taken || whole.skipped.size() != pieces.skipped.size()) return false;
  for (std::size_t k = 0; k < whole.skipped.size(); ++k)
    if (whole.skipped[k].line != pieces.skipped[k].line || whole.skipped[k].reason != pieces.skipped[k].reason)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tallywick::CsvImport taken = tallywick::parseHistoryCsv(text);
  if (!taken.refusal.empty() && (!taken.answers.empty() || taken.skippedCount != 0)) std::abort();
  if (taken.skipped.size() > tallywick::kCsvSkipsKept || taken.skipped.size() > taken.skippedCount) std::abort();
  const std::string written = tallywick::historyCsv(taken.answers);
  const tallywick::CsvImport again = tallywick::parseHistoryCsv(written);
  if (again.skippedCount != 0 || again.answers.size() != taken.answers.size()) std::abort();
  if (tallywick::historyCsv(again.answers) != written) std::abort();

  // Pieces of a size the input itself chooses.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 13;
  std::string streamed;
  tallywick::HistoryCsvReader reader(
      [&streamed](tallywick::KeptAnswer&& answer) { streamed += tallywick::historyCsvRow(answer); });
  for (std::size_t at = 0; at < size; at += piece)
    reader.read(text.substr(at, piece));
  if (!sameReading(taken, reader.finish())) std::abort();
  if (tallywick::historyCsvHeader() + streamed != written) std::abort();
  return 0;
}
