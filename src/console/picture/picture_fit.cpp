/*
 * Sizes and centres the picture in whole-number arithmetic and picks the scale for a new window;
 * both functions divide by the picture's sides, so these must not be zero.
 */
#include "console/picture/picture_fit.hpp"

#include <algorithm>
#include <cstdint>

namespace tallywick {

PixelRect fitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return PixelRect{};
  const int scale = std::min(outputWidth / pictureWidth, outputHeight / pictureHeight);
  int width = scale * pictureWidth;
  int height = scale * pictureHeight;
  // The scale is 0 when either side is too small: a 640 x 400 picture in 320 x 400 becomes 320 x
  // 200, starting at y = 100.
  if (scale == 0) {
    // Compared in whole numbers so that the shape is kept to the pixel.
    const bool widthLimits = std::int64_t{outputWidth} * pictureHeight <= std::int64_t{outputHeight} * pictureWidth;
    width = widthLimits ? outputWidth : static_cast<int>(std::int64_t{outputHeight} * pictureWidth / pictureHeight);
    height = widthLimits ? static_cast<int>(std::int64_t{outputWidth} * pictureHeight / pictureWidth) : outputHeight;
  }
  return PixelRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int startingScale(int usableWidth, int usableHeight, int pictureWidth, int pictureHeight) {
  return std::max(1, std::min(usableWidth / pictureWidth, usableHeight / pictureHeight));
}

}  // namespace tallywick
