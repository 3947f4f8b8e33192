// What the window needs of its X connection that SDL does not give:
//
// - a loss of the connection (the X server ended, the window killed from
//   outside) becomes a closed window, as when the user closes it, instead of
//   Xlib's own handler ending the process with status 1 in the middle of a
//   call;
// - the connection's socket and Xlib's own event buffer, so that a wait can
//   block in one call on the socket and a look for input reads it only when
//   something has come;
// - sending changed parts of the picture without waiting for the server.
//   SDL's own update waits for the server's reply to each picture (XSync),
//   which is a second wake-up every second while a problem waits.
//
// libX11 is the one SDL's x11 driver has already loaded; its few functions
// are looked up there at run time, so the program links no X library itself.
#pragma once

#include <SDL_rect.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace tallywick {

class XConnection {
 public:
  // The connection of `window` when SDL's video driver is x11 and its libX11
  // can be reached; nullptr otherwise (Wayland), where SDL's own waits serve.
  static std::unique_ptr<XConnection> of(SDL_Window* window);
  // Puts back the handlers that were there before. Touches no display, so
  // it may come after SDL has closed the connection.
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // True once the connection is gone or the window destroyed from outside.
  // From then on no call may reach X again: Xlib's calls on a dead
  // connection can spin for ever.
  bool lost() const;
  // The connection's socket, to block on.
  int socket() const { return socket_; }
  // True when Xlib holds events it has read but SDL has not taken yet: the
  // socket alone would not say so.
  bool eventsBuffered() const;

  struct Size {
    int width = 0;
    int height = 0;
  };
  // The window's size as the X server has it. Without a window manager SDL
  // takes the full screen's size for the window's when asked for the full
  // screen, though the window never changed; the picture goes by this one.
  std::optional<Size> windowSize() const;

  // Where the pixels to send come from: 32-bit pixels of the window's own
  // format, `pitch` pixels a row.
  struct Pixels {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  };
  // Sends `rects` of `from` to the same places of the window and flushes,
  // without waiting for a reply. False, and nothing sent, where the window's
  // visual does not take these pixels as they are: SDL's update serves then.
  bool sendPixels(const Pixels& from, std::span<const SDL_Rect> rects) const;

 private:
  struct Library;
  XConnection(void* display, unsigned long window, int socket, std::unique_ptr<Library> library);

  void* display_;
  unsigned long window_;
  int socket_;
  std::unique_ptr<Library> library_;
};

}  // namespace tallywick
