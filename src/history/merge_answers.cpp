/*
 * Gives sheets and answers a text identity and uses it to join histories without repeats. Only the
 * identity decides what is the same; typed text, times and results are not compared.
 */
#include "history/merge_answers.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "console/number_text.hpp"
#include "history/kept_records.hpp"
#include "history/time_stamp.hpp"

namespace tallywick {

namespace {

// A separator no child's name can hold: names refuse control characters.
constexpr char kUnit = '\x1f';

}  // namespace

std::string sheetIdentity(const KeptSheet& sheet) {
  return sheet.child + kUnit + sheet.started + kUnit + shortestText(sheet.seed) + kUnit + std::to_string(sheet.sheet);
}

std::string answerIdentity(const KeptAnswer& answer) {
  // The separators keep neighbouring numbers apart: without them, sheet 1 with problem 12 and
  // sheet 11 with problem 2 would both end in 112.
  return sheetIdentity(answer.sheet) + kUnit + std::to_string(answer.problem);
}

std::vector<KeptAnswer> answersNotKept(const std::vector<KeptAnswer>& kept, const std::vector<KeptAnswer>& incoming) {
  std::unordered_set<std::string> seen;
  seen.reserve(kept.size() + incoming.size());
  for (const KeptAnswer& answer : kept)
    seen.insert(answerIdentity(answer));
  std::vector<KeptAnswer> fresh;
  // insert reports true only for an identity not met before, so a kept answer wins over an
  // incoming one, and a repeat within incoming is dropped as well.
  for (const KeptAnswer& answer : incoming)
    if (seen.insert(answerIdentity(answer)).second) fresh.push_back(answer);
  return fresh;
}

std::vector<KeptAnswer> mergeAnswers(std::vector<KeptAnswer> kept, const std::vector<KeptAnswer>& incoming) {
  std::vector<KeptAnswer> fresh = answersNotKept(kept, incoming);
  kept.insert(kept.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  // A moment first, so that zones and summer times sort as time passed; the
  // rest only makes the order the same wherever it is done.
  const auto key = [](const KeptAnswer& a) {
    // 10:00+02:00 comes before 09:30+01:00, being half an hour earlier, though its text is the
    // greater. A start that cannot be read counts as second 0.
    return std::make_tuple(secondsOfTimeStamp(a.sheet.started).value_or(0), a.sheet.started, a.sheet.child,
                           a.sheet.seed, a.sheet.sheet, a.problem);
  };
  std::stable_sort(kept.begin(), kept.end(),
                   [&key](const KeptAnswer& a, const KeptAnswer& b) { return key(a) < key(b); });
  return kept;
}

std::vector<KeptSheet> sheetsOfAnswers(const std::vector<KeptAnswer>& answers) {
  std::vector<KeptSheet> sheets;
  std::unordered_map<std::string, std::size_t> where;
  for (const KeptAnswer& a : answers) {
    // The first answer's copy of a sheet is the one returned; later copies are passed over even if
    // they differ.
    if (!where.emplace(sheetIdentity(a.sheet), sheets.size()).second) continue;
    sheets.push_back(a.sheet);
  }
  return sheets;
}

}  // namespace tallywick
