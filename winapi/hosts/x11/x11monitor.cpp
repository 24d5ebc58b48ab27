// The program's monitor: on Windows a program's screen is the primary
// monitor, so here it is one RandR monitor of the root (the one named by
// KIBBO_MONITOR, else the primary, else the first), or the whole root when
// the server lists none. Start at ChooseMonitor; MonitorsChanged follows
// changes while the pet runs, and ScreenWidth/ScreenHeight report the result.
#include "x11host.h"  // first: host.h before Xlib, whose None is a macro

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace winapi {

namespace {

struct X11Monitor {
  std::string name;
  int x, y, w, h;
  bool primary;
};

// The server's monitors, clipped to the root; those outside it are left out.
std::vector<X11Monitor> x11Monitors(Display* dpy, Window root, int rootW, int rootH) {
  std::vector<X11Monitor> out;
  int n = 0;
  XRRMonitorInfo* m = XRRGetMonitors(dpy, root, True, &n);
  for (int i = 0; m && i < n; i++) {
    const int x0 = std::max(m[i].x, 0), y0 = std::max(m[i].y, 0);
    const int x1 = std::min(m[i].x + m[i].width, rootW), y1 = std::min(m[i].y + m[i].height, rootH);
    if (x1 <= x0 || y1 <= y0) continue;
    char* name = m[i].name ? XGetAtomName(dpy, m[i].name) : nullptr;
    out.push_back({name ? name : "", x0, y0, x1 - x0, y1 - y0, m[i].primary != 0});
    if (name) XFree(name);
  }
  if (m) XRRFreeMonitors(m);
  return out;
}

}  // namespace

// RandR 1.5 lists monitors; an older server, or one without RandR, gives the
// whole root as before. The root's ConfigureNotify (which TrackTopLevel
// reads) and RandR's screen change both lead to MonitorsChanged.
void X11Host::ChooseMonitor() {
  const char* wanted = std::getenv("KIBBO_MONITOR");
  view_.wanted = wanted ? wanted : "";
  // Xlib's own question first: libXrandr's keeps a record for a display
  // without the extension that closing the display never frees.
  int opcode = 0, error = 0, major = 0, minor = 0;
  view_.randr = XQueryExtension(dpy_, "RANDR", &opcode, &view_.randrEvent, &error) &&
                XRRQueryExtension(dpy_, &view_.randrEvent, &error) &&
                XRRQueryVersion(dpy_, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
  view_.randrEvent += RRScreenChangeNotify;
  if (view_.randr) XRRSelectInput(dpy_, root_, RRScreenChangeNotifyMask);
  MonitorsChanged();
  if (view_.wanted.empty() || view_.name == view_.wanted) return;
  std::string names;
  if (view_.randr)
    for (const X11Monitor& m : x11Monitors(dpy_, root_, lastWidth_, lastHeight_))
      names += (names.empty() ? "" : ", ") + m.name;
  std::fprintf(stderr, "kibbo: there is no monitor named \"%s\" (%s); using %s\n",
               view_.wanted.c_str(), names.empty() ? "the server lists none" : names.c_str(),
               view_.name.empty() ? "the whole screen" : view_.name.c_str());
}

// Asks the server again (only when it told of a change, never per tick). A
// monitor that went away gives way to the primary, quietly; it is taken
// again if it comes back. The fullscreen watch keeps every monitor of the
// list and judges the pets again by it.
void X11Host::MonitorsChanged() {
  if (dead_) return;
  QuerySize();
  view_.name.clear();
  view_.x = view_.y = 0;
  view_.w = std::max(lastWidth_, 1);
  view_.h = std::max(lastHeight_, 1);
  std::vector<X11Monitor> monitors;
  if (view_.randr) monitors = x11Monitors(dpy_, root_, lastWidth_, lastHeight_);
  fs_.monitors.clear();
  if (monitors.size() > 1)
    for (const X11Monitor& m : monitors) fs_.monitors.push_back({m.x, m.y, m.w, m.h});
  MeasureActive();  // which the fullscreen window covers (x11fullscreen.cpp)
  const X11Monitor* chosen = nullptr;
  for (const X11Monitor& m : monitors)
    if (!view_.wanted.empty() && m.name == view_.wanted) chosen = &m;
  for (const X11Monitor& m : monitors)
    if (!chosen && m.primary) chosen = &m;
  if (!chosen && !monitors.empty()) chosen = &monitors.front();
  if (!chosen) return;
  view_.name = chosen->name;
  view_.x = chosen->x;
  view_.y = chosen->y;
  view_.w = chosen->w;
  view_.h = chosen->h;
}

// The program's screen: the monitor at 1/scale, never less than a pixel.
int X11Host::ScreenWidth() {
  QuerySize();
  return std::max(view_.w / view_.scale, 1);
}

int X11Host::ScreenHeight() {
  QuerySize();
  return std::max(view_.h / view_.scale, 1);
}

}  // namespace winapi
