#include "console/terminal/terminfo_padding.hpp"

namespace tallywick {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the delay marker at the start of `text`, or 0 when there is
// none: "$<", a number of milliseconds (digits, perhaps with a point), then
// any of the flags "*" (per line affected) and "/" (mandatory), and ">".
std::size_t delayMarkerLength(std::string_view text) {
  if (!text.starts_with("$<")) return 0;
  std::size_t at = 2;
  bool anyDigit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (isDigit(text[at])) {
      anyDigit = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;
  while (at < text.size() && (text[at] == '*' || text[at] == '/'))
    ++at;
  return at < text.size() && text[at] == '>' ? at + 1 : 0;
}

}  // namespace

std::string withoutPadding(std::string_view capability) {
  std::string out;
  out.reserve(capability.size());
  while (!capability.empty()) {
    if (const std::size_t marker = delayMarkerLength(capability)) {
      capability.remove_prefix(marker);
      continue;
    }
    out += capability.front();
    capability.remove_prefix(1);
  }
  return out;
}

}  // namespace tallywick
