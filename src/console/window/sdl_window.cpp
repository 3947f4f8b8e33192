#include "console/window/sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <stdexcept>
#include <string>

#include "console/sdl/sdl_init_lock.hpp"

namespace tallywick {

namespace {

constexpr const char* kWindowTitle = "Tallywick";
// Room left on the desktop for the window's title bar and frame when the
// first size is chosen.
constexpr int kDecorationAllowance = 64;
constexpr int kBytesPerPixel = 4;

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

// The cells a change of image or blink phase alters: what differs, and the
// cursor's cell before and after.
std::array<bool, kScreenRows * kScreenColumns> changedCells(const ScreenImage& before, BlinkPhase phaseBefore,
                                                            const ScreenImage& after, BlinkPhase phaseAfter) {
  std::array<bool, kScreenRows * kScreenColumns> changed{};
  const bool textPhaseMoved = phaseBefore.textShown != phaseAfter.textShown;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    changed[i] = before.cells[i] != after.cells[i] || (textPhaseMoved && attributeBlinks(after.cells[i].attribute));
  }
  auto markCursor = [&changed](const ScreenImage& image, BlinkPhase phase) {
    if (!image.cursorVisible || !phase.cursorShown) return;
    if (image.cursorRow < 1 || image.cursorRow > kScreenRows || image.cursorColumn < 1 ||
        image.cursorColumn > kScreenColumns) {
      return;
    }
    changed[static_cast<std::size_t>((image.cursorRow - 1) * kScreenColumns + image.cursorColumn - 1)] = true;
  };
  markCursor(before, phaseBefore);
  markCursor(after, phaseAfter);
  return changed;
}

}  // namespace

// The sound starts SDL's audio on a thread of its own; SDL's subsystem
// counts are only safe under the program's one lock for them.
SdlWindow::VideoSubsystem::VideoSubsystem() {
  const std::lock_guard<std::mutex> lock(sdlInitLock());
  // The window's own surface is all a text screen needs. Without this SDL
  // puts that surface on a GL texture, and the GL driver alone costs some
  // 90 MB and a slower start.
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
  SDL_SetWindowMinimumSize(window_.get(), kPictureWidth, kPictureHeight);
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

SdlWindow::~SdlWindow() {
  close();
}

void SdlWindow::present(const ScreenImage& image) {
  if (!window_) return;
  const ScreenImage before = shown_;
  const BlinkPhase phaseBefore = shownPhase_;
  shown_ = image;
  drawChanged(before, phaseBefore);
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
  if (anythingBlinks(shown_)) wait = std::min(wait, untilBlinkChange(shown_, steadyNow()));
  SDL_WaitEventTimeout(nullptr, waitMilliseconds(wait));
  drawChanged(shown_, shownPhase_);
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
        drawAll();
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
  if (action.kind == KeyAction::Kind::ToggleFullScreen) toggleFullScreen();
}

void SdlWindow::toggleFullScreen() {
  fullScreen_ = !fullScreen_;
  SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullScreen_ ? SDL_DISABLE : SDL_ENABLE);
  drawAll();
}

std::optional<SdlWindow::Placement> SdlWindow::place() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return std::nullopt;
  Placement p;
  p.surface = surface;
  p.rect = fitPicture(surface->w, surface->h, kPictureWidth, kPictureHeight);
  p.direct = surface->format->BytesPerPixel == kBytesPerPixel && p.rect.width % kPictureWidth == 0 &&
             p.rect.width > 0 && !SDL_MUSTLOCK(surface);
  if (p.direct) {
    p.target = PixelTarget{static_cast<std::uint32_t*>(surface->pixels),
                           surface->pitch / kBytesPerPixel,
                           p.rect.x,
                           p.rect.y,
                           p.rect.width / kPictureWidth,
                           paletteIn(surface->format)};
    return p;
  }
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
  return p;
}

void SdlWindow::drawAll() {
  const std::optional<Placement> p = place();
  if (!p) return;
  shownPhase_ = visibleBlinkPhase(shown_, steadyNow());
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
  shownPhase_ = visibleBlinkPhase(shown_, steadyNow());
  const auto changed = changedCells(before, phaseBefore, shown_, shownPhase_);
  if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) return;
  const std::optional<Placement> p = place();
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
      if (!changed[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)]) continue;
      renderCell(shown_, row, column, font_, shownPhase_, p->target);
      if (first == 0) first = column;
      last = column;
    }
    if (first != 0) {
      rows.push_back(SDL_Rect{p->rect.x + (first - 1) * cellWidth, p->rect.y + (row - 1) * cellHeight,
                              (last - first + 1) * cellWidth, cellHeight});
    }
  }
  SDL_UpdateWindowSurfaceRects(window_.get(), rows.data(), static_cast<int>(rows.size()));
  ++framesDrawn_;
}

void SdlWindow::close() {
  if (!window_) return;
  SDL_StopTextInput();
  standIn_.reset();
  window_.reset();
  video_.reset();
}

}  // namespace tallywick
