// The drill's screen in words, for the page's live region and its reading
// aloud: what a child who cannot see the canvas needs to hear at each moment
// (the problem now asked, the judgement, the end of a sheet, the records, the
// prompt of "/"). Read off the cells the front end is given, so the drill
// itself knows nothing of it; pure, so a native test can walk a whole run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/ports.hpp"
#include "console/web/screen_narrator.hpp"
#include "state/drill_state.hpp"

namespace tallywick {

enum class ScreenKind { Blank, Title, Sheet };

struct BoxReading {
  enum class Mark { None, Right, Wrong };
  std::string first;  // the addends as printed, without their sign space
  std::string second;
  Mark mark = Mark::None;
  std::string sum;  // the sum a wrong answer shows

  friend bool operator==(const BoxReading&, const BoxReading&) = default;
};

struct ScreenReading {
  ScreenKind kind = ScreenKind::Blank;
  int current = 0;  // the problem in the blue frame, 0 for none
  std::array<BoxReading, kProblemsPerSheet> boxes{};
  std::string time;        // the header's clock, as shown
  std::string bottomRow;   // row 25, trimmed
  bool prompting = false;  // the line input of the largest sum is open
};

ScreenReading readScreen(const ScreenImage& image);

// Where the drill stands, as far as the page cares: whether leaving would
// lose a sheet, whether the title waits for its key.
enum class PagePhase { Starting, Title, Sheet, SheetDone };
const char* pagePhaseName(PagePhase phase);

struct Narration {
  ScreenReading last;
  bool sheetDone = false;
  PagePhase phase = PagePhase::Starting;
};

// What to say now that `image` is shown; `sheetDone` is whether the drill
// waits for its command key (the display's title then says what the keys
// do). Texts in the order the child would meet them; nothing twice.
std::vector<std::string> narrate(Narration& narration, const ScreenImage& image, bool sheetDone);

// The narration as the page's front end asks for it.
class SpokenScreen final : public ScreenNarrator {
 public:
  ScreenWords shown(const ScreenImage& image, bool sheetDone) override;

 private:
  Narration narration_;
};

}  // namespace tallywick
