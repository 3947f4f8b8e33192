// The drill on a web page: the cells on a canvas in the PC font and palette,
// the page's keys and touch keypad as PC key texts, and waits that yield to
// the browser.
#pragma once

#include <memory>

#include "console/ports.hpp"
#include "console/web/canvas_picture.hpp"
#include "console/web/screen_narrator.hpp"

namespace tallywick {

class WebFrontEnd final : public FrontEnd {
 public:
  WebFrontEnd(GlyphFont font, ScreenNarrator& narrator);

  void present(const ScreenImage& image) override;
  void pollInput(InputSink& sink) override;
  void waitForInput(Nanos timeout) override;
  void setTitle(std::string_view title) override;
  void finish(const ScreenImage& image) override;

  // What the canvas shows.
  const ScreenImage& shown() const { return picture_->shown; }

 private:
  void draw(const ScreenImage& image, BlinkPhase phase);
  void tellThePage(const ScreenImage& image);
  BlinkPhase phaseNow() const;

  GlyphFont font_;
  // Large (a megabyte of pixels), and its address is given to the page once.
  std::unique_ptr<CanvasPicture> picture_;
  ScreenNarrator& narrator_;
  bool sheetDone_ = false;  // the drill waits for its command key
};

// The drill's font, built into the page.
GlyphFont builtInFont();

}  // namespace tallywick
