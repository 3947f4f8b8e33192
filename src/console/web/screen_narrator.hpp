// What the page says of the screen for a child who cannot see the canvas.
// The words depend on the drill's own screen, which the front end knows
// nothing of, so the page's program supplies them; the front end only sends
// them out with the frame that shows them.
#pragma once

#include <string>
#include <vector>

#include "console/ports.hpp"

namespace tallywick {

struct ScreenWords {
  std::vector<std::string> said;  // in the order the child meets them
  const char* phase = nullptr;    // the page's name of where the drill now stands; nothing when unchanged
};

class ScreenNarrator {
 public:
  virtual ~ScreenNarrator() = default;
  // `sheetDone`: the drill waits for its command key.
  virtual ScreenWords shown(const ScreenImage& image, bool sheetDone) = 0;
};

}  // namespace tallywick
