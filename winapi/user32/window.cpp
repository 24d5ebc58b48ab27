// Windows: creation (WM_NCCREATE, WM_CREATE), destruction (WM_DESTROY), the
// desktop window, proxies for other processes' windows, showing, window
// longs and texts, and the bridge HostWindowOf that gdi32 uses for GetDC.
// Placement and hit-testing are in pos.cpp.
#include <algorithm>
#include <cstring>

#include "kernel32/layer_state.h"
#include "user32/user_internal.h"

namespace winapi {

namespace {

// byHost maps host window ids to HWNDs, both ours and proxies of foreign windows, so that
// WindowOfHost returns the same HWND for a host window each time. desktop starts null and is made
// on the first GetDesktopWindow.
struct Windows {
  std::map<HostWindowId, HWND> byHost;  // ours and the proxies of foreign windows
  std::vector<HWND> topLevel;           // ours, in creation order
  HWND desktop = nullptr;
};

// The object is made once and never freed. The reset hook registered with it replaces its contents
// with an empty Windows, dropping the map, the list and the desktop handle.
Windows& TheWindows() {
  static Windows* windows = [] {
    OnLayerReset([] { TheWindows() = Windows(); });
    return new Windows;
  }();
  return *windows;
}

}  // namespace

Window* AnyWindow(HWND hwnd) { return Lookup<Window>(hwnd); }

// A window in the middle of DestroyWindow is still returned here; only the final RemoveHandle
// makes the result null.
Window* OwnWindow(HWND hwnd) {
  Window* w = Lookup<Window>(hwnd);
  return w && !w->foreign && !w->desktop ? w : nullptr;
}

HWND WindowOfHost(HostWindowId id) {
  if (!id) return nullptr;
  Windows& ws = TheWindows();
  // A cached entry counts only while its handle still resolves; otherwise a new proxy is made
  // below.
  if (auto it = ws.byHost.find(id); it != ws.byHost.end() && LookupHandle(it->second)) return it->second;
  if (TheHost().IsOwnWindow(id)) return nullptr;  // ours, but not a window of this layer (gone)
  auto proxy = std::make_unique<Window>();
  proxy->foreign = true;
  proxy->host = id;
  Window* raw = proxy.get();
  raw->handle = static_cast<HWND>(AddHandle(std::move(proxy)));
  ws.byHost[id] = raw->handle;
  return raw->handle;
}

std::vector<HWND> OwnTopLevelWindows() { return TheWindows().topLevel; }

// Child positions are relative to the parent, so the parents' origins are added up: a child at (5,
// 5) in a top-level window at (100, 100) starts at (105, 105).
POINT ScreenOrigin(const Window& w) {
  POINT p{w.x, w.y};
  if (w.style & WS_CHILD)
    if (Window* parent = OwnWindow(w.parent)) {
      POINT o = ScreenOrigin(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  return p;
}

HWND ChildAtPoint(HWND top, int x, int y) {
  Window* w = OwnWindow(top);
  if (!w) return top;
  POINT o = ScreenOrigin(*w);
  // Later children lie above earlier ones.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = OwnWindow(*it);
    if (!c || !c->visible) continue;
    // The point, in this window's coordinates. A child's rectangle includes its left and top edges
    // but not its right and bottom ones.
    int cx = x - o.x, cy = y - o.y;
    // Recursing into the hit child finds the deepest one. A hidden child is skipped whole, so its
    // own children are never hit.
    if (cx >= c->x && cy >= c->y && cx < c->x + c->w && cy < c->y + c->h) return ChildAtPoint(*it, x, y);
  }
  return top;
}

uint32_t HostWindowOf(const void* hwnd) {
  Window* w = OwnWindow(static_cast<HWND>(const_cast<void*>(hwnd)));
  // Children and windows being destroyed give 0, because no host window is handed out for them.
  return w && w->TopLevel() && !w->destroying ? w->host : 0;
}

}  // namespace winapi

using namespace winapi;

HWND WINAPI GetDesktopWindow(void) {
  Windows& ws = TheWindows();
  // The desktop object is made lazily, and made again whenever the stored handle no longer
  // resolves, as after a layer reset. Its size is re-read from the host on every call.
  if (!LookupHandle(ws.desktop)) {
    auto d = std::make_unique<Window>();
    d->desktop = true;
    d->visible = true;
    Window* raw = d.get();
    raw->handle = static_cast<HWND>(AddHandle(std::move(d)));
    ws.desktop = raw->handle;
  }
  if (Window* d = Lookup<Window>(ws.desktop)) {
    d->w = TheHost().ScreenWidth();
    d->h = TheHost().ScreenHeight();
  }
  return ws.desktop;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = style & WS_CHILD;
  Window* parentWindow = OwnWindow(parent);
  if (child && !parentWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // CW_USEDEFAULT in x zeroes both x and y, and in width it zeroes both width and height. Negative
  // sizes become 0 just below.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  auto object = std::make_unique<Window>();
  Window* w = object.get();
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  w->x = x, w->y = y, w->w = std::max(width, 0), w->h = std::max(height, 0);
  w->instance = instance;
  w->text = windowName ? windowName : "";
  w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
  // The handle exists before any message is sent, so the procedure can use it. w stays valid only
  // while that handle does.
  w->handle = static_cast<HWND>(AddHandle(std::move(object)));
  HWND hwnd = w->handle;

  Windows& ws = TheWindows();
  if (child) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
    parentWindow->children.push_back(hwnd);
  } else {
    w->parent = parent;  // the owner, for a top-level window
    // A window of the dialog class gets the host's dialog role; every other top-level window gets
    // the popup role.
    WindowRole role = cls->proc == DialogWindowProc ? WindowRole::Dialog : WindowRole::Popup;
    w->host = TheHost().CreateWindow(role, w->x, w->y, w->w, w->h);
    ws.byHost[w->host] = hwnd;
    ws.topLevel.push_back(hwnd);
    // The class mark is the first two class extra bytes, low byte first: bytes 9 and 0 give 9.
    if (cls->extra.size() >= 2)
      TheHost().SetClassMark(w->host, static_cast<uint16_t>(cls->extra[0] | cls->extra[1] << 8));
    ApplyClassCursor(*w);
  }

  // CREATESTRUCTA lists height before width and y before x, hence the order w->h, w->w, w->y,
  // w->x.
  CREATESTRUCTA cs{param, instance, menu, parent, w->h, w->w, w->y, w->x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  // A zero answer aborts the creation through DestroyWindow, so the procedure still hears
  // WM_DESTROY and WM_NCDESTROY.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!OwnWindow(hwnd)) return nullptr;  // destroyed while being created
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Re-fetched because a WM_CREATE handler may have destroyed the window, which would leave the
  // old pointer dangling.
  w = OwnWindow(hwnd);
  if (!w) return nullptr;
  // The window becomes visible only after the creation messages, so WM_CREATE handlers run on a
  // hidden window. needsPaint makes a later UpdateWindow send WM_PAINT.
  if (style & WS_VISIBLE) {
    w->visible = true;
    w->needsPaint = true;
    if (w->host) TheHost().ShowWindow(w->host, true);
  }
  return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  Window* w = OwnWindow(hwnd);
  // The flag makes a second DestroyWindow on the same window fail, even from the window's own
  // WM_DESTROY handler.
  if (!w || w->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->destroying = true;
  if (w->host && w->visible) TheHost().ShowWindow(w->host, false);
  w->visible = false;
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  // Children go after their parent has heard of its own end.
  if ((w = OwnWindow(hwnd))) {
    // A copy is taken because each child's DestroyWindow erases that child from this list.
    std::vector<HWND> children = w->children;
    for (HWND c : children) DestroyWindow(c);
  }
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  // A handler may already have removed the handle; the cleanup below runs only if the object is
  // still there.
  w = OwnWindow(hwnd);
  if (!w) return TRUE;
  // Dropping the window's timers and queued messages keeps any WM_TIMER or posted message from
  // reaching the handle after it is gone.
  KillWindowTimers(hwnd);
  ForgetWindowMessages(hwnd);
  if (Window* parent = OwnWindow(w->parent))
    parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), hwnd),
                           parent->children.end());
  Windows& ws = TheWindows();
  if (w->host) {
    TheHost().DestroyWindow(w->host);
    ws.byHost.erase(w->host);
  }
  ws.topLevel.erase(std::remove(ws.topLevel.begin(), ws.topLevel.end(), hwnd), ws.topLevel.end());
  if (GetFocus() == hwnd) SetFocus(nullptr);
  if (GetCapture() == hwnd) ReleaseCapture();
  RemoveHandle(hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  Window* w = Lookup<Window>(hwnd);
  // Proxies and the desktop always count as windows. Our own windows stop counting once
  // DestroyWindow starts, so merely sending WM_DESTROY leaves the window valid.
  return w && (w->desktop || w->foreign || !w->destroying);
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* w = OwnWindow(hwnd);
  if (!w) return FALSE;
  // A child is visible only if every ancestor up to its top-level window is visible; the walk
  // stops at the first window without WS_CHILD.
  for (; w; w = (w->style & WS_CHILD) ? OwnWindow(w->parent) : nullptr)
    if (!w->visible) return FALSE;
  return TRUE;
}

HWND WINAPI GetParent(HWND hwnd) {
  Window* w = OwnWindow(hwnd);
  return w ? w->parent : nullptr;
}

BOOL WINAPI ShowWindow(HWND hwnd, int show) {
  Window* w = OwnWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool was = w->visible;
  // Every show command but SW_HIDE shows the window. The host is told only on a change, and the
  // result is the visibility before the call.
  bool now = show != SW_HIDE;
  if (was != now) {
    w->visible = now;
    if (now) w->needsPaint = true;
    if (w->host) TheHost().ShowWindow(w->host, now);
  }
  return was ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* w = OwnWindow(hwnd);
  if (!w) return FALSE;
  // The layer paints nothing itself: a window that needs painting is asked
  // once, and DefWindowProcA's answer validates it.
  if (w->needsPaint && w->visible) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  Window* w = OwnWindow(hwnd);
  if (!w) return FALSE;
  w->needsPaint = true;
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT*) {
  Window* w = OwnWindow(hwnd);
  if (!w) return FALSE;
  w->needsPaint = false;
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = OwnWindow(hwnd);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  // The paint rectangle always covers the whole window: a 50x40 window gives {0, 0, 50, 40}.
  paint->rcPaint = {0, 0, w->w, w->h};
  w->needsPaint = false;
  paint->hdc = GetDC(hwnd);
  return paint->hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  // Nothing is sent for a null buffer or a count of zero or less.
  if (!text || maxCount <= 0) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = OwnWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
  }
  // DWLP_MSGRESULT is read here only for windows of the dialog class. For any other window that
  // index falls through to the extra bytes.
  if (w->cls && w->cls->proc == DialogWindowProc && index == DWLP_MSGRESULT) return w->messageResult;
  // Any other index is a byte offset into the window extra bytes, where a whole LONG_PTR must fit:
  // with an 8-byte LONG_PTR and 12 extra bytes, offsets 0 to 4 are valid.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, &w->extra[index], sizeof v);
    return v;
  }
  SetLastError(1413);  // ERROR_INVALID_INDEX
  return 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = OwnWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The old value is read through the getter. For an invalid index the getter sets error 1413 and
  // returns 0, and nothing is written below.
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_ID: w->id = static_cast<int>(value); return old;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
  }
  if (w->cls && w->cls->proc == DialogWindowProc && index == DWLP_MSGRESULT) {
    w->messageResult = value;
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
    std::memcpy(&w->extra[index], &value, sizeof value);
  return old;
}

// The 32-bit forms truncate the pointer-sized value to LONG.
LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }
LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}
