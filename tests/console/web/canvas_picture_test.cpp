// The page's picture: always the window renderer's picture of the screen, in
// the canvas's byte order, with only the cells that look different redrawn.
#include "console/web/canvas_picture.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace tallywick {
namespace {

class PagePicture : public ::testing::Test {
 protected:
  const GlyphFont font = loadPsfFont(kConsoleFontPath);
  CanvasPicture picture;
  ScreenImage image;

  std::vector<CellRun> update(BlinkPhase phase = {}) { return updatePicture(picture, image, phase, font); }

  // The whole screen drawn afresh at `phase`, in canvas bytes.
  Picture fresh(BlinkPhase phase = {}) const {
    Picture p;
    PixelTarget target = p.target();
    target.colours = canvasPalette();
    renderScreen(image, font, phase, target);
    return p;
  }
};

TEST_F(PagePicture, PaletteIsCanvasRgbaBytes) {
  // Yellow 14 is FF FF 55 and brown 6 is AA 55 00, as bytes in memory.
  const auto bytes = [](std::uint32_t pixel) {
    std::array<std::uint8_t, 4> b{};
    std::memcpy(b.data(), &pixel, 4);
    return b;
  };
  EXPECT_EQ(bytes(canvasPalette()[14]), (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0x55, 0xFF}));
  EXPECT_EQ(bytes(canvasPalette()[6]), (std::array<std::uint8_t, 4>{0xAA, 0x55, 0x00, 0xFF}));
  EXPECT_EQ(bytes(canvasPalette()[1]), (std::array<std::uint8_t, 4>{0x00, 0x00, 0xAA, 0xFF}));
}

TEST_F(PagePicture, FirstUpdateDrawsAllCells) {
  image.at(3, 7) = Cell{3, 0x04};
  const std::vector<CellRun> runs = update();
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(kScreenRows));
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(runs[static_cast<std::size_t>(row - 1)], (CellRun{row, 1, kScreenColumns}));
  EXPECT_EQ(picture.pixels.pixels, fresh().pixels);
}

struct Change {
  const char* what;
  std::function<void(ScreenImage&)> change;
  BlinkPhase phase;
  std::vector<CellRun> redrawn;
};

// From a screen with a blinking cell at 2,10 and the cursor at 5,5.
TEST_F(PagePicture, RedrawsOnlyChangedCells) {
  const std::vector<Change> changes = {
      {"nothing", [](ScreenImage&) {}, {}, {}},
      {"a glyph", [](ScreenImage& s) { s.at(4, 20).glyph = 'A'; }, {}, {{4, 20, 20}}},
      {"a colour alone", [](ScreenImage& s) { s.at(4, 20).attribute = 0x0E; }, {}, {{4, 20, 20}}},
      {"three cells in a row and one further on",
       [](ScreenImage& s) {
         for (int c : {30, 31, 32, 40})
           s.at(9, c).glyph = '7';
       },
       {},
       {{9, 30, 32}, {9, 40, 40}}},
      {"the same glyph written again",
       [](ScreenImage& s) {
         s.at(1, 1) = Cell{' ', 0x07};
       },
       {},
       {}},
      {"the cursor moves", [](ScreenImage& s) { s.cursorColumn = 6; }, {}, {{5, 5, 6}}},
      {"the cursor's dark half", [](ScreenImage&) {}, {true, false}, {{5, 5, 5}}},
      {"the blinking text's dark half", [](ScreenImage&) {}, {false, true}, {{2, 10, 10}}},
      {"the cursor hidden", [](ScreenImage& s) { s.cursorVisible = false; }, {}, {{5, 5, 5}}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    picture = CanvasPicture{};
    image = ScreenImage{};
    image.at(2, 10) = Cell{'B', 0x8E};
    image.cursorVisible = true;
    image.cursorRow = 5;
    image.cursorColumn = 5;
    update();
    c.change(image);
    EXPECT_EQ(update(c.phase), c.redrawn);
    EXPECT_EQ(picture.pixels.pixels, fresh(c.phase).pixels);
  }
}

}  // namespace
}  // namespace tallywick
