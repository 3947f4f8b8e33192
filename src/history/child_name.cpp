#include "history/child_name.hpp"

#include "console/utf8.hpp"

namespace tallywick {

std::string childNameProblem(std::string_view name) {
  if (name.empty()) return "a child's name cannot be empty";
  std::size_t characters = 0;
  while (!name.empty()) {
    const Utf8Character c = decodeUtf8(name);
    if (c.status != Utf8Character::Status::Complete) return "a child's name must be UTF-8 text";
    if (c.character < 0x20 || (c.character >= 0x7F && c.character < 0xA0))
      return "a child's name cannot hold control characters";
    name.remove_prefix(c.length);
    ++characters;
  }
  if (characters > kChildNameMaxCharacters)
    return "a child's name can have at most " + std::to_string(kChildNameMaxCharacters) + " characters";
  return {};
}

}  // namespace tallywick
