/*
 * Checks a name and returns the first fault found as text. The rules for the first character run
 * before the ones that kept names share, so a name that breaks both kinds is told about its first
 * character.
 */
#include "history/child_name.hpp"

#include "console/utf8.hpp"

namespace tallywick {

namespace {

// Blanks as a name's ends hold them: the space and the no-break space, which
// a name pasted from a document may carry.
bool isBlank(char32_t c) {
  // The range 0x2000 to 0x200B takes in the zero-width space, so a name that shows nothing counts
  // as blank.
  return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

}  // namespace

std::string childNameProblem(std::string_view name) {
  if (name.empty()) return "a child's name cannot be empty";
  if (name.front() == '-') return "a child's name cannot begin with \"-\" (it would read as an option)";
  if (name.front() == '=' || name.front() == '+' || name.front() == '@')
    return "a child's name cannot begin with \"=\", \"+\" or \"@\" (a spreadsheet would read it as a formula)";
  return keptChildNameProblem(name);
}

std::string keptChildNameProblem(std::string_view name) {
  if (name.empty()) return "a child's name cannot be empty";
  std::size_t characters = 0;
  bool blank = true;
  while (!name.empty()) {
    const Utf8Character c = decodeUtf8(name);
    if (c.status != Utf8Character::Status::Complete) return "a child's name must be UTF-8 text";
    // Tested on the decoded character, not on bytes: 0x80 to 0x9F also occur as bytes inside valid
    // longer characters.
    if (c.character < 0x20 || (c.character >= 0x7F && c.character < 0xA0))
      return "a child's name cannot hold control characters";
    blank = blank && isBlank(c.character);
    name.remove_prefix(c.length);
    // Counts code points, so a two-byte letter such as é adds one.
    ++characters;
  }
  if (blank) return "a child's name cannot be blank";
  if (characters > kChildNameMaxCharacters)
    return "a child's name can have at most " + std::to_string(kChildNameMaxCharacters) + " characters";
  return {};
}

}  // namespace tallywick
