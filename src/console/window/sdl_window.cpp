#include "console/window/sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <string>

#include "console/window/picture_fit.hpp"

namespace tallywick {

namespace {

constexpr const char* kWindowTitle = "Tallywick";
// Room left on the desktop for the window's title bar and frame when the
// first size is chosen.
constexpr int kDecorationAllowance = 64;
// The picture itself is 4 bytes a pixel.
constexpr int kPictureRowBytes = kPictureWidth * 4;

Nanos steadyNow() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

[[noreturn]] void failWith(const std::string& what) {
  throw std::runtime_error("cannot open the window: " + what + ": " + SDL_GetError());
}

// SDL waits in whole milliseconds; rounding up keeps a short wait from
// turning into a busy poll.
int waitMilliseconds(Nanos wait) {
  if (wait <= Nanos{0}) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  return static_cast<int>(std::min<std::int64_t>(ms, INT_MAX));
}

// Everything the window shows of an image: the cells, and the cursor only
// where it is visible.
bool looksTheSame(const ScreenImage& a, const ScreenImage& b) {
  if (a.cells != b.cells || a.cursorVisible != b.cursorVisible) return false;
  return !a.cursorVisible || (a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn);
}

int firstWindowScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return startingScale(usable.w, usable.h - kDecorationAllowance, kPictureWidth, kPictureHeight);
}

KeyDown keyDownOf(const SDL_KeyboardEvent& key) {
  return KeyDown{key.keysym.sym, key.keysym.scancode, key.keysym.mod, key.repeat != 0};
}

}  // namespace

SdlWindow::VideoSubsystem::VideoSubsystem() {
  // The software renderer is all a 640 x 400 picture needs, and it spares the
  // drill the memory and start-up time of a GL driver. SDL_RENDER_DRIVER in
  // the environment still wins.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  // Without this SDL puts even the software renderer's window surface on a
  // GL texture, which loads the GL driver after all.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // A child's drill must not keep a desktop's compositor or screen saver off.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) failWith("no display answers");
}

SdlWindow::VideoSubsystem::~VideoSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlWindow::SdlWindow(GlyphFont font) : font_(std::move(font)) {
  video_.emplace();
  const int scale = firstWindowScale();
  window_.reset(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPictureWidth * scale,
                                 kPictureHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) failWith("SDL_CreateWindow");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) failWith("SDL_CreateRenderer");
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                   kPictureHeight));
  if (!texture_) failWith("SDL_CreateTexture");
  // Enlarged pixels stay square blocks, as on the PC's screen.
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  // Mouse movement would only wake the waits for nothing.
  for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StartTextInput();
  // Until the drill draws, the screen is as a PC's is after switching on.
  renderScreen(shown_, font_, BlinkPhase{}, picture_);
  std::fill(picture_.pixels.begin(), picture_.pixels.end(), kPcPalette[0]);
  SDL_UpdateTexture(texture_.get(), nullptr, picture_.pixels.data(), kPictureRowBytes);
  showPicture();
}

SdlWindow::~SdlWindow() {
  close();
}

void SdlWindow::present(const ScreenImage& image) {
  if (!window_ || (anythingShown_ && looksTheSame(image, shown_))) return;
  shown_ = image;
  anythingShown_ = true;
  redrawPicture();
}

void SdlWindow::pollInput(InputSink& sink) {
  if (!window_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    handle(event, sink);
}

void SdlWindow::waitForInput(Nanos timeout) {
  if (!window_) return;
  Nanos wait = timeout;
  if (anythingShown_ && anythingBlinks(shown_)) wait = std::min(wait, untilBlinkChange(shown_, steadyNow()));
  SDL_WaitEventTimeout(nullptr, waitMilliseconds(wait));
  if (anythingShown_ && visibleBlinkPhase(shown_, steadyNow()) != shownPhase_) redrawPicture();
}

void SdlWindow::finish(const ScreenImage& image) {
  present(image);
  close();
}

void SdlWindow::handle(const SDL_Event& event, InputSink& sink) {
  switch (event.type) {
    case SDL_KEYDOWN:
      handleKeyDown(event.key, sink);
      break;
    case SDL_TEXTINPUT:
      for (const char key : keysForText(event.text.text, lastKeyDown_))
        sink.deliver({InputKind::Key, {key}});
      break;
    case SDL_QUIT:
      sink.deliver({InputKind::Closed, {}});
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        sink.deliver({InputKind::Closed, {}});
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        showPicture();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's contents may be gone with the device.
      SDL_UpdateTexture(texture_.get(), nullptr, picture_.pixels.data(), kPictureRowBytes);
      showPicture();
      break;
    default:
      break;
  }
}

void SdlWindow::handleKeyDown(const SDL_KeyboardEvent& key, InputSink& sink) {
  const KeyDown press = keyDownOf(key);
  lastKeyDown_ = press;
  const KeyAction action = actionForKeyDown(press);
  if (action.kind == KeyAction::Kind::Input) sink.deliver(action.event);
  if (action.kind == KeyAction::Kind::ToggleFullScreen) toggleFullScreen();
}

void SdlWindow::toggleFullScreen() {
  fullScreen_ = !fullScreen_;
  SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullScreen_ ? SDL_DISABLE : SDL_ENABLE);
  showPicture();
}

void SdlWindow::redrawPicture() {
  shownPhase_ = visibleBlinkPhase(shown_, steadyNow());
  renderScreen(shown_, font_, shownPhase_, picture_);
  SDL_UpdateTexture(texture_.get(), nullptr, picture_.pixels.data(), kPictureRowBytes);
  showPicture();
}

void SdlWindow::showPicture() {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0) return;
  const PixelRect fit = fitPicture(width, height, kPictureWidth, kPictureHeight);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  SDL_RenderPresent(renderer_.get());
  ++framesDrawn_;
}

void SdlWindow::close() {
  if (!window_) return;
  SDL_StopTextInput();
  texture_.reset();
  renderer_.reset();
  window_.reset();
  video_.reset();
}

}  // namespace tallywick
