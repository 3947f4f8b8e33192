// Any text a child or a parent can type is read as a number without a crash,
// and the number reads as a number, never as "not a number".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = tallywick::textValue(text);
  if (std::isnan(value)) std::abort();
  // Leading blanks are skipped before the number, so they never change it.
  if (tallywick::textValue(" \t" + std::string(text)) != value) std::abort();
  // What the drill prints of a value starts with its sign position.
  const std::string shown = tallywick::numberText(value);
  if (shown.empty() || (shown[0] != ' ' && shown[0] != '-')) std::abort();
  return 0;
}
