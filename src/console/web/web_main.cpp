// The drill on a web page. The page's script (web/page.js) loads this module
// and starts it; a new drill is a new module on the same page.
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/system_clock.hpp"
#include "console/web/page_bridge.hpp"
#include "console/web/web_clock.hpp"
#include "console/web/web_front_end.hpp"
#include "console/web/web_sound.hpp"
#include "drill/controller.hpp"

namespace {

using namespace tallywick;

// `?seed=N` in the address, as --seed N: the whole text must be a number.
std::optional<double> parseSeed(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// The line a fatal error wrote, where the print position was left.
std::string rowText(const ScreenImage& image, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    text += cp437ToUtf8(image.at(row, column).glyph);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

}  // namespace

int main() {
  DrillOptions options;
  char seed[64] = {};
  if (page::seedText(seed, sizeof seed)) {
    options.seed = parseSeed(seed);
    if (!options.seed) {
      page::ended(kExitCannotStart, (std::string("the seed in the address is not a number: ") + seed).c_str());
      return kExitCannotStart;
    }
  }

  WebFrontEnd frontEnd(builtInFont());
  SystemClock clock(browserTimeOfDay, browserSteadyNow);
  WebSound sound(clock);
  Console console(frontEnd, clock, sound);
  try {
    runDrill(console, options);
  } catch (const ProgramEnd& end) {
    const ScreenImage& last = frontEnd.shown();
    const std::string line = end.exitStatus == kExitNormal ? "" : rowText(last, console.printPosition().row);
    page::ended(end.exitStatus, line.c_str());
    return end.exitStatus;
  } catch (const std::exception& e) {
    page::ended(EXIT_FAILURE, e.what());
    return EXIT_FAILURE;
  }
  return EXIT_FAILURE;  // the drill only ends by ProgramEnd
}
