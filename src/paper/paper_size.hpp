// The two paper sizes every usual printer takes, in points.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace tallywick::paper {

struct PaperSize {
  std::string_view name;  // as a person names it: "A4", "Letter"
  double widthPt = 0;
  double heightPt = 0;
};

// 210 x 297 mm and 8.5 x 11 in.
inline constexpr PaperSize kA4{"A4", 595.2756, 841.8898};
inline constexpr PaperSize kLetter{"Letter", 612, 792};

// "a4" or "letter", in any case; nothing for any other name.
std::optional<PaperSize> paperSizeNamed(std::string_view name);

// The system's choice, from libpaper's name for it (nullptr: nothing set) and
// the locale's paper in millimetres (nothing: none known): Letter where one
// says Letter, A4 for everything else.
PaperSize paperSizeFrom(const char* libpaperName, std::optional<std::pair<int, int>> localeWidthHeightMm);

}  // namespace tallywick::paper
