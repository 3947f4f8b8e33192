// Where the 640 x 400 picture goes in a window or screen of any size: a
// whole-number enlargement keeps every pixel of a glyph the same size, so the
// text stays as crisp as on the PC; the rest is a black border.
#pragma once

namespace tallywick {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest whole-number enlargement that fits the output, centred. An
// output smaller than the picture itself gets the largest size of the same
// shape instead, so that all 80 x 25 cells stay in view.
PixelRect fitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);

// The whole-number enlargement a first window starts with: the largest that
// fits the usable desktop, at least one.
int startingScale(int usableWidth, int usableHeight, int pictureWidth, int pictureHeight);

}  // namespace tallywick
