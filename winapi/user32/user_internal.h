// USER32's own state, shared by its files: window classes, the window
// objects behind HWNDs, and the hooks between the queue, the timers and the
// input. Start at Window (what an HWND is) and UserState.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handles.h"
#include "host.h"
#include "windows.h"

namespace winapi {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  std::vector<uint8_t> extra;  // class extra bytes; the word at 0 marks pet windows
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr, smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool builtin = false;
};

struct Window : Object {
  static constexpr Kind kKind = Kind::Window;
  Window() : Object(Kind::Window) {}

  HWND handle = nullptr;
  WindowClass* cls = nullptr;  // null for the desktop and other processes' windows
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, w = 0, h = 0;  // top-level: screen; child: parent's client area
  HWND parent = nullptr;
  int id = 0;  // a child's control id
  bool visible = false;
  bool foreign = false;  // another process's window, seen through WindowFromPoint
  bool desktop = false;
  bool destroying = false;
  bool needsPaint = false;
  HostWindowId host = 0;
  HINSTANCE instance = nullptr;
  std::string text;  // in the ANSI code page
  std::vector<uint8_t> extra;
  LONG_PTR userData = 0;
  std::vector<HWND> children;

  // Dialogs.
  DLGPROC dialogProc = nullptr;
  LONG_PTR messageResult = 0;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;

  // Buttons.
  UINT check = BST_UNCHECKED;
  HANDLE image = nullptr;

  bool TopLevel() const { return !(style & WS_CHILD) && !desktop && !foreign; }
};

// The window behind a handle of this process that has not been destroyed yet
// (null for other processes' windows and the desktop).
Window* OwnWindow(HWND hwnd);
// Any window object: ours, the desktop, or a proxy of another process's window.
Window* AnyWindow(HWND hwnd);

// The HWND of a host window: ours from the map, others as a proxy made on demand.
HWND WindowOfHost(HostWindowId id);
// Our top-level windows, in creation order.
std::vector<HWND> OwnTopLevelWindows();
// The deepest visible child of `top` under a screen point (or `top` itself).
HWND ChildAtPoint(HWND top, int x, int y);
// A window's origin on the screen.
POINT ScreenOrigin(const Window& w);

WindowClass* FindClass(LPCSTR name);
// Hands the class cursor of a new top-level window to the host (cursoricon.cpp).
void ApplyClassCursor(Window& w);
void EnsureBuiltinClasses();

// Queue hooks.
void QueueInput(const MSG& msg);
void ForgetWindowMessages(HWND hwnd);
void DeliverHostInput(const InputEvent& event);

// Timer hooks (timer.cpp).
bool TakeDueTimer(HWND filter, UINT min, UINT max, bool remove, MSG& out);
bool NextTimerDue(HWND filter, UINT min, UINT max, uint32_t& due);
void KillWindowTimers(HWND hwnd);

// Dialogs (dialog.cpp).
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND ActiveDialog();

// Whether a message passes a GetMessage/PeekMessage filter.
inline bool PassesFilter(const MSG& m, HWND hwnd, UINT min, UINT max) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

}  // namespace winapi
