// The window's icon: the desktop entry's picture (packaging/tallywick.svg),
// a sheet's red double-line grid on the black screen with a sum, a right
// answer's heart and a highlighted answer, drawn here in the PC font the
// window already has. Drawn rather than converted from the SVG at build time
// so that the build needs no SVG renderer and no outline font, whose
// letters would differ from machine to machine; the window's own letters are
// the PC's anyway.
#pragma once

#include <cstdint>
#include <vector>

#include "console/picture/psf_font.hpp"

namespace tallywick {

inline constexpr int kIconSize = 64;

// kIconSize x kIconSize pixels, row after row, each 0xAARRGGBB; the rounded
// corners are transparent.
std::vector<std::uint32_t> drawWindowIcon(const GlyphFont& font);

}  // namespace tallywick
