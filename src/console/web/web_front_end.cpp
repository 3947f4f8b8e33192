#include "console/web/web_front_end.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/program_title.hpp"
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

WebFrontEnd::WebFrontEnd(GlyphFont font, ScreenNarrator& narrator)
    : font_(std::move(font)), picture_(std::make_unique<CanvasPicture>()), narrator_(narrator) {
  page::attachPicture(reinterpret_cast<const std::uint8_t*>(picture_->pixels.pixels.data()), kPictureWidth,
                      kPictureHeight);
}

void WebFrontEnd::draw(const ScreenImage& image, BlinkPhase phase) {
  for (const CellRun& run : updatePicture(*picture_, image, phase, font_)) {
    page::drawRect((run.firstColumn - 1) * kGlyphWidth, (run.row - 1) * kGlyphHeight,
                   (run.lastColumn - run.firstColumn + 1) * kGlyphWidth, kGlyphHeight);
  }
}

// With less motion asked for, blinking text and the cursor stand still, shown.
BlinkPhase WebFrontEnd::phaseNow() const {
  return page::reducedMotion() ? BlinkPhase{} : blinkPhaseAt(browserSteadyNow());
}

void WebFrontEnd::present(const ScreenImage& image) {
  draw(image, phaseNow());
  tellThePage(image);
}

// The words go out with the frame that shows them, so the live region never
// runs ahead of the canvas or behind it.
void WebFrontEnd::tellThePage(const ScreenImage& image) {
  const ScreenWords words = narrator_.shown(image, sheetDone_);
  for (const std::string& text : words.said)
    page::say(text.c_str());
  if (words.phase != nullptr) page::showing(words.phase);
}

void WebFrontEnd::pollInput(InputSink& sink) {
  for (int packed = page::nextInput(); packed >= 0; packed = page::nextInput())
    sink.deliver(unpackInput(packed));
}

// The wait is cut where the picture blinks, so the cursor and blinking text
// keep the PC's rhythm. A hidden page wakes for nothing at all: nobody sees
// its clock or its blinking, and a tune that is due plays from the page's
// audio without the drill. Shown again, the wait ends at once, so the drill
// prints its clock before the page's first frame.
void WebFrontEnd::waitForInput(Nanos timeout) {
  // A title set since the last frame (the sheet's end) speaks even when the
  // screen did not change with it.
  tellThePage(picture_->shown);
  const bool timed = timeout < kLongestTimedWait;
  const Nanos deadline = timed ? browserSteadyNow() + timeout : Nanos::max();
  for (Nanos now = browserSteadyNow(); now < deadline; now = browserSteadyNow()) {
    const bool visible = page::visible();
    if (!visible) {
      page::waitForInput(page::kNoTimeLimit);
      return;
    }
    const Nanos untilBlink = page::reducedMotion() ? Nanos::max() : untilBlinkChange(picture_->shown, now);
    const Nanos wait = std::min(timed ? deadline - now : Nanos::max(), untilBlink);
    if (page::waitForInput(wait < kLongestTimedWait ? milliseconds(wait) : page::kNoTimeLimit)) return;
    if (!page::visible()) return;
    draw(picture_->shown, phaseNow());
  }
}

void WebFrontEnd::setTitle(std::string_view title) {
  sheetDone_ = !title.empty();
  const std::string hint(title);
  const std::string documentTitle =
      hint.empty() ? std::string(kProgramTitle) : std::string(kProgramTitle) + ": " + hint;
  page::setTitle(documentTitle.c_str(), hint.c_str());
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
