#include "console/window/window_icon.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "console/picture/text_renderer.hpp"

namespace tallywick {

namespace {

// Colours of the picture, opaque, from the PC palette.
constexpr std::uint32_t opaque(std::size_t colour) {
  return 0xFF000000 | kPcPalette[colour];
}
constexpr std::uint32_t kBlack = opaque(0);
constexpr std::uint32_t kBlue = opaque(1);
constexpr std::uint32_t kRed = opaque(4);
constexpr std::uint32_t kYellow = opaque(14);
constexpr std::uint32_t kClear = 0x00000000;

// Every shape is in the SVG's own units, one a pixel, and a pixel takes the
// colour of the shape its centre lies in.
struct Point {
  double x = 0;
  double y = 0;
};

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool holds(Point p) const { return p.x > left && p.x < right && p.y > top && p.y < bottom; }
};

// The outline of a rectangle drawn with a stroke two units wide, half of it
// each side of the edge.
bool onOutline(Point p, Box edge) {
  const Box outer{edge.left - 1, edge.top - 1, edge.right + 1, edge.bottom + 1};
  const Box inner{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
  return outer.holds(p) && !inner.holds(p);
}

// Inside the black screen's square with its corners rounded by 6.
bool onScreen(Point p) {
  constexpr double kSize = kIconSize;
  constexpr double kRadius = 6;
  if (!Box{0, 0, kSize, kSize}.holds(p)) return false;
  const double cornerX = std::clamp(p.x, kRadius, kSize - kRadius);
  const double cornerY = std::clamp(p.y, kRadius, kSize - kRadius);
  return std::hypot(p.x - cornerX, p.y - cornerY) <= kRadius;
}

// Which side of the line from `a` to `b` a point is on.
double side(Point a, Point b, Point p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The heart: a square standing on its point, with a half disc on each upper
// side, as the SVG's path draws it.
bool inHeart(Point p) {
  constexpr Point kBottom{43.5, 26};
  constexpr Point kLeft{38, 20.5};
  constexpr Point kTop{43.5, 17};
  constexpr Point kRight{49, 20.5};
  const Point corners[] = {kBottom, kLeft, kTop, kRight};
  bool inSquare = true;
  for (int i = 0; i < 4; ++i)
    inSquare = inSquare && side(corners[i], corners[(i + 1) % 4], p) >= 0;
  auto inLobe = [p](Point from, Point to) {
    const Point centre{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const double radius = std::hypot(to.x - from.x, to.y - from.y) / 2;
    return side(from, to, p) < 0 && std::hypot(p.x - centre.x, p.y - centre.y) <= radius;
  };
  return inSquare || inLobe(kLeft, kTop) || inLobe(kTop, kRight);
}

// Text in the font's glyphs, each cell seven pixels wide: the eighth column
// of the PC's digits is blank, and the sum has to fit between the walls.
void drawText(std::vector<std::uint32_t>& pixels, const GlyphFont& font, std::string_view text, int left, int top) {
  constexpr int kCellWidth = kGlyphWidth - 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = static_cast<std::uint8_t>(text[i]);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        const int px = left + static_cast<int>(i) * kCellWidth + x;
        const int py = top + y;
        if (!font.pixel(glyph, x, y) || px < 0 || py < 0 || px >= kIconSize || py >= kIconSize) continue;
        pixels[static_cast<std::size_t>(py * kIconSize + px)] = kYellow;
      }
    }
  }
}

}  // namespace

std::vector<std::uint32_t> drawWindowIcon(const GlyphFont& font) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kIconSize * kIconSize), kClear);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const Point p{x + 0.5, y + 0.5};
      std::uint32_t colour = kClear;
      if (onScreen(p)) colour = kBlack;
      const bool grid = onOutline(p, Box{6, 8, 58, 56}) || onOutline(p, Box{9, 11, 55, 53}) ||
                        Box{31, 11, 33, 53}.holds(p) || Box{9, 31, 55, 33}.holds(p);
      if (grid || inHeart(p)) colour = kRed;
      if (Box{14, 38, 27, 48}.holds(p)) colour = kBlue;
      pixels[static_cast<std::size_t>(y * kIconSize + x)] = colour;
    }
  }
  // The digits' ink is rows 2 to 11 of their glyphs: the sum stands on the
  // SVG's baseline, and the answer fills its blue box.
  drawText(pixels, font, "2+3", 10, 15);
  drawText(pixels, font, "5", 17, 36);
  return pixels;
}

}  // namespace tallywick
