/*
 * Maps a paper's name to A4 or Letter and picks the system's paper, where libpaper's name goes
 * before the locale's size.
 */
#include "paper/paper_size.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace tallywick::paper {

std::optional<PaperSize> paperSizeNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "a4") return kA4;
  if (lower == "letter") return kLetter;
  return std::nullopt;
}

PaperSize paperSizeFrom(const char* libpaperName, std::optional<std::pair<int, int>> localeWidthHeightMm) {
  // A name that is set but not known, such as "a3", gives A4 at once, without a look at the
  // locale.
  if (libpaperName != nullptr) return paperSizeNamed(libpaperName).value_or(kA4);
  if (localeWidthHeightMm && *localeWidthHeightMm == std::pair<int, int>{216, 279}) return kLetter;
  return kA4;
}

}  // namespace tallywick::paper
