// The X11 host: the layer's Host served by Xlib on a real X display.
// Start reading at X11Host below, then x11host.cpp (connection, error handlers,
// event table, WaitEvent); x11screen, x11window, x11sound and x11shell follow;
// x11monitor and x11scale map the program's screen onto the root;
// x11fullscreen hides the pet under a fullscreen window.
#pragma once
#include "host.h"  // before Xlib: X.h defines None as a macro

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/types.h>
#undef DestroyAll  // X's close-down mode, never used here; InputEvent has one of that name

#include <array>
#include <deque>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace winapi {

// Opens a host on the named display ($DISPLAY for null); null when the display
// cannot be opened. TheHost() of this library is one of these, made on first use.
std::unique_ptr<Host> x11OpenHost(const char* displayName);

// The display's pixels against the layer's format (16: 5-6-5, 24: B,G,R,
// 32: B,G,R,x). Only TrueColor at depth 15/16 and 24 (or deeper, 32-bit
// pixels) is drawn; anything else reports 4 bits, which the program refuses.
struct X11Format {
  int hostBpp = 4;
  int depth = 0;
  Visual* visual = nullptr;
  bool identical = false;  // X's ZPixmap bytes are the layer's bytes: rows are copied
  unsigned long mask[3] = {};  // red, green, blue
  int shift[3] = {}, bits[3] = {};
  bool Drawn() const { return hostBpp != 4; }
};

// How the pet window shows the desktop (x11seethrough.cpp).
//  - Copy: screen reads return the real root and the window is a plain
//    rectangle showing what the program painted, as on Windows.
//  - SeeThrough: screen reads return a backdrop colour that no bitmap of the
//    program can show, and the pet window's backdrop pixels are holes (a
//    SHAPE mask, and alpha 0 on a 32-bit ARGB visual where there is one), so
//    the desktop shows through for real: on compositors and Xwayland, where
//    the root cannot be read or holds a stale picture of the pet itself.
enum class X11Presentation { Copy, SeeThrough };

struct X11SeeThrough {
  X11Presentation mode = X11Presentation::Copy;
  uint32_t backdrop = 0;       // in the layer's format (16: 5-6-5, 24/32: 0xRRGGBB)
  uint8_t backdropRgb[3] = {};  // the same colour, 8 bits a channel
  Visual* argbVisual = nullptr;  // a 32-bit TrueColor visual with alpha, if the server has one
  Colormap argbColormap = 0;
  GC argbGc = nullptr;           // made with the first ARGB window
  int shapeEvent = 0, shapeError = 0;
  // A compositing manager owns the screen's _NET_WM_CM_S selection: asked now
  // and then, as one may start or stop while the pet lives.
  bool composited = false;
  uint32_t compositedAt = 0;
  Atom cmSelection = 0;
};

// The program's screen on the X root (x11monitor.cpp, x11scale.cpp): one
// monitor, seen at 1/scale of its size, the way Windows shows a program that
// does not declare itself DPI-aware. A point of the program is the root's
// origin + scale * point; every coordinate the Host takes or gives is the
// program's, and the host's own records (X11Window, X11TopLevel) are the root's.
struct X11View {
  int scale = 1;
  int x = 0, y = 0, w = 1, h = 1;  // the monitor, in root pixels
  std::string wanted;              // the monitor asked for (KIBBO_MONITOR), "" for the primary
  std::string name;                // the monitor shown on, "" for the whole root
  bool randr = false;              // the server lists monitors (RandR 1.5)
  int randrEvent = 0;
  std::vector<uint8_t> scratch;    // an enlarged paint, a full-size read
};

// A window shown see-through keeps its picture in the layer's format and the
// holes it last sent, so only a changed mask goes to the server.
struct X11Holes {
  std::vector<uint8_t> picture;     // w*h pixels in the layer's format
  std::vector<uint8_t> mask;        // 1 where the window shows a pixel
  bool maskSent = false;
  bool boundingCut = false;         // the bounding shape holds the mask (else the whole window)
  bool inputCut = false;            // the input shape holds the mask (else the default)
  bool blankPending = false;        // moved: all holes until painted (made so when shown first)
  std::vector<uint8_t> scratch;     // the next mask, kept to allocate nothing per paint
  std::vector<XRectangle> rects;
};

// One of our top-level windows. `backing` keeps the last picture in the
// server's format (ARGB for a see-through pet), so an Expose repaints it and a
// move can carry the screen.
struct X11Window {
  Window xid = 0;
  WindowRole role = WindowRole::Popup;
  int x = 0, y = 0, w = 1, h = 1;
  bool visible = false;
  bool painted = false;  // backing holds a picture (else the window shows what lies beneath)
  bool showPending = false;  // moved with a new backing not yet put on the window
  unsigned long wholePut = 0;  // the request that last put the whole backing on it
  XImage* backing = nullptr;
  Window frame = 0;      // the child of the root that holds it (a window manager's frame)
  uint16_t mark = 0;
  Cursor cursor = 0;
  bool seeThrough = false;  // a pet window shown see-through
  bool argb = false;        // made on the 32-bit ARGB visual
  bool hidden = false;      // shown by the program, held unmapped under a fullscreen window
  Stacking stacking = Stacking::Keep;  // the last stacking asked for, again when shown again
  std::unique_ptr<X11Holes> holes;  // see-through windows only
};

struct X11Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The active window, when it is fullscreen, and the monitors (x11fullscreen.cpp).
struct X11Fullscreen {
  Atom activeAtom = 0, fullscreenAtom = 0;
  std::vector<X11Rect> monitors;  // two or more; none: the whole root is one
  Window active = 0;             // another client's active window, listened to
  Window activeTop = 0;          // the child of the root that holds it
  bool fullscreen = false;       // its _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
  bool covering = false;         // ... and it shows, at `place`
  X11Rect place;
  bool carried = false;          // a button went down on a pet and is not up yet
};

// A child of the root as the host last saw it (x11stack.cpp).
struct X11TopLevel {
  Window xid = 0;
  int x = 0, y = 0, w = 0, h = 0, border = 0;
  bool mapped = false;
};
enum class StackPlace { OnTop, AtBottom, OverSibling, UnderSibling };  // X.h owns Above and Below

class X11Sound;

class X11Host final : public Host {
 public:
  static std::unique_ptr<X11Host> Open(const char* displayName);
  ~X11Host() override;

  uint32_t TickCount() override;
  uint32_t ProcessId() override;
  HostTime SystemTime() override;
  bool WaitEvent(bool hasDeadline, uint32_t deadline, InputEvent& event) override;
  void CursorPos(int& x, int& y) override;
  void MessageCursorPos(int& x, int& y) override;

  int ScreenWidth() override;
  int ScreenHeight() override;
  int BitsPerPixel() override;
  void ReadScreen(int x, int y, int w, int h, uint8_t* dst, int dstStride) override;
  void WriteScreen(int x, int y, int w, int h, const uint8_t* src, int srcStride) override;
  void SetSystemPalette(const uint8_t (*rgb)[3], int first, int count) override;

  HostWindowId CreateWindow(WindowRole role, int x, int y, int w, int h) override;
  void PlaceWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking) override;
  void ShowWindow(HostWindowId id, bool visible) override;
  void PaintWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src,
                   int srcStride) override;
  void DestroyWindow(HostWindowId id) override;
  void SetClassMark(HostWindowId id, uint16_t mark) override;
  HostWindowId WindowAt(int x, int y) override;
  uint16_t ClassMarkOf(HostWindowId id) override;
  bool IsOwnWindow(HostWindowId id) override;
  std::vector<HostWindowId> TopLevelWindows() override;
  void SetWindowCursor(HostWindowId id, const uint8_t* andMask, const uint8_t* xorMask, int hotX,
                       int hotY) override;

  bool PlaySound(const uint8_t* wave, uint32_t size, std::string_view name) override;
  bool StartProgram(const std::vector<std::string>& argv) override;
  bool ClassesRootValue(std::string_view keyPath, std::string& value) override;
  bool ClassesRootWritable() override;

  void Trace(const char* event, std::initializer_list<TraceField> fields) override;

  // The program's screen on the root, for tests and the other parts of the host.
  const X11View& view() const { return view_; }

  // Used by the process-wide X error handlers (x11host.cpp).
  Display* dpy() const { return dpy_; }
  void MarkDead() { dead_ = true; }
  int shmOpcode() const { return shmOpcode_; }
  void ShmAttachFailed() { shmAttachFailed_ = true; }

 private:
  X11Host() = default;

  // Event handlers (x11host.cpp), one per X event type; true when the event
  // became an InputEvent for the layer.
  using Handler = bool (X11Host::*)(XEvent&, InputEvent&);
  static const std::array<Handler, LASTEvent> kHandlers;
  bool Dispatch(XEvent& e, InputEvent& out);
  void TakeQueuedEvents();
  std::deque<InputEvent> heldInput_;  // input met by TakeQueuedEvents, for WaitEvent
  bool OnButton(XEvent& e, InputEvent& out);
  bool OnKey(XEvent& e, InputEvent& out);
  bool OnExpose(XEvent& e, InputEvent& out);
  bool OnMap(XEvent& e, InputEvent& out);
  bool OnReparent(XEvent& e, InputEvent& out);
  bool OnDestroy(XEvent& e, InputEvent& out);
  bool OnClientMessage(XEvent& e, InputEvent& out);
  bool OnMapping(XEvent& e, InputEvent& out);
  void ReapChildren();
  // Sends what Xlib holds. Xlib's flush also reads the socket, so it is only
  // called when a request was queued since the last one.
  void Flush();
  unsigned long flushedRequest_ = 0;
  void SeeCursor(int x, int y);
  int cursorX_ = 0, cursorY_ = 0;  // the pointer as last asked or reported by an event
  uint32_t cursorSeenAt_ = 0;
  bool cursorSeen_ = false;
  void WriteTrace(uint32_t t, const char* event, std::initializer_list<TraceField> fields);

  // The program's monitor (x11monitor.cpp) and its scale (x11scale.cpp). The
  // public calls that take or give coordinates map them and call these, which
  // work in root pixels.
  void ChooseMonitor();
  void MonitorsChanged();  // the root's size or its monitors changed
  void ChooseScale();
  int RootX(int x) const;  // a program point's left edge on the root
  int RootY(int y) const;
  int RootLength(int n) const;  // a program length on the root, clamped to X's sizes
  void ToProgramPoint(int& x, int& y) const;  // a root point, as the program sees it
  void ReadRoot(int x, int y, int w, int h, uint8_t* dst, int dstStride);
  void WriteRoot(int x, int y, int w, int h, const uint8_t* src, int srcStride);
  HostWindowId CreateRootWindow(WindowRole role, int x, int y, int w, int h);
  void PlaceRootWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking);
  void PaintRootWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src,
                       int srcStride);
  HostWindowId RootWindowAt(int x, int y);
  X11View view_;

  // Pixels (x11screen.cpp).
  void ProbeFormat();
  void QuerySize();
  bool ClipToScreen(int& x, int& y, int& w, int& h, int& dx, int& dy);
  XImage* NewImage(int w, int h);  // plain client-side image in the server's format
  XImage* FetchRoot(int x, int y, int w, int h, bool& shm);  // the screen as it shows now
  void DropImage(XImage* img, bool shm);
  void PutImage(Drawable d, GC gc, XImage* src, int sx, int sy, int dx, int dy, int w, int h);
  bool EnsureShm(size_t bytes);
  void ReleaseShm();

  // The see-through presentation (x11seethrough.cpp).
  void ChoosePresentation();
  bool SeeThroughPopup(WindowRole role) const {
    return role == WindowRole::Popup && look_.mode == X11Presentation::SeeThrough;
  }
  Window CreateSeeThroughWindow(int x, int y, int w, int h, XSetWindowAttributes& a,
                                unsigned long valueMask, bool& argb);
  void MarkPresentation(X11Window& win);
  void FillBackdrop(int w, int h, uint8_t* dst, int dstStride);
  void SeeThroughBacking(X11Window& win, int w, int h);
  void SeeThroughMoved(X11Window& win, int w, int h);
  void SeeThroughPaint(X11Window& win, int x, int y, int w, int h, const uint8_t* src,
                       int srcStride);
  void SendHoles(X11Window& win);
  void CheckComposited();
  GC GcFor(const X11Window& win) const { return win.argb ? look_.argbGc : gc_; }
  X11SeeThrough look_;

  // Hiding under fullscreen windows (x11fullscreen.cpp).
  void WatchFullscreen();
  void FollowActive();
  void ReadActiveState();
  void MeasureActive();
  void FullscreenEvent(const XEvent& e);
  bool UnderFullscreen(const X11Window& win) const;
  void HideUnderFullscreen(X11Window& win, bool paintFollows);
  bool OverHiddenPet(int x, int y, int w, int h) const;
  static bool Shown(const X11Window& win) { return win.visible && !win.hidden; }
  X11Fullscreen fs_;

  // Windows (x11window.cpp).
  X11Window* Find(HostWindowId id);
  void SetBacking(X11Window& win, int w, int h);
  void ShowBacking(X11Window& win, int x, int y, int w, int h);
  void ShowPendingBackings();
  void CaptureUnder(X11Window& win);
  void Restack(X11Window& win, Stacking stacking);
  Window TopLevelOf(Window w);

  // The desktop's top-level windows (x11stack.cpp).
  void LoadTopLevels();
  void TrackTopLevel(const XEvent& e);
  X11TopLevel* TopLevel(Window w);
  void Restacked(Window w, StackPlace place, Window sibling);
  Window TopLevelAt(int x, int y, bool& foreign);
  Window DesktopWindow();
  bool HasWindowType(Window w, Atom type);

  Display* dpy_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  GC gc_ = nullptr;           // for our windows
  GC rootGc_ = nullptr;       // for the root, drawing over every window (IncludeInferiors)
  X11Format format_;
  bool dead_ = false;         // the connection is gone: every call does nothing
  int lastWidth_ = 0, lastHeight_ = 0;  // the root's size, kept up to date by TrackTopLevel
  bool sizeKnown_ = false;

  // The last screen read, in the server's format. A window placed on exactly
  // that rectangle right after, with no request sent in between, takes its
  // picture from here instead of asking the server again.
  struct RecentRead {
    XImage* img = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    unsigned long nextRequest = 0;  // NextRequest() just after the read
    uint32_t tick = 0;
  } recent_;
  void KeepRecentRead(const XImage* img, int x, int y, int w, int h);
  bool FromRecentRead(int x, int y, int w, int h, XImage* dst, int dx, int dy);

  // MIT-SHM: one segment, grown on demand and reused for every transfer.
  bool shmUsable_ = false;
  int shmOpcode_ = -1;
  XShmSegmentInfo shm_{};
  size_t shmSize_ = 0;
  bool shmPutPending_ = false;  // the server may still be reading the segment
  bool shmAttachFailed_ = false;
  XImage* shmReadImage_ = nullptr;  // header of the last shared read (FetchRoot)

  std::unordered_map<Window, X11Window> windows_;
  std::vector<X11TopLevel> tops_;  // the root's children, bottom to top
  Window desktop_ = 0;          // _NET_WM_WINDOW_TYPE_DESKTOP top level, cached
  uint32_t desktopCheckedAt_ = 0;
  bool desktopChecked_ = false;

  enum AtomIndex { ClassWord, WmState, WmType, WmTypeDesktop, WmTypeDialog, MotifHints,
                   NetState, NetStateAbove, WmProtocols, WmDelete, ComptonShadow, Presentation,
                   AtomCount };
  Atom atoms_[AtomCount] = {};

  void SetClocks(const char* tickCount, const char* utc);
  uint32_t tickOffset_ = 0;   // added to the monotonic clock's milliseconds
  time_t utcOffset_ = 0;      // added to the real-time clock's seconds
  uint32_t startTick_ = 0;
  FILE* trace_ = nullptr;
  std::vector<pid_t> children_;
  std::unique_ptr<X11Sound> sound_;
};

// Pixel conversion between the layer's format and X images (x11screen.cpp).
void x11ToHost(const X11Format& f, const XImage* img, int sx, int sy, int w, int h, uint8_t* dst,
               int dstStride);
void x11FromHost(const X11Format& f, XImage* img, int dx, int dy, int w, int h,
                 const uint8_t* src, int srcStride);
// The colour for the see-through backdrop at a depth of the layer: one that no
// colour table of the program's bitmap resources turns into (16 bits compare
// after the reduction to 5-6-5). False when every candidate is taken.
bool x11ChooseBackdrop(int bitsPerPixel, uint32_t& pixel, uint8_t (&rgb)[3]);
// The mask of a picture in the layer's format: 1 where a pixel is not the backdrop.
void x11HolesMask(const uint8_t* picture, int w, int h, int bitsPerPixel, uint32_t backdrop,
                  std::vector<uint8_t>& mask);
// The mask as rectangles, row bands merged, in the order SHAPE calls YXBanded.
void x11MaskRectangles(const std::vector<uint8_t>& mask, int w, int h,
                       std::vector<XRectangle>& rects);
// Nearest-neighbour scaling of pictures in the layer's format (x11scale.cpp):
// every pixel of `src` becomes a scale x scale block of `dst`, and back, the
// top-left pixel of each block.
void x11Enlarge(const uint8_t* src, int srcStride, int w, int h, int bytes, int scale,
                uint8_t* dst, int dstStride);
void x11Reduce(const uint8_t* src, int srcStride, int w, int h, int bytes, int scale,
               uint8_t* dst, int dstStride);
// The scale for a screen: `asked` when it is given (KIBBO_SCALE), else from
// the X resources' Xft.dpi (rounded dpi/96), else 1; a scale that would leave
// the program a screen smaller than its largest window becomes the largest
// that does not. `message` tells of a bad or reduced value (one line).
int x11ChooseScale(const char* asked, const char* resources, int width, int height,
                   std::string& message);
// Copies a rectangle between two images of the server's format.
void x11CopyRect(const XImage* src, int sx, int sy, XImage* dst, int dx, int dy, int w, int h);

// Sound (x11sound.cpp): plays RIFF WAVE images through ALSA in a short-lived
// player process, so the pet itself never maps ALSA.
class X11Sound {
 public:
  X11Sound();
  ~X11Sound();
  bool Play(const uint8_t* wave, uint32_t size);
 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The HKEY_CLASSES_ROOT view built from the XDG rules (x11shell.cpp).
bool x11ClassesRootValue(std::string_view keyPath, std::string& value);
// The Windows command line for a .desktop Exec value, the file placeholder last.
std::string x11ExecToCommandLine(std::string_view exec);

}  // namespace winapi
