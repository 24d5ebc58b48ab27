// Input: the host's button, key, control-click and destroy events become
// messages for the right window. A button goes to our window under the
// event's point only (there is no implicit capture: a release outside our windows
// reaches nobody). Keys go to the focused window. Start at DeliverHostInput.
#include "kernel32/layer_state.h"
#include "user32/user_internal.h"

namespace winapi {

namespace {

struct InputState {
  HWND focus = nullptr;
  HWND capture = nullptr;
  bool buttons[3] = {false, false, false};
  bool keys[256] = {};
};

InputState& TheInput() {
  static InputState* input = [] {
    OnLayerReset([] { TheInput() = InputState(); });
    return new InputState;
  }();
  return *input;
}

WPARAM ButtonFlags(const InputState& s) {
  return (s.buttons[0] ? MK_LBUTTON : 0) | (s.buttons[1] ? MK_RBUTTON : 0) | (s.buttons[2] ? MK_MBUTTON : 0);
}

void DeliverButton(const InputEvent& e) {
  InputState& s = TheInput();
  bool down = e.type == InputEvent::ButtonDown;
  int b = e.button < 0 || e.button > 2 ? 0 : e.button;
  s.buttons[b] = down;
  HWND target = s.capture;
  if (!target) {
    HostWindowId id = TheHost().WindowAt(e.x, e.y);
    if (!id || !TheHost().IsOwnWindow(id)) return;  // not ours: nobody here hears it
    HWND top = WindowOfHost(id);
    if (!top) return;
    target = ChildAtPoint(top, e.x, e.y);
  }
  Window* w = OwnWindow(target);
  if (!w) return;
  static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  POINT o = ScreenOrigin(*w);
  MSG m{target, down ? kDown[b] : kUp[b], ButtonFlags(s),
        MAKELPARAM(e.x - o.x, e.y - o.y), 0, {e.x, e.y}};
  QueueInput(m);
}

HWND KeyTarget() {
  InputState& s = TheInput();
  if (OwnWindow(s.focus)) return s.focus;
  if (HWND dialog = ActiveDialog()) return dialog;
  // No focus: the newest visible top-level window of ours.
  std::vector<HWND> tops = OwnTopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (Window* w = OwnWindow(*it); w && w->visible) return *it;
  return nullptr;
}

}  // namespace

void DeliverHostInput(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::ButtonDown:
    case InputEvent::ButtonUp:
      DeliverButton(e);
      break;
    case InputEvent::Key: {
      HWND target = KeyTarget();
      if (!target) break;
      unsigned vk = e.key & 0xff;
      // Shift reads as held from this key on until a key without it, so
      // that GetKeyState(VK_SHIFT) tells a Shift+Tab from a Tab.
      TheInput().keys[VK_SHIFT] = e.shift;
      QueueInput(MSG{target, WM_KEYDOWN, vk, 1, 0, {0, 0}});
      QueueInput(MSG{target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u), 0, {0, 0}});
      break;
    }
    case InputEvent::ClickControl: {
      HWND dialog = ActiveDialog();
      if (!dialog) break;
      // A control that exists is clicked as the user would click it: the left
      // button pressed and released at its centre, each hit-tested like any
      // press, so whatever covers the control there takes the click instead.
      // The cursor stays where it is. An id without a control still reaches
      // the dialog as its command, as a keyboard accelerator would.
      RECT r;
      if (HWND control = GetDlgItem(dialog, e.control); control && GetWindowRect(control, &r)) {
        InputEvent press;
        press.button = 0;
        press.x = r.left + (r.right - r.left) / 2;
        press.y = r.top + (r.bottom - r.top) / 2;
        press.type = InputEvent::ButtonDown;
        DeliverButton(press);
        press.type = InputEvent::ButtonUp;
        DeliverButton(press);
      } else {
        QueueInput(MSG{dialog, WM_COMMAND, MAKEWPARAM(e.control, BN_CLICKED), 0, 0, {0, 0}});
      }
      break;
    }
    case InputEvent::DestroyAll:
      // The system takes the program's windows away: each hears WM_DESTROY.
      for (HWND top : OwnTopLevelWindows())
        if (Window* w = OwnWindow(top); w && !w->destroying) DestroyWindow(top);
      break;
    case InputEvent::None:
      break;
  }
}

}  // namespace winapi

using namespace winapi;

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  int x, y;
  TheHost().CursorPos(x, y);
  point->x = x;
  point->y = y;
  TheHost().Trace("cursor", {{"x", x}, {"y", y}});
  return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
  InputState& s = TheInput();
  HWND previous = s.capture;
  s.capture = OwnWindow(hwnd) ? hwnd : nullptr;
  return previous;
}

BOOL WINAPI ReleaseCapture(void) {
  TheInput().capture = nullptr;
  return TRUE;
}

HWND WINAPI GetCapture(void) { return TheInput().capture; }

HWND WINAPI GetFocus(void) {
  InputState& s = TheInput();
  return OwnWindow(s.focus) ? s.focus : nullptr;
}

HWND WINAPI SetFocus(HWND hwnd) {
  InputState& s = TheInput();
  HWND previous = GetFocus();
  if (hwnd && !OwnWindow(hwnd)) return nullptr;
  s.focus = hwnd;
  if (previous && previous != hwnd) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && previous != hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) { return OwnWindow(hwnd) ? TRUE : FALSE; }

SHORT WINAPI GetKeyState(int vk) {
  InputState& s = TheInput();
  bool down = vk == VK_LBUTTON ? s.buttons[0]
              : vk == VK_RBUTTON ? s.buttons[1]
              : vk == VK_MBUTTON ? s.buttons[2]
                                 : (vk > 0 && vk < 256 && s.keys[vk]);
  return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetAsyncKeyState(int vk) { return GetKeyState(vk); }
