#include "console/picture/picture_fit.hpp"

#include <gtest/gtest.h>

namespace tallywick {
namespace {

TEST(PictureFit, WholeScaleCentredInBlack) {
  struct Case {
    int width;
    int height;
    PixelRect expected;
  };
  const Case cases[] = {
      {640, 400, {0, 0, 640, 400}},         // exactly one to one
      {1280, 800, {0, 0, 1280, 800}},       // exactly two to one
      {1920, 1080, {320, 140, 1280, 800}},  // a full HD screen: 2, since 3 is 1200 high
      {1920, 1200, {0, 0, 1920, 1200}},     // 3 fits exactly
      {3840, 2160, {320, 80, 3200, 2000}},  // 4K: 5, bordered on all sides
      {1279, 799, {319, 199, 640, 400}},    // just short of 2 keeps 1
      {2000, 800, {360, 0, 1280, 800}},     // height limits
      {1280, 5000, {0, 2100, 1280, 800}},   // width limits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitPicture(c.width, c.height, 640, 400), c.expected) << c.width << " x " << c.height;
  }
}

TEST(PictureFit, SmallOutputKeepsShape) {
  struct Case {
    int width;
    int height;
    PixelRect expected;
  };
  const Case cases[] = {
      {320, 400, {0, 100, 320, 200}}, {640, 200, {160, 0, 320, 200}}, {639, 400, {0, 0, 639, 399}},
      {0, 400, {0, 0, 0, 0}},         {-5, -5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitPicture(c.width, c.height, 640, 400), c.expected) << c.width << " x " << c.height;
  }
}

TEST(PictureFit, FirstWindowLargestScale) {
  EXPECT_EQ(startingScale(1920, 1016, 640, 400), 2);
  EXPECT_EQ(startingScale(3840, 2096, 640, 400), 5);
  EXPECT_EQ(startingScale(1280, 736, 640, 400), 1);
  EXPECT_EQ(startingScale(600, 300, 640, 400), 1);
}

}  // namespace
}  // namespace tallywick
