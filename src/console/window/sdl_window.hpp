// The window front end: SDL2 video shows the cells as pictures of the PC's
// text screen, and SDL's key and text events become PC key texts.
#pragma once

#include <SDL_events.h>
#include <SDL_render.h>
#include <SDL_video.h>

#include <memory>
#include <optional>

#include "console/ports.hpp"
#include "console/window/blink.hpp"
#include "console/window/key_mapping.hpp"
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

  // Pictures put on the screen so far, for the benchmarks.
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
  struct RendererCloser {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  struct TextureCloser {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };

  void handle(const SDL_Event& event, InputSink& sink);
  void handleKeyDown(const SDL_KeyboardEvent& key, InputSink& sink);
  void toggleFullScreen();
  void redrawPicture();
  void showPicture();
  void close();

  GlyphFont font_;
  // Declared in the order they are made, so they are undone in reverse.
  std::optional<VideoSubsystem> video_;
  std::unique_ptr<SDL_Window, WindowCloser> window_;
  std::unique_ptr<SDL_Renderer, RendererCloser> renderer_;
  std::unique_ptr<SDL_Texture, TextureCloser> texture_;

  Picture picture_;
  ScreenImage shown_;
  bool anythingShown_ = false;
  BlinkPhase shownPhase_;
  bool fullScreen_ = false;
  std::optional<KeyDown> lastKeyDown_;
  long framesDrawn_ = 0;
};

}  // namespace tallywick
