// The X11 host's connection: opening the display, the X error handlers, time,
// the trace, and the event loop (a table from X event type to handler).
// Start at X11Host::Open, then WaitEvent and the handler table below it.
#include "x11host.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xmd.h>
#include <X11/extensions/shmproto.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace winapi {

namespace {

std::vector<X11Host*> x11Hosts;  // every open host, for the process-wide error handlers

X11Host* x11HostOf(Display* d) {
  for (X11Host* h : x11Hosts)
    if (h->dpy() == d) return h;
  return nullptr;
}

// The one X error handler. Ignored, because they are expected:
//  - BadWindow, BadDrawable: another client's window vanished while WindowAt,
//    ClassMarkOf or the stacking code looked at it;
//  - BadMatch: focus given to a dialog the window manager has not mapped yet,
//    stacking against a window that is not a sibling, a read of an area that
//    is not on the screen any more;
//  - any error of MIT-SHM's attach request: the server cannot reach our
//    segment (another machine, another IPC namespace); we then go without it.
// Anything else is told once per error code on stderr and the pet goes on.
int x11OnError(Display* d, XErrorEvent* e) {
  X11Host* h = x11HostOf(d);
  if (h && e->request_code == h->shmOpcode() && e->minor_code == X_ShmAttach) {
    h->ShmAttachFailed();
    return 0;
  }
  if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch)
    return 0;
  static std::set<int> told;
  if (told.insert(e->error_code).second) {
    char text[128];
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "kibbo: X error %s (request %d.%d)\n", text, e->request_code,
                 e->minor_code);
  }
  return 0;
}

// The server went away: the pet's windows went with it. Every later host call
// becomes a no-op, so the exit handlers do not touch X again, and the program
// ends cleanly.
int x11OnIOError(Display* d) {
  for (X11Host* h : x11Hosts)
    if (h->dpy() == d) h->MarkDead();
  std::exit(0);
}

void x11JsonString(FILE* f, std::string_view s) {
  std::fputc('"', f);
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      std::fprintf(f, "\\%c", c);
    else if (c < 0x20)
      std::fprintf(f, "\\u%04x", c);
    else
      std::fputc(c, f);
  }
  std::fputc('"', f);
}

}  // namespace

std::unique_ptr<Host> x11OpenHost(const char* displayName) { return X11Host::Open(displayName); }

std::unique_ptr<X11Host> X11Host::Open(const char* displayName) {
  Display* d = XOpenDisplay(displayName);
  if (!d) return nullptr;
  std::unique_ptr<X11Host> h(new X11Host);
  h->dpy_ = d;
  x11Hosts.push_back(h.get());
  XSetErrorHandler(x11OnError);
  XSetIOErrorHandler(x11OnIOError);

  h->screen_ = DefaultScreen(d);
  h->root_ = RootWindow(d, h->screen_);
  static const char* names[AtomCount] = {
      "_KIBBO_CLASS_WORD", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
      "_NET_WM_WINDOW_TYPE_DIALOG", "_MOTIF_WM_HINTS", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
      "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_COMPTON_SHADOW", "_KIBBO_PRESENTATION"};
  XInternAtoms(d, const_cast<char**>(names), AtomCount, False, h->atoms_);

  // The root tells of a change of screen size and of its children's changes,
  // so neither is asked of the server at every use (x11stack.cpp), and of its
  // properties: the active window (x11fullscreen.cpp).
  XSelectInput(d, h->root_, StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
  h->LoadTopLevels();
  h->gc_ = XCreateGC(d, h->root_, 0, nullptr);
  XGCValues v;
  v.subwindow_mode = IncludeInferiors;
  h->rootGc_ = XCreateGC(d, h->root_, GCSubwindowMode, &v);
  h->ProbeFormat();
  h->ChoosePresentation();
  h->ChooseMonitor();
  h->ChooseScale();
  h->WatchFullscreen();

  int major, event, error;
  // KIBBO_X11_NOSHM turns shared memory off: for servers where it misbehaves,
  // and for the tests of the plain path.
  if (XShmQueryExtension(d) && XQueryExtension(d, "MIT-SHM", &major, &event, &error) &&
      !std::getenv("KIBBO_X11_NOSHM")) {
    h->shmUsable_ = true;
    h->shmOpcode_ = major;
  }
  h->SetClocks(std::getenv("KIBBO_X11_TICKCOUNT"), std::getenv("KIBBO_X11_UTC"));
  h->startTick_ = h->TickCount();
  if (const char* path = std::getenv("KIBBO_TRACE"); path && *path) {
    h->trace_ = std::fopen(path, "w");
    if (h->trace_) {
      HostTime u = h->SystemTime();
      char utc[96];  // room for any int fields, so the format cannot truncate
      std::snprintf(utc, sizeof utc, "%04d-%02d-%02dT%02d:%02d:%02dZ", u.year, u.month, u.day,
                    u.hour, u.minute, u.second);
      h->WriteTrace(0, "start", {{"tickCount", (long long)h->startTick_}, {"utc", utc},
                                 {"width", h->ScreenWidth()}, {"height", h->ScreenHeight()},
                                 {"bitsPerPixel", h->BitsPerPixel()}});
    }
  }
  h->sound_ = std::make_unique<X11Sound>();
  return h;
}

X11Host::~X11Host() {
  sound_.reset();
  if (trace_) std::fclose(trace_);
  if (!dead_) {
    for (auto& [xid, win] : windows_) {
      if (win.backing) XDestroyImage(win.backing);
      if (win.cursor) XFreeCursor(dpy_, win.cursor);
      XDestroyWindow(dpy_, xid);
    }
    ReleaseShm();
    if (shmReadImage_) XFree(shmReadImage_);
    if (recent_.img) XDestroyImage(recent_.img);
    XFreeGC(dpy_, gc_);
    XFreeGC(dpy_, rootGc_);
    if (look_.argbGc) XFreeGC(dpy_, look_.argbGc);
    if (look_.argbColormap) XFreeColormap(dpy_, look_.argbColormap);
    XCloseDisplay(dpy_);
  }
  x11Hosts.erase(std::find(x11Hosts.begin(), x11Hosts.end(), this));
}

// --- Time -------------------------------------------------------------------

uint32_t X11Host::TickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000) + tickOffset_;
}

uint32_t X11Host::ProcessId() { return uint32_t(getpid()); }

HostTime X11Host::SystemTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  ts.tv_sec += utcOffset_;
  tm t;
  gmtime_r(&ts.tv_sec, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_wday, t.tm_mday,
          t.tm_hour,        t.tm_min,     t.tm_sec,  int(ts.tv_nsec / 1000000)};
}

// KIBBO_X11_TICKCOUNT and KIBBO_X11_UTC (YYYY-MM-DDTHH:MM:SSZ) set what the
// clocks read now; both then run on. The pet draws its start place from the
// tick count and all it does later from the time of day, so a run with both
// set behaves the same every time (benchmarks, comparisons).
void X11Host::SetClocks(const char* tickCount, const char* utc) {
  if (tickCount && *tickCount) {
    char* end;
    unsigned long v = std::strtoul(tickCount, &end, 10);
    if (!*end) tickOffset_ = uint32_t(v) - TickCount();
  }
  tm t{};
  if (utc && std::sscanf(utc, "%d-%d-%dT%d:%d:%dZ", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                         &t.tm_min, &t.tm_sec) == 6) {
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    utcOffset_ = timegm(&t) - now.tv_sec;
  }
}

// --- Trace --------------------------------------------------------------------

// The same JSON lines as the simulated desktop writes, with real milliseconds.
void X11Host::Trace(const char* event, std::initializer_list<TraceField> fields) {
  if (trace_) WriteTrace(TickCount() - startTick_, event, fields);
}

void X11Host::WriteTrace(uint32_t t, const char* event, std::initializer_list<TraceField> fields) {
  std::fprintf(trace_, "{\"t\":%u,\"ev\":", t);
  x11JsonString(trace_, event);
  for (const TraceField& f : fields) {
    std::fputc(',', trace_);
    x11JsonString(trace_, f.name);
    std::fputc(':', trace_);
    if (f.isText)
      x11JsonString(trace_, f.text);
    else
      std::fprintf(trace_, "%lld", f.number);
  }
  std::fputs("}\n", trace_);
  std::fflush(trace_);
}

// --- Events -------------------------------------------------------------------

const std::array<X11Host::Handler, LASTEvent> X11Host::kHandlers = [] {
  std::array<Handler, LASTEvent> h{};
  h[ButtonPress] = &X11Host::OnButton;
  h[ButtonRelease] = &X11Host::OnButton;
  h[KeyPress] = &X11Host::OnKey;
  h[Expose] = &X11Host::OnExpose;
  h[MapNotify] = &X11Host::OnMap;
  h[ReparentNotify] = &X11Host::OnReparent;
  h[DestroyNotify] = &X11Host::OnDestroy;
  h[ClientMessage] = &X11Host::OnClientMessage;
  h[MappingNotify] = &X11Host::OnMapping;
  return h;
}();

// Sleeps in poll on the connection until an event or the deadline: nothing
// wakes us at a fixed rate. The socket is only read when poll says something
// came, so a look with a deadline already passed costs one poll and no read.
bool X11Host::WaitEvent(bool hasDeadline, uint32_t deadline, InputEvent& event) {
  for (;;) {
    if (dead_) return false;
    if (!heldInput_.empty()) {
      event = heldInput_.front();
      heldInput_.pop_front();
      return true;
    }
    ReapChildren();
    while (XEventsQueued(dpy_, QueuedAlready) > 0) {  // read with the replies of our requests
      XEvent e;
      XNextEvent(dpy_, &e);
      event = InputEvent{};
      if (Dispatch(e, event)) return true;
    }
    ShowPendingBackings();
    Flush();  // what the program drew shows before we sleep
    if (XEventsQueued(dpy_, QueuedAlready) > 0) continue;  // the flush read some in
    int timeout = -1;
    if (hasDeadline) timeout = std::max<int32_t>(int32_t(deadline - TickCount()), 0);
    pollfd p = {ConnectionNumber(dpy_), POLLIN, 0};
    int ready = poll(&p, 1, timeout);
    if (ready > 0) {
      XEventsQueued(dpy_, QueuedAfterReading);  // takes in what arrived; a lost server exits here
      continue;
    }
    if (ready < 0 && errno != EINTR) return false;
    if (ready == 0 && hasDeadline && int32_t(deadline - TickCount()) <= 0) return false;
  }
}

// One event: the list of top-level windows and the fullscreen watch learn
// from it, then its handler runs; true when it became an InputEvent for the layer.
bool X11Host::Dispatch(XEvent& e, InputEvent& out) {
  TrackTopLevel(e);
  if (view_.randr && e.type == view_.randrEvent) MonitorsChanged();  // RRScreenChangeNotify
  FullscreenEvent(e);
  Handler h = e.type < LASTEvent ? kHandlers[e.type] : nullptr;
  return h && (this->*h)(e, out);
}

// Handles the events that Xlib has already read (with the replies of the
// tick's requests), without reading or waiting; input among them is kept for
// WaitEvent, in order.
void X11Host::TakeQueuedEvents() {
  for (int n = XEventsQueued(dpy_, QueuedAlready); n > 0; n--) {
    XEvent e;
    XNextEvent(dpy_, &e);
    InputEvent in{};
    if (Dispatch(e, in)) heldInput_.push_back(in);
  }
}

// Mouse buttons in screen coordinates. A press grabs the pointer in X, so the
// release comes back to our window wherever it happens; its root position is
// the true one and the layer decides which window it belongs to.
bool X11Host::OnButton(XEvent& e, InputEvent& out) {
  static const int buttons[] = {-1, 0, 2, 1};  // X buttons 1, 2, 3: left, middle, right
  if (e.xbutton.button < 1 || e.xbutton.button > 3) return false;  // wheel and the rest
  out.type = e.type == ButtonPress ? InputEvent::ButtonDown : InputEvent::ButtonUp;
  out.button = buttons[e.xbutton.button];
  out.x = e.xbutton.x_root;
  out.y = e.xbutton.y_root;
  SeeCursor(out.x, out.y);
  ToProgramPoint(out.x, out.y);
  return true;
}

// The keys the dialogs use, as Win32 virtual-key codes.
bool X11Host::OnKey(XEvent& e, InputEvent& out) {
  static const struct { KeySym sym; unsigned vk; } keys[] = {
      {XK_Escape, 0x1B}, {XK_Return, 0x0D}, {XK_KP_Enter, 0x0D}, {XK_space, 0x20},
      {XK_Tab, 0x09},    {XK_ISO_Left_Tab, 0x09}, {XK_Left, 0x25}, {XK_Up, 0x26},
      {XK_Right, 0x27},  {XK_Down, 0x28}};
  KeySym sym = XLookupKeysym(&e.xkey, 0);
  for (const auto& k : keys) {
    if (k.sym != sym) continue;
    out.type = InputEvent::Key;
    out.key = k.vk;
    out.shift = (e.xkey.state & ShiftMask) != 0 || sym == XK_ISO_Left_Tab;
    return true;
  }
  return false;
}

// An uncovered part of one of our windows shows its last picture again.
// An exposure that the server made before it drew the whole picture we sent
// last (our own move, resize or change of shape makes them) is mended already.
bool X11Host::OnExpose(XEvent& e, InputEvent&) {
  auto it = windows_.find(e.xexpose.window);
  if (it != windows_.end() && it->second.painted && e.xexpose.serial >= it->second.wholePut)
    ShowBacking(it->second, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
  return false;
}

// A dialog takes the keyboard focus once it is really on the screen (with a
// window manager that is after the manager maps it, not when we ask).
bool X11Host::OnMap(XEvent& e, InputEvent&) {
  if (e.xmap.event != e.xmap.window) return false;  // the root's copy
  auto it = windows_.find(e.xmap.window);
  if (it != windows_.end() && it->second.role == WindowRole::Dialog)
    XSetInputFocus(dpy_, e.xmap.window, RevertToParent, CurrentTime);
  return false;
}

bool X11Host::OnReparent(XEvent& e, InputEvent&) {
  if (e.xreparent.event != e.xreparent.window) return false;  // the root's copy
  auto it = windows_.find(e.xreparent.window);
  if (it != windows_.end()) it->second.frame = TopLevelOf(e.xreparent.window);
  return false;
}

// Someone else destroyed one of our windows: as when the system takes a
// program's windows away. A pet hears of it through the root, a dialog from
// its own window; whichever copy comes second finds the window gone.
bool X11Host::OnDestroy(XEvent& e, InputEvent& out) {
  auto it = windows_.find(e.xdestroywindow.window);
  if (it == windows_.end()) return false;
  if (it->second.backing) XDestroyImage(it->second.backing);
  windows_.erase(it);
  out.type = InputEvent::DestroyAll;
  return true;
}

// The window manager's close request on a dialog is its Escape key.
bool X11Host::OnClientMessage(XEvent& e, InputEvent& out) {
  const XClientMessageEvent& c = e.xclient;
  if (c.message_type != atoms_[WmProtocols] || Atom(c.data.l[0]) != atoms_[WmDelete] ||
      !windows_.count(c.window))
    return false;
  out.type = InputEvent::Key;
  out.key = 0x1B;
  return true;
}

bool X11Host::OnMapping(XEvent& e, InputEvent&) {
  XRefreshKeyboardMapping(&e.xmapping);
  return false;
}

// The pointer as the program sees it; cursorX_ and cursorY_ keep the root's.
void X11Host::CursorPos(int& x, int& y) {
  x = cursorX_;
  y = cursorY_;
  if (!dead_) {
    Window r, c;
    int wx, wy;
    unsigned mask;
    if (!XQueryPointer(dpy_, root_, &r, &c, &x, &y, &wx, &wy, &mask)) x = y = 0;
    SeeCursor(x, y);
  }
  ToProgramPoint(x, y);
}

void X11Host::SeeCursor(int x, int y) {
  cursorX_ = x;
  cursorY_ = y;
  cursorSeenAt_ = TickCount();
  cursorSeen_ = true;
}

// A message's point is the pointer as seen within the last half second: asking
// the server for every timer message would add a round trip to every tick.
void X11Host::MessageCursorPos(int& x, int& y) {
  constexpr uint32_t kStaleMs = 500;
  if (!cursorSeen_ || TickCount() - cursorSeenAt_ > kStaleMs) {
    CursorPos(x, y);
    return;
  }
  x = cursorX_;
  y = cursorY_;
  ToProgramPoint(x, y);
}

void X11Host::Flush() {
  if (dead_ || NextRequest(dpy_) == flushedRequest_) return;
  XFlush(dpy_);
  flushedRequest_ = NextRequest(dpy_);
}

// Programs we started are reaped here; nothing else in the process is waited for.
void X11Host::ReapChildren() {
  std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace winapi
