#include "console/window/sdl_window.hpp"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/display_environment.hpp"
#include "console/program_title.hpp"
#include "console/sdl/sdl_init_lock.hpp"
#include "console/window/window_icon.hpp"

namespace tallywick {

namespace {

// Room left on the desktop for the window's title bar and frame when the
// first size is chosen.
constexpr int kDecorationAllowance = 64;
constexpr int kBytesPerPixel = 4;
// SDL's video drivers that show a window to a person. Its others (offscreen,
// dummy, evdev) would let the drill run where nobody sees it, and SDL falls
// back to its offscreen driver when no X server answers.
bool visibleDriver(const char* name) {
  if (name == nullptr) return false;
  const std::string_view driver(name);
  return driver == "x11" || driver == "wayland";
}

// The visible drivers for the displays the environment names, in SDL's own
// order; both where it names none, as SDL would try them.
std::string visibleDriverOrder() {
  const bool x11 = environmentNames("DISPLAY");
  const bool wayland = environmentNames("WAYLAND_DISPLAY");
  if (x11 == wayland) return "x11,wayland";
  return x11 ? "x11" : "wayland";
}

[[noreturn]] void failWith(const std::string& what) {
  throw std::runtime_error("cannot open the window: " + what + ": " + SDL_GetError());
}

// SDL and poll wait in whole milliseconds, -1 for no limit; rounding up
// keeps a short wait from turning into a busy poll.
int waitMilliseconds(Nanos wait) {
  if (wait == kNoDeadline) return -1;
  if (wait <= Nanos{0}) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  return static_cast<int>(std::min<std::int64_t>(ms, INT_MAX));
}

int firstWindowScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return startingScale(usable.w, usable.h - kDecorationAllowance, kPictureWidth, kPictureHeight);
}

std::array<std::uint32_t, 16> paletteIn(const SDL_PixelFormat* format) {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t rgb = kPcPalette[i];
    colours[i] =
        SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  }
  return colours;
}

// The window's size or mode has changed, or X has dropped its picture: the
// surface SDL gives is new and the picture is placed in it again.
bool changesPlacement(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The sound starts SDL's audio on a thread of its own; SDL's subsystem
// counts are only safe under the program's one lock for them.
SdlWindow::VideoSubsystem::VideoSubsystem() {
  const std::lock_guard<std::mutex> lock(sdlInitLock());
  // SDL would turn SIGINT and SIGTERM into a close of the window, status 0;
  // like every other ending signal they end the program as signals do
  // (130, 143), which is all a window needs: the display tidies up after it.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // The window's own surface is all a text screen needs. Without this SDL
  // puts that surface on a GL texture, and the GL driver alone costs some
  // 90 MB and a slower start.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // A child's drill must not keep a desktop's compositor or screen saver off.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_DEFAULT);
  // Tried in this order unless SDL_VIDEODRIVER names one; the check after
  // the start catches a driver named there that shows nothing.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, visibleDriverOrder().c_str(), SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) failWith("no display answers");
  if (const char* driver = SDL_GetCurrentVideoDriver(); !visibleDriver(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(std::string("cannot open the window: no display answers: SDL's video driver ") +
                             (driver != nullptr ? driver : "?") + " shows nothing");
  }
}

SdlWindow::VideoSubsystem::~VideoSubsystem() {
  if (abandoned) return;
  // A sound server that never answers keeps the sound's start of SDL, and
  // this lock, for ever; the window still closes.
  const std::unique_lock<std::mutex> lock = sdlInitLockWithin(std::chrono::milliseconds(200));
  if (lock.owns_lock()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlWindow::SdlWindow(GlyphFont font) : font_(std::move(font)) {
  video_.emplace();
  const int scale = firstWindowScale();
  window_.reset(SDL_CreateWindow(std::string(kProgramTitle).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kPictureWidth * scale, kPictureHeight * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) failWith("SDL_CreateWindow");
  SDL_SetWindowMinimumSize(window_.get(), kPictureWidth, kPictureHeight);
  x_ = XConnection::of(window_.get());
  showIcon();
  if (SDL_GetWindowSurface(window_.get()) == nullptr) failWith("SDL_GetWindowSurface");
  // Mouse movement would only wake the waits for nothing.
  for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StartTextInput();
  // Until the drill draws, the screen is black, as a PC's is after switching on.
  for (Cell& cell : shown_.cells)
    cell = Cell{' ', 0x00};
  drawAll();
}

// The desktop entry's picture, for the task bar and the window switcher. A
// window without it still works, so a failure here is no reason to stop.
void SdlWindow::showIcon() {
  std::vector<std::uint32_t> icon = drawWindowIcon(font_);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIconSize, kIconSize, 32,
                                                            kIconSize * kBytesPerPixel, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window_.get(), surface);
  SDL_FreeSurface(surface);
}

SdlWindow::~SdlWindow() {
  close();
}

void SdlWindow::present(const ScreenImage& image) {
  if (!connected()) return;
  const ScreenImage before = shown_;
  const BlinkPhase phaseBefore = shownPhase_;
  shown_ = image;
  drawChanged(before, phaseBefore);
}

// A lost X connection is a closed window: the drill ends as if the user had
// closed it, and nothing reaches X again.
void SdlWindow::pollInput(InputSink& sink) {
  if (!window_) return;
  if (connected() && inputMayHaveCome()) takeInEvents();
  SDL_Event event;
  while (connected() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    handle(event, sink);
  if (connected()) applyFullScreenWish();
  if (connected() && placementDue_) drawAll();
  if (!connected()) sink.deliver({InputKind::Closed, {}});
}

// One blocking call on the X connection's socket: SDL's own wait reads the
// socket again and again while it waits.
void SdlWindow::waitForInput(Nanos timeout) {
  if (!window_) return;
  Nanos wait = timeout;
  if (anythingBlinks(shown_)) wait = std::min(wait, untilBlinkChange(shown_, clock_.steadyNow()));
  if (!connected()) {
    // Nothing can come any more; only the end's wait for the tunes is kept.
    if (wait != kNoDeadline) poll(nullptr, 0, waitMilliseconds(wait));
    return;
  }
  if (!x_) {
    SDL_WaitEventTimeout(nullptr, waitMilliseconds(wait));
    pumpDue_ = true;
  } else {
    // What has come already must not wait behind the block.
    takeInEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 || x_->eventsBuffered()) return;
    pollfd socket{x_->socket(), POLLIN, 0};
    // Woken by the socket or by a signal: either way SDL has to look.
    if (poll(&socket, 1, waitMilliseconds(wait)) != 0) pumpDue_ = true;
  }
  if (connected()) drawChanged(shown_, shownPhase_);
}

void SdlWindow::setTitle(std::string_view title) {
  if (!connected()) return;
  const std::string text(title.empty() ? kProgramTitle : title);
  SDL_SetWindowTitle(window_.get(), text.c_str());
}

bool SdlWindow::inputMayHaveCome() const {
  if (pumpDue_ || !x_) return true;
  if (x_->eventsBuffered()) return true;
  pollfd socket{x_->socket(), POLLIN, 0};
  return poll(&socket, 1, 0) != 0;
}

void SdlWindow::takeInEvents() {
  SDL_PumpEvents();
  pumpDue_ = false;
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
      } else if (changesPlacement(event.window.event)) {
        placementDue_ = true;
      }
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
  if (action.kind == KeyAction::Kind::ToggleFullScreen) fullScreenWanted_ = !fullScreenWanted_;
}

void SdlWindow::applyFullScreenWish() {
  if (fullScreenWanted_ == fullScreen_) return;
  fullScreen_ = fullScreenWanted_;
  SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullScreen_ ? SDL_DISABLE : SDL_ENABLE);
  placementDue_ = true;
}

std::optional<SdlWindow::Placement> SdlWindow::place(bool again) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return std::nullopt;
  if (!again && placement_ && placement_->surface == surface && placement_->surfaceWidth == surface->w &&
      placement_->surfaceHeight == surface->h) {
    return placement_;
  }
  placement_.reset();
  Placement p;
  p.surface = surface;
  p.surfaceWidth = surface->w;
  p.surfaceHeight = surface->h;
  // The part of the surface that the window shows.
  int width = surface->w;
  int height = surface->h;
  if (x_) {
    if (const std::optional<XConnection::Size> shown = x_->windowSize()) {
      width = std::min(width, shown->width);
      height = std::min(height, shown->height);
    }
  }
  p.rect = fitPicture(width, height, kPictureWidth, kPictureHeight);
  p.direct = surface->format->BytesPerPixel == kBytesPerPixel && p.rect.width % kPictureWidth == 0 &&
             p.rect.width > 0 && !SDL_MUSTLOCK(surface);
  if (p.direct) {
    p.target = PixelTarget{static_cast<std::uint32_t*>(surface->pixels),
                           surface->pitch / kBytesPerPixel,
                           p.rect.x,
                           p.rect.y,
                           p.rect.width / kPictureWidth,
                           paletteIn(surface->format)};
  } else {
    if (!standIn_) {
      standIn_.reset(SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, SDL_PIXELFORMAT_XRGB8888));
      if (!standIn_) return std::nullopt;
    }
    p.target = PixelTarget{static_cast<std::uint32_t*>(standIn_->pixels),
                           standIn_->pitch / kBytesPerPixel,
                           0,
                           0,
                           1,
                           paletteIn(standIn_->format)};
  }
  placement_ = p;
  return p;
}

void SdlWindow::drawAll() {
  placementDue_ = false;
  const std::optional<Placement> p = place(true);
  if (!p) return;
  shownPhase_ = visibleBlinkPhase(shown_, clock_.steadyNow());
  SDL_FillRect(p->surface, nullptr, SDL_MapRGB(p->surface->format, 0, 0, 0));
  renderScreen(shown_, font_, shownPhase_, p->target);
  if (!p->direct) {
    SDL_Rect to{p->rect.x, p->rect.y, p->rect.width, p->rect.height};
    SDL_BlitScaled(standIn_.get(), nullptr, p->surface, &to);
  }
  SDL_UpdateWindowSurface(window_.get());
  ++framesDrawn_;
}

void SdlWindow::drawChanged(const ScreenImage& before, BlinkPhase phaseBefore) {
  shownPhase_ = visibleBlinkPhase(shown_, clock_.steadyNow());
  const CellChanges changed = cellsThatChange(before, phaseBefore, shown_, shownPhase_);
  if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) return;
  const std::optional<Placement> p = place(false);
  if (!p) return;
  if (!p->direct) {
    drawAll();
    return;
  }
  // One rectangle a row, from its first changed cell to its last.
  std::vector<SDL_Rect> rows;
  const int cellWidth = kGlyphWidth * p->target.scale;
  const int cellHeight = kGlyphHeight * p->target.scale;
  for (int row = 1; row <= kScreenRows; ++row) {
    int first = 0;
    int last = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed[ScreenImage::cellIndex(row, column)]) continue;
      renderCell(shown_, row, column, font_, shownPhase_, p->target);
      if (first == 0) first = column;
      last = column;
    }
    if (first != 0) {
      rows.push_back(SDL_Rect{p->rect.x + (first - 1) * cellWidth, p->rect.y + (row - 1) * cellHeight,
                              (last - first + 1) * cellWidth, cellHeight});
    }
  }
  const SDL_Surface* surface = p->surface;
  const XConnection::Pixels pixels{static_cast<std::uint32_t*>(surface->pixels),
                                   surface->pitch / kBytesPerPixel,
                                   surface->w,
                                   surface->h,
                                   surface->format->Rmask,
                                   surface->format->Gmask,
                                   surface->format->Bmask};
  if (!x_ || !x_->sendPixels(pixels, rows)) {
    SDL_UpdateWindowSurfaceRects(window_.get(), rows.data(), static_cast<int>(rows.size()));
  }
  ++framesDrawn_;
}

void SdlWindow::close() {
  if (!window_) return;
  standIn_.reset();
  placement_.reset();
  if (!connected()) {
    // The dead connection's window and display are left to the process's end.
    static_cast<void>(window_.release());
    video_->abandoned = true;
    video_.reset();
    return;
  }
  SDL_StopTextInput();
  window_.reset();
  // The handlers for a lost connection stay until SDL has closed it.
  video_.reset();
  x_.reset();
}

}  // namespace tallywick
