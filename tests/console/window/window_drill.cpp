// The drill in the window, on the silent sound output, recording when each
// picture is drawn: the figures run it to count the pictures, which the
// program itself does not report.
//
//   window_drill [--seed N] [--frames FILE]
//
// With --frames, one line "<steady nanoseconds> <pictures drawn>" is written
// to FILE whenever a picture has been drawn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/picture/psf_font.hpp"
#include "console/player/clocked_sound.hpp"
#include "console/system_clock.hpp"
#include "console/window/sdl_window.hpp"
#include "drill/controller.hpp"

namespace {

using namespace tallywick;

class FrameLog final : public FrontEnd {
 public:
  FrameLog(SdlWindow& window, const char* path) : window_(window) {
    if (path != nullptr) out_.open(path, std::ios::trunc);
    note();
  }

  void present(const ScreenImage& image) override {
    window_.present(image);
    note();
  }
  void pollInput(InputSink& sink) override {
    window_.pollInput(sink);
    note();
  }
  void waitForInput(Nanos timeout) override {
    window_.waitForInput(timeout);
    note();
  }
  void setTitle(std::string_view title) override { window_.setTitle(title); }
  void finish(const ScreenImage& image) override {
    window_.finish(image);
    note();
  }

 private:
  void note() {
    if (!out_.is_open() || window_.framesDrawn() == logged_) return;
    logged_ = window_.framesDrawn();
    out_ << std::chrono::steady_clock::now().time_since_epoch().count() << ' ' << logged_ << std::endl;
  }

  SdlWindow& window_;
  std::ofstream out_;
  long logged_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  DrillOptions options;
  const char* framesPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      options.seed = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      framesPath = argv[++i];
    } else if (std::strcmp(argv[i], "--window") != 0) {
      std::cerr << "usage: window_drill [--window] [--seed N] [--frames FILE]\n";
      return kExitCannotStart;
    }
  }
  std::unique_ptr<SdlWindow> window;
  try {
    window = std::make_unique<SdlWindow>(loadPsfFont(kConsoleFontPath));
  } catch (const std::exception& e) {
    std::cerr << "window_drill: " << e.what() << '\n';
    return kExitCannotStart;
  }
  FrameLog frontEnd(*window, framesPath);
  SystemClock clock;
  ClockedSound sound(clock);
  Console console(frontEnd, clock, sound);
  try {
    runDrill(console, options);
  } catch (const ProgramEnd& end) {
    return end.exitStatus;
  }
}
