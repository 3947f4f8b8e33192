// What the window's end-to-end test needs of X: a virtual X server of its
// own, the programs it runs there, and screenshots of its framebuffer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallywick::testing {

using std::chrono::milliseconds;

// Runs argv[0] (looked up in PATH) with `environment` added to ours; an entry
// without "=" takes that variable away.
pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
// The exit status, or nullopt when it has not ended within `limit`.
std::optional<int> waitForExit(pid_t pid, milliseconds limit);
// Ends a process this test started, if it still runs, and reaps it.
void stopProcess(pid_t pid);
// Runs a command to its end and returns its standard output; nullopt when it
// failed or ran over `limit`.
std::optional<std::string> runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                      milliseconds limit);
bool programInstalled(const std::string& name);

// An Xvfb server on a display number it picks itself, with its screen kept in
// a file as an XWD image.
class VirtualDisplay {
 public:
  // Throws std::runtime_error when the server does not come up.
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // e.g. ":5"
  std::string environment() const { return "DISPLAY=" + name_; }
  std::string framebufferPath() const { return directory_ + "/Xvfb_screen0"; }
  // Ends the server, as a desktop session that closes does.
  void stopServer();

 private:
  std::string directory_;
  std::string name_;
  pid_t server_ = -1;
};

// A display name no X server on this machine answers to.
std::string displayNobodyServes();

// Destroys a window (its id in decimal) as another client of the display.
bool destroyWindow(const std::string& display, const std::string& id);

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads an XWD image of 32 bits a pixel; nullopt when it is not one.
std::optional<Screenshot> readXwd(const std::string& path);

}  // namespace tallywick::testing
