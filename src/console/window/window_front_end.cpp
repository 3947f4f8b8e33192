/*
 * Loads the PC font first, then hands it over to a new SDL window.
 */
#include "console/window/window_front_end.hpp"

#include <stdexcept>
#include <string>

#include "console/picture/psf_font.hpp"
#include "console/window/sdl_window.hpp"

namespace tallywick {

std::unique_ptr<FrontEnd> openSdlWindowFrontEnd() {
  GlyphFont font;
  try {
    font = loadPsfFont(kConsoleFontPath);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string("the window needs the PC font (") + e.what() +
                             "); Debian's console-data package provides " + kConsoleFontPath);
  }
  // Made outside the try, so the window's own errors are not reported as a font problem.
  return std::make_unique<SdlWindow>(std::move(font));
}

}  // namespace tallywick
