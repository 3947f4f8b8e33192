// What the window needs of its X connection that SDL does not give:
//
// - a loss of the connection (the X server ended, the window killed from
//   outside) becomes a closed window, as when the user closes it, instead of
//   Xlib's own handler ending the process with status 1 in the middle of a
//   call;
// - the connection's socket and Xlib's own event buffer, so that a wait can
//   block in one call on the socket and a look for input reads it only when
//   something has come.
//
// libX11 is the one SDL's x11 driver has already loaded; its few functions
// are looked up there at run time, so the program links no X library itself.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <optional>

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

 private:
  struct Library;
  XConnection(void* display, unsigned long window, int socket, std::unique_ptr<Library> library);

  void* display_;
  unsigned long window_;
  int socket_;
  std::unique_ptr<Library> library_;
};

}  // namespace tallywick
