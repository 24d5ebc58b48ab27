// One connection of the tests to an X display: pictures of the root window,
// a desktop picture of our own, windows that the server paints, and the
// questions tests ask about other clients' windows. Start with XClient::Open.
#pragma once
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testkit/picture.h"
#include "testkit/rect.h"

namespace testkit {

// X errors raised inside its scope are counted instead of ending the process
// (Xlib's default), and the handler before it comes back at its end. Other
// clients' windows come and go while we look at them; Xwayland refuses
// pictures of its root.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* dpy);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  int errors();  // so far, after a round trip

 private:
  Display* dpy_;
  int (*previous_)(Display*, XErrorEvent*);
  int before_;
};

// A top-level client window: one a window manager may have put in a frame.
struct ClientWindow {
  Window id = 0;
  Rect place;  // in root coordinates
};

class XClient {
 public:
  // Connects to `display`, trying for up to `timeoutMs` (a server that has
  // just said it is ready may still be opening its socket); null with a
  // message in `error` when it cannot.
  static std::unique_ptr<XClient> Open(const std::string& display, std::string& error,
                                       int timeoutMs = 10000);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  Display* dpy() const { return dpy_; }
  Window root() const { return DefaultRootWindow(dpy_); }
  const std::string& name() const { return name_; }
  int Width() const;
  int Height() const;
  int Depth() const;
  // The value of a colour in the screen's default visual.
  unsigned long PixelOf(uint32_t rgb) const;

  // The root window's pixels as the screen shows them, or an empty picture
  // when the server refuses (Xwayland does).
  Picture ReadRoot();
  // The same, with the server grabbed: nothing moves or draws meanwhile, so
  // what `alsoUnderGrab` asks (windows' places) agrees with the picture.
  template <typename F>
  Picture ReadRootGrabbed(F alsoUnderGrab) {
    XGrabServer(dpy_);
    XSync(dpy_, False);
    alsoUnderGrab();
    Picture p = ReadRoot();
    XUngrabServer(dpy_);
    XSync(dpy_, False);
    return p;
  }

  // Makes `desktop` (the screen's size) the root window's background, which
  // the server repaints wherever a window uncovers it, and names it in
  // _XROOTPMAP_ID so compositing managers draw it too. The pixmap lives as
  // long as this connection.
  void ShowDesktop(const Picture& desktop);
  // An override-redirect window of ours, mapped on top, whose background the
  // server keeps: it repaints at once wherever it is uncovered.
  Window OpenWindow(const Rect& place, const Picture& content);
  // An ordinary window for a window manager to manage, all one colour (which
  // the server paints), named `name` (WM_NAME, for wmctrl -r) and of class
  // "testkit". It takes WM_DELETE_WINDOW, so a manager's close request asks
  // and never kills this connection.
  Window OpenManagedWindow(const std::string& name, const Rect& place, uint32_t rgb);

  // Mapped children of the root window, bottom to top.
  std::vector<Window> TopLevels();
  // Mapped client windows, at the top level or one level down in a window
  // manager's frame: those with a WM_CLASS.
  std::vector<ClientWindow> Clients();
  // A viewable window's place in root coordinates.
  std::optional<Rect> Geometry(Window w);
  // The first mapped window of this name (WM_NAME) at the top level or one
  // level down, and its place.
  std::optional<ClientWindow> FindNamed(const std::string& windowName);
  std::string ResourceName(Window w);  // WM_CLASS's first half
  // A 32-bit CARDINAL property's first value.
  std::optional<long> Cardinal(Window w, const char* property);
  // A STRING (or UTF8_STRING) property, unset when the window has none.
  std::optional<std::string> Text(Window w, const char* property);
  // Whether some client owns this selection (_NET_WM_CM_S0: a compositor).
  bool SelectionOwned(const char* selection);

 private:
  XClient() = default;
  Display* dpy_ = nullptr;
  std::string name_;
  std::vector<Pixmap> kept_;  // backgrounds named to other clients
};

// The desktop picture the tests put under everything: a colour ramp across
// and down with a checker of 32-pixel squares and a fine pattern, so every
// place looks different from its neighbours and a copy from the wrong place
// shows. It holds no colour near the pet's colour key (red is never below 40).
Picture DesktopPattern(int width, int height);
// A picture for a window that stands in for other programs: stripes of two
// colours far from the desktop's and from the key.
Picture StripesPattern(int width, int height);

}  // namespace testkit
