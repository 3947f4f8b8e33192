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
#include <string>
#include <vector>

#include "console/picture/blink.hpp"
#include "console/picture/picture_fit.hpp"
#include "console/picture/psf_font.hpp"
#include "console/picture/text_renderer.hpp"
#include "console/ports.hpp"
#include "console/system_clock.hpp"
#include "console/window/sdl_keys.hpp"
#include "console/window/x_connection.hpp"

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
  void setTitle(std::string_view title) override;
  void finish(const ScreenImage& image) override;

  // Pictures (whole or in part) sent to the display so far, for the figures.
  long framesDrawn() const { return framesDrawn_; }

 private:
  struct VideoSubsystem {
    VideoSubsystem();
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    // After the X connection is lost SDL's video must never be stopped:
    // its calls would wait on the dead connection for ever.
    bool abandoned = false;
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
    int surfaceWidth = 0;  // with the surface, what the placement was made for
    int surfaceHeight = 0;
    PixelRect rect;
    PixelTarget target;  // the window's surface itself, or the stand-in below
    bool direct = false;
  };

  void showIcon();
  void handle(const SDL_Event& event, InputSink& sink);
  void handleKeyDown(const SDL_KeyboardEvent& key, InputSink& sink);
  bool connected() const { return window_ && !(x_ && x_->lost()); }
  bool inputMayHaveCome() const;
  void takeInEvents();
  void applyFullScreenWish();
  // The placement in the window's surface of the moment: made again when
  // SDL gives another surface or `again` says the window changed.
  std::optional<Placement> place(bool again);
  void drawAll();
  void drawChanged(const ScreenImage& before, BlinkPhase phaseBefore);
  void close();

  GlyphFont font_;
  // Declared in the order they are made, so they are undone in reverse.
  std::optional<VideoSubsystem> video_;
  std::unique_ptr<SDL_Window, WindowCloser> window_;
  std::unique_ptr<XConnection> x_;  // under SDL's x11 driver only
  // Only for a window smaller than the picture or a surface of other than 32
  // bits a pixel: the picture one to one, then scaled or converted by SDL.
  std::unique_ptr<SDL_Surface, SurfaceFreer> standIn_;
  std::optional<Placement> placement_;

  SystemClock clock_;
  ScreenImage shown_;
  BlinkPhase shownPhase_;
  bool fullScreen_ = false;
  // Alt+Enter only says which mode is wanted; the switch, which takes SDL
  // a tenth of a second, is made once for all the presses taken in together.
  bool fullScreenWanted_ = false;
  // The window's size, mode or picture changed: placed and drawn once after
  // all the events taken in together.
  bool placementDue_ = false;
  // SDL takes in the X connection's events when the last wait ended for
  // them or for a signal; otherwise only when the socket says input came.
  bool pumpDue_ = true;
  std::optional<KeyDown> lastKeyDown_;
  long framesDrawn_ = 0;
};

}  // namespace tallywick
