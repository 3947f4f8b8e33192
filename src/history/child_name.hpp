// Whose history it is. A name is data: it is bound as a value and never
// becomes part of a path or of a query's text.
#pragma once

#include <string>
#include <string_view>

namespace tallywick {

inline constexpr std::size_t kChildNameMaxCharacters = 40;

// The child whose history is kept when no --child is given.
inline constexpr std::string_view kDefaultChild = "child";

// What is wrong with `name`, or an empty text when nothing is: it must be
// 1 to 40 characters of valid UTF-8, none of them a control character (the
// history's table prints names to a terminal, where those would be commands),
// not blank, and not begin with "-" (on the command line it would be read as
// the next option) nor with "=", "+" or "@" (a spreadsheet opening the
// history's CSV would take it for a formula). The command line, the page and
// the CSV's reading all ask here.
std::string childNameProblem(std::string_view name);

// The same without the rules for its first character: what any name kept in
// a history must be, whichever version of the program kept it.
std::string keptChildNameProblem(std::string_view name);

}  // namespace tallywick
