// What the environment says of a display, read without loading SDL: the
// program's choice of front end, the terminal's advice and the window's
// choice of video driver all read it here.
#pragma once

#include <cstdlib>

namespace tallywick {

inline bool environmentNames(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// An X11 or a Wayland display is named.
inline bool displayNamed() {
  return environmentNames("DISPLAY") || environmentNames("WAYLAND_DISPLAY");
}

// A window can be asked for: a display is named, or SDL is told which video
// driver to use.
inline bool displayAvailable() {
  return displayNamed() || environmentNames("SDL_VIDEODRIVER");
}

}  // namespace tallywick
