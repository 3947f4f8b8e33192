#include "console/web/web_front_end.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/web/page_bridge.hpp"
#include "console/web/page_keys.hpp"
#include "console/web/web_clock.hpp"

namespace tallywick {

namespace {

// Longer than this is no deadline at all: only input ends the wait. (A
// browser's timer takes at most 2^31 - 1 ms, and a sum with the clock would
// overflow long before the largest span.)
constexpr Nanos kLongestTimedWait = std::chrono::hours(24);

// Whole milliseconds, rounded up: a browser's timer may fire up to a
// millisecond early, and a wait cut short would only be waited again.
double milliseconds(Nanos span) {
  return std::ceil(static_cast<double>(span.count()) / 1e6);
}

}  // namespace

WebFrontEnd::WebFrontEnd(GlyphFont font) : font_(std::move(font)), picture_(std::make_unique<CanvasPicture>()) {
  page::attachPicture(reinterpret_cast<const std::uint8_t*>(picture_->pixels.pixels.data()));
}

void WebFrontEnd::draw(const ScreenImage& image, BlinkPhase phase) {
  for (const CellRun& run : updatePicture(*picture_, image, phase, font_)) {
    page::drawRect((run.firstColumn - 1) * kGlyphWidth, (run.row - 1) * kGlyphHeight,
                   (run.lastColumn - run.firstColumn + 1) * kGlyphWidth, kGlyphHeight);
  }
}

void WebFrontEnd::present(const ScreenImage& image) {
  draw(image, blinkPhaseAt(browserSteadyNow()));
}

void WebFrontEnd::pollInput(InputSink& sink) {
  for (int packed = page::nextInput(); packed >= 0; packed = page::nextInput())
    sink.deliver(unpackInput(packed));
}

// The wait is cut where the picture blinks, so the cursor and blinking text
// keep the PC's rhythm; a hidden page is not drawn, and sleeps through.
void WebFrontEnd::waitForInput(Nanos timeout) {
  const bool timed = timeout < kLongestTimedWait;
  const Nanos deadline = timed ? browserSteadyNow() + timeout : Nanos::max();
  for (Nanos now = browserSteadyNow(); now < deadline; now = browserSteadyNow()) {
    const bool visible = page::visible();
    const Nanos untilBlink = visible ? untilBlinkChange(picture_->shown, now) : Nanos::max();
    const Nanos wait = std::min(timed ? deadline - now : Nanos::max(), untilBlink);
    if (page::waitForInput(wait < kLongestTimedWait ? milliseconds(wait) : page::kNoTimeLimit)) return;
    if (visible) draw(picture_->shown, blinkPhaseAt(browserSteadyNow()));
  }
}

void WebFrontEnd::setTitle(std::string_view title) {
  page::setTitle(std::string(title).c_str());
}

// The last screen stays, still: no cursor, as there was none before the
// drill began, and blinking cells shown.
void WebFrontEnd::finish(const ScreenImage& image) {
  ScreenImage last = image;
  last.cursorVisible = false;
  draw(last, BlinkPhase{});
  page::finish();
}

}  // namespace tallywick
