/*
 * Turns the lists of a summary into text columns and back, and checks whole records once their
 * columns are read. A reader splits its text at the outer separator, then each piece at the inner
 * one, and gives up the whole text at the first piece that does not fit. An empty text stands for
 * an empty list in both directions. The two checks at the end compare the fields of a record with
 * each other, which no single column can show.
 */
#include "history/summary_columns.hpp"

#include <charconv>
#include <cmath>

#include "history/kept_checks.hpp"
#include "history/time_stamp.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

namespace {

// A typed answer has at most seven digits.
constexpr std::size_t kMostDigits = 7;

// The shortest form of a double takes at most 24 characters, so 32 are enough and the conversion
// cannot run out of room.
std::string numberText(double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// The number must fill the whole text: "12x" stops early and is refused, and so are " 5" and "+5",
// because from_chars skips no blanks and takes no plus sign.
template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The pieces of `text` between `separator`s; nothing for an empty text.
std::vector<std::string_view> piecesOf(std::string_view text, char separator) {
  // The pieces are views into `text` and must not outlive it.
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  // Empty pieces are kept, so "a,,b" gives three and "a," gives two; the readers then refuse a
  // doubled or trailing separator.
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(separator, at);
    pieces.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return pieces;
    at = end + 1;
  }
}

// from_chars also reads "nan" and "inf"; both fail here, as a NaN satisfies neither comparison.
bool isSeconds(double seconds) {
  return seconds >= 0 && seconds <= kMostAnswerSeconds;
}

// A separator is added once there is any text, so `write` must not return an empty text for an
// item.
template <typename Item, typename Write>
std::string joined(const std::vector<Item>& items, char separator, Write write) {
  std::string text;
  for (const Item& item : items) {
    if (!text.empty()) text += separator;
    text += write(item);
  }
  return text;
}

}  // namespace

// Answers of 2.5 s with two digits and 1.25 s with one become "2.5/2 1.25/1".
std::string latestRightText(const std::vector<TimedAnswer>& latest) {
  return joined(latest, ' ',
                [](const TimedAnswer& a) { return numberText(a.seconds) + "/" + std::to_string(a.digits); });
}

std::optional<std::vector<TimedAnswer>> latestRightOfText(std::string_view text) {
  std::vector<TimedAnswer> latest;
  for (const std::string_view piece : piecesOf(text, ' ')) {
    const std::vector<std::string_view> parts = piecesOf(piece, '/');
    // A list longer than the drill keeps is refused, not cut short.
    if (parts.size() != 2 || latest.size() == kLatestRightKept) return std::nullopt;
    const auto seconds = numberOf<double>(parts[0]);
    const auto digits = numberOf<std::size_t>(parts[1]);
    if (!seconds || !isSeconds(*seconds) || !digits || *digits > kMostDigits) return std::nullopt;
    latest.push_back({*seconds, *digits});
  }
  return latest;
}

// Times of 0.8 and 1.1 for one digit and 1.5 for two become "1:0.8,1.1 2:1.5". A length without
// times would become "3:", which the reader refuses, so the map must hold none.
std::string fastestRightText(const std::map<std::size_t, std::vector<double>>& fastest) {
  std::string text;
  for (const auto& [digits, seconds] : fastest) {
    if (!text.empty()) text += ' ';
    text += std::to_string(digits) + ":" + joined(seconds, ',', numberText);
  }
  return text;
}

std::optional<std::map<std::size_t, std::vector<double>>> fastestRightOfText(std::string_view text) {
  std::map<std::size_t, std::vector<double>> fastest;
  for (const std::string_view piece : piecesOf(text, ' ')) {
    const std::vector<std::string_view> parts = piecesOf(piece, ':');
    if (parts.size() != 2) return std::nullopt;
    const auto digits = numberOf<std::size_t>(parts[0]);
    // The check for a repeated length has to come before the [] below, which creates the entry.
    if (!digits || *digits > kMostDigits || fastest.contains(*digits)) return std::nullopt;
    std::vector<double>& kept = fastest[*digits];
    for (const std::string_view number : piecesOf(parts[1], ',')) {
      const auto seconds = numberOf<double>(number);
      if (!seconds || !isSeconds(*seconds) || kept.size() == kTypingSampleKept) return std::nullopt;
      // The typing times are taken from the front of this list, so the order matters; equal times
      // are allowed.
      if (!kept.empty() && *seconds < kept.back()) return std::nullopt;  // fastest first
      kept.push_back(*seconds);
    }
    if (kept.empty()) return std::nullopt;
  }
  return fastest;
}

std::string recentSheetsText(const std::vector<RecentSheet>& sheets) {
  return joined(sheets, ' ', [](const RecentSheet& s) {
    return s.started + "|" + std::to_string(s.sheet) + "|" + std::to_string(s.index);
  });
}

std::optional<std::vector<RecentSheet>> recentSheetsOfText(std::string_view text) {
  std::vector<RecentSheet> sheets;
  for (const std::string_view piece : piecesOf(text, ' ')) {
    const std::vector<std::string_view> parts = piecesOf(piece, '|');
    if (parts.size() != 3 || sheets.size() == kRecentSheetsKept || !secondsOfTimeStamp(parts[0])) return std::nullopt;
    const auto sheet = numberOf<int>(parts[1]);
    const auto index = numberOf<int>(parts[2]);
    // Sheet numbers start at 1 and indexes at 0. The index's upper limit depends on the count of
    // sheets, so childTotalsProblem checks it.
    if (!sheet || *sheet < 1 || !index || *index < 0) return std::nullopt;
    sheets.push_back({std::string(parts[0]), *sheet, *index});
  }
  return sheets;
}

std::string factSummaryProblem(const FactSummary& fact, int sheets) {
  // The column check lets a fraction such as 2.5 through; it is refused here.
  const auto whole = [](float value) {
    return std::isfinite(value) && value >= kLowestMaxSum && value <= kHighestMaxSum && value == std::trunc(value);
  };
  if (!whole(fact.first) || !whole(fact.second)) return "not a sum the drill asks";
  if (fact.asked < 1 || fact.right < 0 || fact.wrong < 0 || fact.right + fact.wrong != fact.asked)
    return "counts that do not add up";
  if (fact.rightInARow < 0 || fact.rightInARow > fact.right) return "more right in a row than right";
  if (fact.latestRight.size() > static_cast<std::size_t>(fact.right)) return "more latest right answers than right";
  // Sheets are counted from 0: a child with 4 sheets can have 0 to 3 here, or -1 for none.
  for (const int sheet : {fact.lastAskedSheet, fact.lastRightSheet, fact.lastWrongSheet})
    if (sheet < -1 || sheet >= sheets) return "a sheet the child has not had";
  // Count and sheet must agree both ways: 3 right answers need a last right sheet, and none need
  // -1. A kept fact was asked at least once, so its last asked sheet must be a real one.
  if (fact.lastAskedSheet < 0 || (fact.right > 0) != (fact.lastRightSheet >= 0) ||
      (fact.wrong > 0) != (fact.lastWrongSheet >= 0))
    return "sheets that do not match its counts";
  return {};
}

std::string childTotalsProblem(const ChildTotals& totals) {
  if (totals.sheets < 0) return "a negative count of sheets";
  if (!std::isfinite(totals.largestSum) || totals.largestSum < kLowestMaxSum || totals.largestSum > kHighestMaxSum)
    return "a largest sum outside the drill's range";
  // Indexes start at 0, so with no sheets counted the list must be empty.
  for (const RecentSheet& sheet : totals.recentSheets)
    if (sheet.index >= totals.sheets) return "a sheet beyond its count";
  return {};
}

}  // namespace tallywick
