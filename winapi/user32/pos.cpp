// Where windows are: SetWindowPos (with SWP_NOCOPYBITS, or copying the old
// pixels along when that flag is absent), window and client rectangles,
// WindowFromPoint, and the rectangle helpers.
#include <vector>

#include "user32/user_internal.h"

using namespace winapi;

namespace {

Stacking StackingFor(HWND after, UINT flags) {
  if (flags & SWP_NOZORDER) return Stacking::Keep;
  if (after == HWND_TOPMOST) return Stacking::Topmost;
  if (after == HWND_BOTTOM) return Stacking::Bottom;
  if (after == HWND_TOP || after == HWND_NOTOPMOST) return Stacking::Top;
  return Stacking::Keep;  // after a given window: the order is kept
}

void TracePlacement(HWND after, int x, int y, int cx, int cy) {
  if (after == HWND_TOPMOST || after == HWND_BOTTOM)
    TheHost().Trace("SetWindowPos", {{"x", x}, {"y", y}, {"w", cx}, {"h", cy},
                                     {"after", after == HWND_TOPMOST ? "TOPMOST" : "BOTTOM"}});
  else
    TheHost().Trace("SetWindowPos", {{"x", x}, {"y", y}, {"w", cx}, {"h", cy},
                                     {"after", static_cast<long long>(reinterpret_cast<intptr_t>(after))}});
}

}  // namespace

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  TracePlacement(after, x, y, cx, cy);
  Window* w = OwnWindow(hwnd);
  if (!w || w->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int nx = (flags & SWP_NOMOVE) ? w->x : x;
  int ny = (flags & SWP_NOMOVE) ? w->y : y;
  int nw = (flags & SWP_NOSIZE) ? w->w : std::max(cx, 0);
  int nh = (flags & SWP_NOSIZE) ? w->h : std::max(cy, 0);
  bool moved = nx != w->x || ny != w->y || nw != w->w || nh != w->h;
  if (w->host) {
    // Without SWP_NOCOPYBITS Windows carries the window's pixels along.
    std::vector<uint8_t> carried;
    int bytes = TheHost().BitsPerPixel() / 8;
    int keepW = std::min(w->w, nw), keepH = std::min(w->h, nh);
    bool carry = !(flags & SWP_NOCOPYBITS) && moved && w->visible && keepW > 0 && keepH > 0;
    if (carry) {
      carried.resize(static_cast<size_t>(keepW) * keepH * bytes);
      TheHost().ReadScreen(w->x, w->y, keepW, keepH, carried.data(), keepW * bytes);
    }
    TheHost().PlaceWindow(w->host, nx, ny, nw, nh, StackingFor(after, flags));
    if (carry) TheHost().PaintWindow(w->host, 0, 0, keepW, keepH, carried.data(), keepW * bytes);
  }
  w->x = nx, w->y = ny, w->w = nw, w->h = nh;
  if (moved) w->needsPaint = true;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  Window* w = OwnWindow(hwnd);
  if (!w) return FALSE;
  w->needsPaint = true;
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = AnyWindow(hwnd);
  if (!w || !rect || w->foreign) return FALSE;
  if (w->desktop) GetDesktopWindow();  // refreshes the screen size
  POINT o = ScreenOrigin(*w);
  *rect = {o.x, o.y, o.x + w->w, o.y + w->h};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = AnyWindow(hwnd);
  if (!w || !rect || w->foreign) return FALSE;
  if (w->desktop) GetDesktopWindow();
  *rect = {0, 0, w->w, w->h};  // windows of this layer have no frame
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = OwnWindow(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ScreenOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = OwnWindow(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ScreenOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// The top window at a point, of any process. Each call is traced as a probe
// with the class word at index 0 of what lies there (0 for none), which is
// what a following GetClassWord(window, 0) reads.
HWND WINAPI WindowFromPoint(POINT point) {
  HostWindowId id = TheHost().WindowAt(point.x, point.y);
  TheHost().Trace("probe", {{"x", point.x}, {"y", point.y}, {"hit", id ? TheHost().ClassMarkOf(id) : 0}});
  if (!id) return GetDesktopWindow();
  HWND hwnd = WindowOfHost(id);
  if (!hwnd) return GetDesktopWindow();
  return OwnWindow(hwnd) ? ChildAtPoint(hwnd, point.x, point.y) : hwnd;
}

// Our own top-level windows are answered with their handles, another
// process's with a proxy whose class word 0 is its mark. Windows of ours that
// this layer no longer knows (on their way out) are left out.
BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (HostWindowId id : TheHost().TopLevelWindows()) {
    HWND hwnd = WindowOfHost(id);
    if (hwnd && !proc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return TheHost().ScreenWidth();  // asked anew each time
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYVIRTUALSCREEN: return TheHost().ScreenHeight();
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYCAPTION: return 19;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CMONITORS: return 1;
  }
  return 0;
}
