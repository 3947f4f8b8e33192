#include "console/window/x_connection.hpp"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <bit>

#include "console/program_end.hpp"

namespace tallywick {

namespace {

// Xlib's handlers take no pointer of ours, so what they need is here: the
// window they watch and what they found. One window a process.
std::atomic<bool> connectionLost{false};
std::atomic<Window> watchedWindow{0};
std::atomic<bool> mayGoOnAfterLoss{false};

// Called by Xlib when the connection breaks. Where Xlib can be told to go on
// (its exit handler, libX11 1.7 and later) this only notes the loss, and the
// drill ends as it does when the window is closed. Without that, returning
// would let Xlib end the process with its status 1, so it ends here with the
// status of a closed window; a window has nothing else to give back.
int onConnectionLost(Display* /*display*/) {
  connectionLost.store(true);
  if (!mayGoOnAfterLoss.load()) _exit(kExitNormal);
  return 0;
}

// Returning from here is what tells Xlib to carry on without the display.
void onLossExit(Display* /*display*/, void* /*data*/) {}

// An error about our own window means another client destroyed it: there is
// nothing left to show the drill in. Other errors are about requests that
// have been answered anyway; none of them is worth ending a child's sheet.
int onProtocolError(Display* /*display*/, XErrorEvent* error) {
  if (error->resourceid == watchedWindow.load() &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    connectionLost.store(true);
  }
  return 0;
}

template <typename Function>
Function lookUp(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

struct XConnection::Library {
  void* handle = nullptr;
  decltype(&XSetIOErrorHandler) setIoErrorHandler = nullptr;
  decltype(&XSetIOErrorExitHandler) setIoErrorExitHandler = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XEventsQueued) eventsQueued = nullptr;
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XCreateImage) createImage = nullptr;
  decltype(&XPutImage) putImage = nullptr;
  decltype(&XFlush) flush = nullptr;
  // The window's visual, read once: the screen's default GC draws on it only
  // when its depth is the screen's own.
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XIOErrorHandler previousIoHandler = nullptr;
  XErrorHandler previousErrorHandler = nullptr;

  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
};

std::unique_ptr<XConnection> XConnection::of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto library = std::make_unique<Library>();
  // Only the library SDL already loaded: the window never brings in an X
  // library of its own.
  library->handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library->handle == nullptr) return nullptr;
  library->setIoErrorHandler = lookUp<decltype(&XSetIOErrorHandler)>(library->handle, "XSetIOErrorHandler");
  library->setIoErrorExitHandler = lookUp<decltype(&XSetIOErrorExitHandler)>(library->handle, "XSetIOErrorExitHandler");
  library->setErrorHandler = lookUp<decltype(&XSetErrorHandler)>(library->handle, "XSetErrorHandler");
  library->eventsQueued = lookUp<decltype(&XEventsQueued)>(library->handle, "XEventsQueued");
  library->getWindowAttributes = lookUp<decltype(&XGetWindowAttributes)>(library->handle, "XGetWindowAttributes");
  library->createImage = lookUp<decltype(&XCreateImage)>(library->handle, "XCreateImage");
  library->putImage = lookUp<decltype(&XPutImage)>(library->handle, "XPutImage");
  library->flush = lookUp<decltype(&XFlush)>(library->handle, "XFlush");
  if (library->setIoErrorHandler == nullptr || library->setErrorHandler == nullptr ||
      library->eventsQueued == nullptr || library->getWindowAttributes == nullptr) {
    return nullptr;
  }
  Display* display = info.info.x11.display;
  if (library->createImage != nullptr && library->putImage != nullptr && library->flush != nullptr) {
    XWindowAttributes attributes{};
    if (library->getWindowAttributes(display, info.info.x11.window, &attributes) != 0 &&
        attributes.depth == DefaultDepthOfScreen(attributes.screen)) {
      library->visual = attributes.visual;
      library->depth = attributes.depth;
      library->gc = DefaultGCOfScreen(attributes.screen);
    }
  }
  connectionLost.store(false);
  watchedWindow.store(info.info.x11.window);
  mayGoOnAfterLoss.store(library->setIoErrorExitHandler != nullptr);
  if (library->setIoErrorExitHandler != nullptr) library->setIoErrorExitHandler(display, onLossExit, nullptr);
  library->previousIoHandler = library->setIoErrorHandler(onConnectionLost);
  library->previousErrorHandler = library->setErrorHandler(onProtocolError);
  return std::unique_ptr<XConnection>(
      new XConnection(display, info.info.x11.window, ConnectionNumber(display), std::move(library)));
}

XConnection::XConnection(void* display, unsigned long window, int socket, std::unique_ptr<Library> library)
    : display_(display), window_(window), socket_(socket), library_(std::move(library)) {}

// The exit handler may stay: it is only reached when an IO handler returns,
// and Xlib's own does not.
XConnection::~XConnection() {
  library_->setErrorHandler(library_->previousErrorHandler);
  library_->setIoErrorHandler(library_->previousIoHandler);
  watchedWindow.store(0);
}

bool XConnection::lost() const {
  return connectionLost.load();
}

bool XConnection::eventsBuffered() const {
  return !lost() && library_->eventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

std::optional<XConnection::Size> XConnection::windowSize() const {
  if (lost()) return std::nullopt;
  XWindowAttributes attributes{};
  if (library_->getWindowAttributes(static_cast<Display*>(display_), window_, &attributes) == 0) return std::nullopt;
  return Size{attributes.width, attributes.height};
}

bool XConnection::sendPixels(const Pixels& from, std::span<const SDL_Rect> rects) const {
  const Library& x = *library_;
  if (lost() || x.gc == nullptr) return false;
  if (x.visual->red_mask != from.redMask || x.visual->green_mask != from.greenMask ||
      x.visual->blue_mask != from.blueMask) {
    return false;
  }
  Display* display = static_cast<Display*>(display_);
  // Only a description of the pixels where they are: nothing is copied
  // until XPutImage writes them into the request.
  XImage* image =
      x.createImage(display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, reinterpret_cast<char*>(from.pixels),
                    static_cast<unsigned>(from.width), static_cast<unsigned>(from.height), 32, from.pitch * 4);
  if (image == nullptr) return false;
  const bool fits = image->bits_per_pixel == 32;
  if (fits) {
    // The pixels are in this machine's byte order; Xlib swaps them for a
    // server of the other.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    for (const SDL_Rect& r : rects) {
      x.putImage(display, window_, x.gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h));
    }
    x.flush(display);
  }
  image->data = nullptr;  // the caller's, not Xlib's to free
  XDestroyImage(image);
  return fits;
}

}  // namespace tallywick
