// The X11 host's windows: creation, placement without carrying pixels,
// stacking, painting from a backing copy, the pet mark, WindowAt and cursors.
// Start at CreateRootWindow and PlaceRootWindow; the stacking rules are in Restack.
#include "x11host.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

namespace winapi {

namespace {

constexpr uint32_t kDesktopRecheckMs = 5000;  // how long a found desktop window is trusted
constexpr int kMaxSide = 32767;               // X's limit for a window's width and height

// A bit of a 32x32 Windows cursor mask (rows of 4 bytes, MSB first).
bool x11MaskBit(const uint8_t* mask, int x, int y) { return mask[y * 4 + x / 8] >> (7 - x % 8) & 1; }

}  // namespace

X11Window* X11Host::Find(HostWindowId id) {
  if (dead_) return nullptr;
  auto it = windows_.find(Window(id));
  return it == windows_.end() ? nullptr : &it->second;
}

// The pet is an override-redirect window; dialogs are managed windows without
// decorations that take the focus and ask to stay above others. Neither has a
// background: the server never paints them, so until we paint one it shows
// what lies beneath, as a window with a null brush does on Windows.
HostWindowId X11Host::CreateRootWindow(WindowRole role, int x, int y, int w, int h) {
  if (dead_) return 0;
  w = std::clamp(w, 1, kMaxSide);
  h = std::clamp(h, 1, kMaxSide);
  XSetWindowAttributes a{};
  a.background_pixmap = None;
  a.border_pixel = 0;
  a.override_redirect = role == WindowRole::Popup;
  a.bit_gravity = ForgetGravity;
  // The root tells of a pet's own moves, mapping and end already
  // (SubstructureNotify); asking the window too would wake us twice a move.
  // A dialog's own events tell of its window manager's frame.
  a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                 (role == WindowRole::Dialog ? StructureNotifyMask : 0);
  const unsigned long valueMask =
      CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWBitGravity | CWEventMask;
  bool argb = false;
  Window xid = SeeThroughPopup(role)
                   ? CreateSeeThroughWindow(x, y, w, h, a, valueMask, argb)
                   : XCreateWindow(dpy_, root_, x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
                                   InputOutput, CopyFromParent, valueMask, &a);
  if (!xid) return 0;

  XClassHint cls = {const_cast<char*>("kibbo"), const_cast<char*>("Kibbo")};
  XSetClassHint(dpy_, xid, &cls);
  if (role == WindowRole::Dialog) {
    long motif[5] = {2, 0, 0, 0, 0};  // flags: decorations; decorations: none
    XChangeProperty(dpy_, xid, atoms_[MotifHints], atoms_[MotifHints], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    long type = long(atoms_[WmTypeDialog]), above = long(atoms_[NetStateAbove]);
    XChangeProperty(dpy_, xid, atoms_[WmType], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    XChangeProperty(dpy_, xid, atoms_[NetState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&above), 1);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(dpy_, xid, &hints);
    XSetWMProtocols(dpy_, xid, &atoms_[WmDelete], 1);
  }
  X11Window& win = windows_[xid];
  if (!TopLevel(xid)) tops_.push_back({xid, x, y, w, h, 0, false});  // new windows go on top
  win.xid = xid;
  win.role = role;
  win.x = x;
  win.y = y;
  win.w = w;
  win.h = h;
  win.frame = xid;
  win.seeThrough = SeeThroughPopup(role);
  win.argb = argb;
  if (win.seeThrough) {
    SeeThroughBacking(win, w, h);
    win.holes->boundingCut = !argb || !look_.composited;  // as CreateSeeThroughWindow left it
    win.holes->inputCut = !win.holes->boundingCut;
    win.painted = false;
  } else {
    SetBacking(win, w, h);
  }
  if (role == WindowRole::Popup) MarkPresentation(win);
  if (role == WindowRole::Dialog) PlaceRootWindow(xid, x, y, w, h, Stacking::Keep);  // size hints
  return HostWindowId(xid);
}

// A move on X carries the window's pixels along; on Windows with
// SWP_NOCOPYBITS the screen under the new rectangle stays as it was. So the
// screen at the new place is read while the window still stands at the old
// one, and put into the window in the same batch of requests as the move:
// by the paint that mostly follows at once (one picture sent instead of two),
// else before anything reads the screen or the program waits.
void X11Host::PlaceRootWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking) {
  X11Window* win = Find(id);
  if (!win) return;
  ShowPendingBackings();
  w = std::clamp(w, 1, kMaxSide);
  h = std::clamp(h, 1, kMaxSide);
  bool changed = x != win->x || y != win->y || w != win->w || h != win->h;
  bool carry = changed && Shown(*win) && win->role == WindowRole::Popup && format_.Drawn();
  if (stacking != Stacking::Keep) win->stacking = stacking;
  win->x = x;
  win->y = y;
  win->w = w;
  win->h = h;
  if (win->role == WindowRole::Dialog) {  // where we put it, at the size we draw it
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    size->width = size->min_width = size->max_width = w;
    size->height = size->min_height = size->max_height = h;
    XSetWMNormalHints(dpy_, win->xid, size);
    XFree(size);
  }
  if (win->seeThrough) {
    if (changed) SeeThroughMoved(*win, w, h);  // all holes: the screen beneath shows
  } else if (carry) {
    CaptureUnder(*win);
  } else {
    SetBacking(*win, w, h);
  }
  if (changed) XMoveResizeWindow(dpy_, win->xid, x, y, unsigned(w), unsigned(h));
  HideUnderFullscreen(*win, true);  // a move may take the pet off or onto a covered monitor
  if (!win->hidden) Restack(*win, stacking);  // hidden, it is raised no more
  if (carry) win->showPending = true;
  // No flush of its own: a placement is mostly followed by a paint, which
  // flushes both, and WaitEvent flushes before the program waits.
}

void X11Host::ShowWindow(HostWindowId id, bool visible) {
  X11Window* win = Find(id);
  if (!win || win->visible == visible) return;
  ShowPendingBackings();
  win->visible = visible;
  if (win->hidden || (visible && UnderFullscreen(*win))) {  // not on the screen either way
    win->hidden = visible;
    return;
  }
  if (visible) {
    // Never painted: it shows the screen beneath, and keeps showing it when exposed.
    if (!win->painted && win->seeThrough)
      SeeThroughBacking(*win, win->w, win->h);
    else if (!win->painted && win->role == WindowRole::Popup && format_.Drawn())
      CaptureUnder(*win);
    XMapRaised(dpy_, win->xid);
    Restacked(win->xid, StackPlace::OnTop, 0);
    if (win->painted) ShowBacking(*win, 0, 0, win->w, win->h);
  } else if (win->role == WindowRole::Dialog) {
    XWithdrawWindow(dpy_, win->xid, screen_);
  } else {
    XUnmapWindow(dpy_, win->xid);
  }
  Flush();
}

void X11Host::PaintRootWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src,
                              int srcStride) {
  X11Window* win = Find(id);
  if (!win || !src || !format_.Drawn() || !win->backing) return;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min({x + w, win->w, win->backing->width});
  int y1 = std::min({y + h, win->h, win->backing->height});
  if (x1 <= x0 || y1 <= y0) return;
  src += (y0 - y) * srcStride + (x0 - x) * (format_.hostBpp / 8);
  if (win->seeThrough)
    SeeThroughPaint(*win, x0, y0, x1 - x0, y1 - y0, src, srcStride);
  else
    x11FromHost(format_, win->backing, x0, y0, x1 - x0, y1 - y0, src, srcStride);
  win->painted = true;
  if (Shown(*win)) {
    if (win->showPending)
      ShowBacking(*win, 0, 0, win->w, win->h);  // the move's picture and this paint, at once
    else
      ShowBacking(*win, x0, y0, x1 - x0, y1 - y0);
    Flush();
  }
  win->showPending = false;
}

void X11Host::DestroyWindow(HostWindowId id) {
  X11Window* win = Find(id);
  if (!win) return;
  XDestroyWindow(dpy_, win->xid);
  std::erase_if(tops_, [&](const X11TopLevel& t) { return t.xid == win->xid; });
  if (win->cursor) XFreeCursor(dpy_, win->cursor);
  if (win->backing) XDestroyImage(win->backing);
  windows_.erase(win->xid);
  Flush();
}

// --- Backing copies --------------------------------------------------------------

// Resizes the backing copy, keeping the picture's top-left part.
void X11Host::SetBacking(X11Window& win, int w, int h) {
  if (win.backing && win.backing->width == w && win.backing->height == h) return;
  XImage* img = NewImage(w, h);
  if (!img) return;
  if (win.backing) {
    x11CopyRect(win.backing, 0, 0, img, 0, 0, std::min(w, win.backing->width),
                std::min(h, win.backing->height));
    XDestroyImage(win.backing);
  }
  win.backing = img;
}

// Puts a part of the backing copy on the window. A see-through window's holes
// go first, so the parts they uncover are drawn by the picture that follows.
void X11Host::ShowBacking(X11Window& win, int x, int y, int w, int h) {
  if (win.seeThrough && win.holes && win.holes->blankPending) SeeThroughBacking(win, win.w, win.h);
  if (!win.backing) return;
  if (win.seeThrough) SendHoles(win);
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, win.backing->width), y1 = std::min(y + h, win.backing->height);
  if (x1 <= x0 || y1 <= y0) return;
  if (x0 == 0 && y0 == 0 && x1 == win.w && y1 == win.h) win.wholePut = NextRequest(dpy_);
  PutImage(win.xid, GcFor(win), win.backing, x0, y0, x0, y0, x1 - x0, y1 - y0);
}

void X11Host::ShowPendingBackings() {
  for (auto& [xid, win] : windows_) {
    if (!win.showPending) continue;
    win.showPending = false;
    if (Shown(win)) ShowBacking(win, 0, 0, win.w, win.h);
  }
}

// The backing copy becomes what the screen shows now at the window's rectangle.
// Parts off the screen are black. A backing of the right size is reused.
void X11Host::CaptureUnder(X11Window& win) {
  XImage* img = win.backing;
  if (!img || img->width != win.w || img->height != win.h) {
    img = NewImage(win.w, win.h);
    if (!img) return;
    if (win.backing) XDestroyImage(win.backing);
    win.backing = img;
  }
  win.painted = true;
  int x = win.x, y = win.y, w = win.w, h = win.h, dx, dy;
  const bool onScreen = ClipToScreen(x, y, w, h, dx, dy);
  if (!onScreen || w != win.w || h != win.h)
    std::memset(img->data, 0, size_t(img->bytes_per_line) * size_t(img->height));
  if (!onScreen || FromRecentRead(x, y, w, h, img, dx, dy)) return;
  bool shm;
  if (XImage* screen = FetchRoot(x, y, w, h, shm)) {
    x11CopyRect(screen, 0, 0, img, dx, dy, w, h);
    DropImage(screen, shm);
  } else {
    std::memset(img->data, 0, size_t(img->bytes_per_line) * size_t(img->height));
  }
}

// --- Stacking ----------------------------------------------------------------------

// Top and Topmost raise the window (a topmost pet is raised at every
// placement), but a pet stays under our own dialogs; Bottom puts it just above
// the desktop window when there is one, else under everything.
void X11Host::Restack(X11Window& win, Stacking stacking) {
  XWindowChanges c{};
  switch (stacking) {
    case Stacking::Keep:
      return;
    case Stacking::Top:
    case Stacking::Topmost: {
      // Under the bottom-most of our dialogs that shows, in one request (a
      // raise first would uncover the pet over the dialog for a moment).
      bool dialogs = win.role == WindowRole::Popup &&
                     std::any_of(windows_.begin(), windows_.end(), [](const auto& kv) {
                       return kv.second.role == WindowRole::Dialog && kv.second.visible;
                     });
      Window r, p, *kids = nullptr;
      unsigned n = 0;
      if (dialogs && XQueryTree(dpy_, root_, &r, &p, &kids, &n)) {
        for (unsigned i = 0; i < n && !c.sibling; i++)
          for (const auto& [xid, d] : windows_)
            if (d.role == WindowRole::Dialog && d.visible && d.frame == kids[i])
              c.sibling = kids[i];
        if (kids) XFree(kids);
      }
      if (c.sibling && c.sibling != win.xid) {
        c.stack_mode = Below;
        XConfigureWindow(dpy_, win.xid, CWSibling | CWStackMode, &c);
        Restacked(win.xid, StackPlace::UnderSibling, c.sibling);
      } else if (tops_.empty() || tops_.back().xid != win.xid) {
        // Already on top by the list of top-level windows: nothing to ask.
        // Someone else's window raised over it shows in the list by the
        // next tick, which raises the pet again.
        XRaiseWindow(dpy_, win.xid);
        Restacked(win.xid, StackPlace::OnTop, 0);
      }
      return;
    }
    case Stacking::Bottom:
      if ((c.sibling = DesktopWindow())) {
        c.stack_mode = Above;
        XConfigureWindow(dpy_, win.xid, CWSibling | CWStackMode, &c);
        Restacked(win.xid, StackPlace::OverSibling, c.sibling);
      } else {
        XLowerWindow(dpy_, win.xid);
        Restacked(win.xid, StackPlace::AtBottom, 0);
      }
      return;
  }
}

// The child of the root that holds a window (itself, or a manager's frame).
Window X11Host::TopLevelOf(Window w) {
  for (int depth = 0; depth < 16; depth++) {
    Window r, parent, *kids = nullptr;
    unsigned n;
    if (!XQueryTree(dpy_, w, &r, &parent, &kids, &n)) return w;
    if (kids) XFree(kids);
    if (!parent || parent == root_) return w;
    w = parent;
  }
  return w;
}

bool X11Host::HasWindowType(Window w, Atom type) {
  Atom actual;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy_, w, atoms_[WmType], 0, 16, False, XA_ATOM, &actual, &format,
                         &n, &after, &data) == Success &&
      data && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < n; i++) found |= Atom(atoms[i]) == type;
  }
  if (data) XFree(data);
  return found;
}

// The topmost desktop-type window among the root's children (or, inside a
// manager's frame, their children). Looked up again every few seconds.
Window X11Host::DesktopWindow() {
  uint32_t now = TickCount();
  if (desktopChecked_ && now - desktopCheckedAt_ < kDesktopRecheckMs) return desktop_;
  desktopChecked_ = true;
  desktopCheckedAt_ = now;
  desktop_ = 0;
  Window r, p, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, root_, &r, &p, &kids, &n)) return 0;
  for (unsigned i = n; i-- > 0 && !desktop_;) {
    if (windows_.count(kids[i])) continue;
    if (HasWindowType(kids[i], atoms_[WmTypeDesktop])) {
      desktop_ = kids[i];
      break;
    }
    Window *inner = nullptr;
    unsigned m = 0;
    if (XQueryTree(dpy_, kids[i], &r, &p, &inner, &m)) {
      for (unsigned j = 0; j < m && !desktop_; j++)
        if (HasWindowType(inner[j], atoms_[WmTypeDesktop])) desktop_ = kids[i];
      if (inner) XFree(inner);
    }
  }
  if (kids) XFree(kids);
  return desktop_;
}

// --- The pet mark and WindowAt ----------------------------------------------------

void X11Host::SetClassMark(HostWindowId id, uint16_t mark) {
  X11Window* win = Find(id);
  if (!win) return;
  win->mark = mark;
  long v = mark;
  XChangeProperty(dpy_, win->xid, atoms_[ClassWord], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&v), 1);
  Flush();
}

// The top window at a screen point, of any client: the root's child there,
// and inside a manager's frame the client window (the one with our mark or
// the manager's WM_STATE). 0 over the bare desktop. Our own windows and the
// bare desktop are answered from the list of top-level windows; another
// client's window is looked into on the server (it may be a frame, or shaped).
HostWindowId X11Host::RootWindowAt(int x, int y) {
  if (dead_) return 0;
  TakeQueuedEvents();
  bool foreign = false;
  Window listed = TopLevelAt(x, y, foreign);
  if (!foreign) return HostWindowId(listed);
  Window top = 0;
  int tx, ty;
  if (!XTranslateCoordinates(dpy_, root_, root_, x, y, &tx, &ty, &top)) top = 0;
  // The server leaves out the holes of a shaped window; another pet counts by
  // its whole rectangle, as windows do on Windows.
  if (top != listed && ClassMarkOf(HostWindowId(listed))) return HostWindowId(listed);
  if (!top) return 0;
  Window cur = top;
  for (int depth = 0; depth < 8 && cur; depth++) {
    if (windows_.count(cur)) return HostWindowId(cur);
    int n = 0;
    bool client = false;
    if (Atom* props = XListProperties(dpy_, cur, &n)) {
      for (int i = 0; i < n; i++)
        client |= props[i] == atoms_[ClassWord] || props[i] == atoms_[WmState];
      XFree(props);
    }
    if (client) return HostWindowId(cur);
    Window next = 0;
    if (!XTranslateCoordinates(dpy_, root_, cur, x, y, &tx, &ty, &next)) break;
    cur = next;
  }
  return HostWindowId(top);
}

uint16_t X11Host::ClassMarkOf(HostWindowId id) {
  if (dead_ || !id) return 0;
  if (X11Window* win = Find(id)) return win->mark;
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  uint16_t mark = 0;
  if (XGetWindowProperty(dpy_, Window(id), atoms_[ClassWord], 0, 1, False, XA_CARDINAL, &type,
                         &format, &n, &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32 && n == 1)
    mark = uint16_t(*reinterpret_cast<const long*>(data));
  if (data) XFree(data);
  return mark;
}

bool X11Host::IsOwnWindow(HostWindowId id) { return Find(id) != nullptr; }

// Asked of the server, not of the list kept from events: a window another
// client made a moment ago must be among them (the query is a round trip, so
// what we asked before it has reached the server too).
std::vector<HostWindowId> X11Host::TopLevelWindows() {
  std::vector<HostWindowId> ids;
  if (dead_) return ids;
  Window r, p, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, root_, &r, &p, &kids, &n)) return ids;
  for (unsigned i = n; i-- > 0;) ids.push_back(HostWindowId(kids[i]));  // the server lists bottom first
  if (kids) XFree(kids);
  return ids;
}

// --- Cursors -------------------------------------------------------------------------

// A Windows cursor pixel is transparent where AND is 1 and XOR 0, white where
// XOR alone is set, black where both are 0; an inverting pixel (both 1) is
// shown black, as X cursors cannot invert. At a scale the cursor is enlarged
// with the windows, as far as the server draws cursors that big.
void X11Host::SetWindowCursor(HostWindowId id, const uint8_t* andMask, const uint8_t* xorMask,
                              int hotX, int hotY) {
  X11Window* win = Find(id);
  if (!win || !andMask || !xorMask) return;
  int s = view_.scale;
  unsigned bestW = 32, bestH = 32;
  if (s > 1 && XQueryBestCursor(dpy_, win->xid, unsigned(32 * s), unsigned(32 * s), &bestW, &bestH))
    s = std::clamp(int(std::min(bestW, bestH)) / 32, 1, s);
  const int side = 32 * s, rowBytes = side / 8;
  std::vector<char> source(size_t(rowBytes) * size_t(side)), mask(source.size());
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {  // X bitmaps are LSB first
      const bool a = x11MaskBit(andMask, x / s, y / s), o = x11MaskBit(xorMask, x / s, y / s);
      const size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
      source[at] = char(source[at] | (o && !a) << (x % 8));
      mask[at] = char(mask[at] | (!a || o) << (x % 8));
    }
  Pixmap ps = XCreateBitmapFromData(dpy_, win->xid, source.data(), unsigned(side), unsigned(side));
  Pixmap pm = XCreateBitmapFromData(dpy_, win->xid, mask.data(), unsigned(side), unsigned(side));
  XColor white{}, black{};
  white.red = white.green = white.blue = 0xffff;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  Cursor c = XCreatePixmapCursor(dpy_, ps, pm, &white, &black,
                                 unsigned(std::clamp(hotX, 0, 31) * s),
                                 unsigned(std::clamp(hotY, 0, 31) * s));
  XFreePixmap(dpy_, ps);
  XFreePixmap(dpy_, pm);
  XDefineCursor(dpy_, win->xid, c);
  if (win->cursor) XFreeCursor(dpy_, win->cursor);
  win->cursor = c;
  Flush();
}

}  // namespace winapi
