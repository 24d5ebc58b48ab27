// The pet steps aside for a fullscreen window: while the active window
// (_NET_ACTIVE_WINDOW) is fullscreen on the pet's monitor, the pet window is
// held unmapped and the program, unaware, goes on placing and painting it.
// Start at WatchFullscreen, then FullscreenEvent and HideUnderFullscreen.
#include "x11host.h"  // first: host.h before Xlib, whose None is a macro

#include <X11/Xatom.h>

#include <algorithm>

namespace winapi {

namespace {

constexpr long kMaxStates = 64;  // _NET_WM_STATE atoms read; a window has a handful

long x11OverlapArea(const X11Rect& a, const X11Rect& b) {
  const long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// Everything is learnt from events: the root's PropertyNotify for the active
// window (Open selects it), the active window's own for its state, and the
// monitors (fs_.monitors) from MonitorsChanged (x11monitor.cpp), which
// ChooseMonitor has run before this. Nothing is asked per tick.
void X11Host::WatchFullscreen() {
  static const char* names[] = {"_NET_ACTIVE_WINDOW", "_NET_WM_STATE_FULLSCREEN"};
  Atom atoms[2];
  XInternAtoms(dpy_, const_cast<char**>(names), 2, False, atoms);
  fs_.activeAtom = atoms[0];
  fs_.fullscreenAtom = atoms[1];
  FollowActive();
}

// The root names a new active window: its state changes are listened to
// from now on, the last one's no more. One of our own windows (a dialog) is
// never fullscreen, and its events are ours already: it is not selected on.
void X11Host::FollowActive() {
  Window active = 0;
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, root_, fs_.activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == 32 && n == 1)
    active = Window(*reinterpret_cast<const long*>(data));
  if (data) XFree(data);
  if (windows_.count(active)) active = 0;
  if (active != fs_.active) {
    // A window that went away meanwhile answers BadWindow, which x11OnError ignores.
    if (fs_.active) XSelectInput(dpy_, fs_.active, NoEventMask);
    fs_.active = active;
    fs_.activeTop = 0;
    if (active) {
      XSelectInput(dpy_, active, PropertyChangeMask | StructureNotifyMask);
      fs_.activeTop = TopLevelOf(active);
    }
  }
  ReadActiveState();
}

// Whether the active window says it is fullscreen; measured if so.
void X11Host::ReadActiveState() {
  fs_.fullscreen = false;
  if (fs_.active) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, fs_.active, atoms_[NetState], 0, kMaxStates, False, XA_ATOM,
                           &type, &format, &n, &after, &data) == Success &&
        data && format == 32) {
      const long* states = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < n; i++) fs_.fullscreen |= Atom(states[i]) == fs_.fullscreenAtom;
    }
    if (data) XFree(data);
  }
  MeasureActive();
}

// Where the fullscreen window stands and whether it shows at all; then the
// pets hide or show by it.
void X11Host::MeasureActive() {
  fs_.covering = false;
  if (fs_.fullscreen) {
    XWindowAttributes a;
    int x, y;
    Window child;
    if (XGetWindowAttributes(dpy_, fs_.active, &a) && a.map_state == IsViewable &&
        XTranslateCoordinates(dpy_, fs_.active, root_, 0, 0, &x, &y, &child)) {
      fs_.covering = true;
      fs_.place = {x, y, a.width, a.height};
    }
  }
  for (auto& [xid, win] : windows_) HideUnderFullscreen(win, false);
  Flush();
}

// One event, seen before its handler: the ones that tell of the active
// window, its state, its place, and a pet being carried.
void X11Host::FullscreenEvent(const XEvent& e) {
  switch (e.type) {
    case PropertyNotify:
      if (e.xproperty.window == root_ && e.xproperty.atom == fs_.activeAtom)
        FollowActive();
      else if (fs_.active && e.xproperty.window == fs_.active && e.xproperty.atom == atoms_[NetState])
        ReadActiveState();
      return;
    case DestroyNotify:
      if (fs_.active && e.xdestroywindow.window == fs_.active) {
        fs_.active = fs_.activeTop = 0;
        fs_.fullscreen = false;
        MeasureActive();
      }
      return;
    case MapNotify:
    case UnmapNotify:
      if (fs_.fullscreen && e.xany.window == fs_.active) MeasureActive();
      return;
    case ConfigureNotify:
      if (fs_.fullscreen && (e.xconfigure.window == fs_.active || e.xconfigure.window == fs_.activeTop))
        MeasureActive();
      return;
    // A pet carried by the mouse stays in sight (hiding it would end the
    // pointer's grab and lose the release): it hides once let go.
    case ButtonPress:
      if (auto it = windows_.find(e.xbutton.window);
          it != windows_.end() && it->second.role == WindowRole::Popup)
        fs_.carried = true;
      return;
    case ButtonRelease:
      if (fs_.carried) {
        fs_.carried = false;
        for (auto& [xid, win] : windows_) HideUnderFullscreen(win, false);
      }
      return;
    default:
      return;
  }
}

// Whether a fullscreen window covers the monitor that holds the pet's centre
// (else the one the pet overlaps most, else the whole root).
bool X11Host::UnderFullscreen(const X11Window& win) const {
  if (!fs_.covering || win.role != WindowRole::Popup || fs_.carried) return false;
  const X11Rect pet = {win.x, win.y, win.w, win.h};
  const int cx = win.x + win.w / 2, cy = win.y + win.h / 2;
  const X11Rect* monitor = nullptr;
  long most = 0;
  for (const X11Rect& m : fs_.monitors) {
    if (cx >= m.x && cx < m.x + m.w && cy >= m.y && cy < m.y + m.h) {
      monitor = &m;
      break;
    }
    if (long area = x11OverlapArea(pet, m); area > most) {
      most = area;
      monitor = &m;
    }
  }
  return !monitor || x11OverlapArea(fs_.place, *monitor) > 0;
}

// Hides or shows a pet window the program shows, by the fullscreen window.
// Shown again, it stands where the program last put it with the picture last
// painted into it: at once, or (`paintFollows`, a placement) by the paint
// that follows, so the picture of its old place never shows at the new one.
// Until then it shows what lies beneath, as a window never painted does.
// A copying pet comes back only at its next placement: its last picture
// holds a copy of the fullscreen window, and once shown, every screen read
// would carry that copy on to the next picture. Unmapped, the read made for
// the next picture finds what lies beneath.
void X11Host::HideUnderFullscreen(X11Window& win, bool paintFollows) {
  const bool hide = win.visible && UnderFullscreen(win);
  if (hide == win.hidden) return;
  if (!hide && !paintFollows && !win.seeThrough && win.painted) return;
  win.hidden = hide;
  if (hide) {
    XUnmapWindow(dpy_, win.xid);
    return;
  }
  if (!win.painted && win.seeThrough)
    SeeThroughBacking(win, win.w, win.h);
  else if (!win.painted && format_.Drawn())
    CaptureUnder(win);
  if (win.seeThrough && !paintFollows) SendHoles(win);  // the outline first, then the window
  XMapWindow(dpy_, win.xid);
  if (paintFollows) {
    win.showPending = true;
    return;
  }
  Restack(win, win.stacking);
  ShowBacking(win, 0, 0, win.w, win.h);
}

// The screen is not painted where a pet hides: what the program puts back
// there (at its end, what it saved from under its pet) is for a pet that is
// not on the screen, and would land on the fullscreen window, or after it on
// whatever it uncovered.
bool X11Host::OverHiddenPet(int x, int y, int w, int h) const {
  return std::any_of(windows_.begin(), windows_.end(), [&](const auto& kv) {
    const X11Window& win = kv.second;
    return win.hidden && x11OverlapArea({x, y, w, h}, {win.x, win.y, win.w, win.h}) > 0;
  });
}

}  // namespace winapi
