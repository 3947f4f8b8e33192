/*
 * Finds the word for a sheet's end and the end for a word in one table, so that the two directions
 * cannot disagree.
 */
#include "history/sheet_end.hpp"

#include <array>
#include <utility>

namespace tallywick {

namespace {

constexpr std::array<std::pair<SheetEnd, std::string_view>, 7> kNames{{
    {SheetEnd::Running, "running"},
    {SheetEnd::AllJudged, "all-judged"},
    {SheetEnd::Esc, "esc"},
    {SheetEnd::Break, "break"},
    {SheetEnd::Signal, "signal"},
    {SheetEnd::Stopped, "stopped"},
    {SheetEnd::Error, "error"},
}};

}  // namespace

std::string_view sheetEndName(SheetEnd end) {
  for (const auto& [value, name] : kNames)
    if (value == end) return name;
  return "running";
}

// Only an exact match counts; an unknown word gives nothing, which keeps it distinct from Running.
std::optional<SheetEnd> sheetEndFromName(std::string_view name) {
  for (const auto& [value, text] : kNames)
    if (text == name) return value;
  return std::nullopt;
}

}  // namespace tallywick
