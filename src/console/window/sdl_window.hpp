// The window front end: SDL2 video shows the cells as pictures of the PC's
// text screen, and SDL's key and text events become PC key texts.
//
// The picture is drawn straight into the window's surface at its whole-number
// enlargement, and only the rows that changed are sent to the display: a
// change of the clock costs a few cells, not a frame of the whole window.
#pragma once

#include <SDL_events.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <memory>
#include <optional>
#include <vector>

#include "console/ports.hpp"
#include "console/window/blink.hpp"
#include "console/window/key_mapping.hpp"
#include "console/window/picture_fit.hpp"
#include "console/window/psf_font.hpp"
#include "console/window/text_renderer.hpp"

namespace tallywick {

class SdlWindow final : public FrontEnd {
 public:
  // Throws std::runtime_error with a one-line reason.
  explicit SdlWindow(GlyphFont font);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void present(const ScreenImage& image) override;
  void pollInput(InputSink& sink) override;
  void waitForInput(Nanos timeout) override;
  void finish(const ScreenImage& image) override;

  // Pictures (whole or in part) sent to the display so far, for the figures.
  long framesDrawn() const { return framesDrawn_; }

 private:
  struct VideoSubsystem {
    VideoSubsystem();
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  };
  struct WindowCloser {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };
  struct SurfaceFreer {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  // Where the picture goes in the window's surface and in which pixels.
  struct Placement {
    SDL_Surface* surface = nullptr;
    PixelRect rect;
    PixelTarget target;  // the window's surface itself, or the stand-in below
    bool direct = false;
  };

  void handle(const SDL_Event& event, InputSink& sink);
  void handleKeyDown(const SDL_KeyboardEvent& key, InputSink& sink);
  void toggleFullScreen();
  std::optional<Placement> place();
  void drawAll();
  void drawChanged(const ScreenImage& before, BlinkPhase phaseBefore);
  void close();

  GlyphFont font_;
  // Declared in the order they are made, so they are undone in reverse.
  std::optional<VideoSubsystem> video_;
  std::unique_ptr<SDL_Window, WindowCloser> window_;
  // Only for a window smaller than the picture or a surface of other than 32
  // bits a pixel: the picture one to one, then scaled or converted by SDL.
  std::unique_ptr<SDL_Surface, SurfaceFreer> standIn_;

  ScreenImage shown_;
  BlinkPhase shownPhase_;
  bool fullScreen_ = false;
  std::optional<KeyDown> lastKeyDown_;
  long framesDrawn_ = 0;
};

}  // namespace tallywick
