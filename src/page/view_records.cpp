#include "page/view_records.hpp"

#include <algorithm>

namespace tallywick {

namespace {

ViewRecords::SheetKey keyOf(const KeptSheet& sheet) {
  return {sheet.child, sheet.started, sheet.seed, sheet.sheet};
}

// The sheet's place, the sheet added at the end when it is new; a sheet
// held already takes what it says now (its end may have come since), and
// so do the copies its answers hold.
std::size_t placeOf(ViewRecords& records, const KeptSheet& sheet) {
  const auto [found, added] = records.sheetAt.try_emplace(keyOf(sheet), records.kept.sheets.size());
  if (added) {
    records.kept.sheets.push_back(sheet);
    records.answersOf.emplace_back();
    return found->second;
  }
  records.kept.sheets[found->second] = sheet;
  for (const std::size_t answer : records.answersOf[found->second])
    records.kept.answers[answer].sheet = sheet;
  return found->second;
}

bool holdsProblem(const ViewRecords& records, std::size_t sheet, int problem) {
  const std::vector<std::size_t>& answers = records.answersOf[sheet];
  return std::any_of(answers.begin(), answers.end(),
                     [&](std::size_t answer) { return records.kept.answers[answer].problem == problem; });
}

}  // namespace

void addToViewRecords(ViewRecords& records, char* packed) {
  PageRecords incoming = pageRecordsOfText(packed);
  for (const KeptSheet& sheet : incoming.sheets)
    placeOf(records, sheet);
  records.kept.answers.reserve(records.kept.answers.size() + incoming.answers.size());
  // A sheet's answers follow one another: its place is looked up once.
  const KeptSheet* last = nullptr;
  std::size_t sheet = 0;
  for (KeptAnswer& answer : incoming.answers) {
    if (last == nullptr || last->started != answer.sheet.started || last->sheet != answer.sheet.sheet ||
        last->child != answer.sheet.child || last->seed != answer.sheet.seed) {
      sheet = records.sheetAt.at(keyOf(answer.sheet));
      last = &records.kept.sheets[sheet];
    }
    if (holdsProblem(records, sheet, answer.problem)) continue;
    records.answersOf[sheet].push_back(records.kept.answers.size());
    records.kept.answers.push_back(std::move(answer));
  }
}

const FactSummaries& summariesOf(ViewRecords& records) {
  for (; records.folded < records.kept.answers.size(); ++records.folded)
    addKeptAnswer(records.summaries, records.kept.answers[records.folded]);
  return records.summaries;
}

}  // namespace tallywick
