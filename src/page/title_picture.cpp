// Draws the drill's title as the page's module draws it and writes it out as
// a script, title.js, run by node when the page is built. The page shows the
// picture from its first frame, while its module is still on the way; the
// module then draws the same pixels over it. Nothing on the title changes
// with the time, the seed or the child, so one picture serves every visit.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/player/clocked_sound.hpp"
#include "console/web/canvas_picture.hpp"
#include "console/web/web_front_end.hpp"
#include "drill/title_setup.hpp"

namespace {

using namespace tallywick;

// Keeps what the title shows, and gives the key that ends its wait once it
// is shown.
struct TitleCatcher final : FrontEnd {
  std::optional<ScreenImage> shown;
  void present(const ScreenImage& image) override { shown = image; }
  void pollInput(InputSink& sink) override {
    if (shown) sink.deliver(InputEvent{InputKind::Key, " "});
  }
  void waitForInput(Nanos /*timeout*/) override {}
  void finish(const ScreenImage& /*image*/) override {}
};

struct StillTime final : TimeSource {
  std::int64_t ticksSinceMidnight() override { return 0; }
  Nanos untilNextTick() override { return std::chrono::seconds(1); }
  Nanos steadyNow() override { return Nanos{0}; }
};

std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0u) |
                                (i + 2 < bytes.size() ? static_cast<std::uint32_t>(bytes[i + 2]) : 0u);
    text += kDigits[group >> 18 & 63];
    text += kDigits[group >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

}  // namespace

// The picture has two colours, the title's text and its background: one bit
// a pixel, row by row, the leftmost pixel in a byte's highest bit, bit 1 for
// the second colour. A title of more colours stops the build, as the page
// could not show it.
int main() {
  TitleCatcher catcher;
  StillTime time;
  ClockedSound sound(time);
  Console console(catcher, time, sound);
  showTitleScreen(console);
  CanvasPicture picture;
  updatePicture(picture, *catcher.shown, BlinkPhase{}, builtInFont());

  const std::vector<std::uint32_t>& pixels = picture.pixels.pixels;
  std::vector<std::uint32_t> colours{pixels.front()};
  std::vector<std::uint8_t> bits((pixels.size() + 7) / 8);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] == colours.front()) continue;
    if (colours.size() == 1) colours.push_back(pixels[i]);
    if (pixels[i] != colours.back()) {
      std::fputs("title_picture: the title has more than two colours\n", stderr);
      return 1;
    }
    bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | 0x80 >> (i % 8));
  }
  if (colours.size() == 1) colours.push_back(colours.front());
  std::printf(
      "// Made by the build (src/page/title_picture.cpp): the drill's title as its module draws it.\n"
      "self.tallywickTitle = { width: %d, height: %d, colours: [%u, %u],\n  bits: '%s' };\n",
      kPictureWidth, kPictureHeight, static_cast<unsigned>(colours[0]), static_cast<unsigned>(colours[1]),
      base64(bits).c_str());
  return 0;
}
