// The built-in control classes of dialogs: Button (push buttons, check
// boxes, group boxes, bitmap buttons) and Static. A click, by the mouse, by
// Space or by BM_CLICK, makes the button's WM_COMMAND to its parent; check
// marks change only by message unless the box is an automatic one. Every
// change of look repaints the dialog (dlgpaint.cpp). Start at ButtonProc.
#include "kernel32/codepage.h"
#include "user32/dlg_internal.h"
#include "user32/dlgtemplate.h"

namespace winapi {

namespace {

bool IsGroupBox(const Window& w) { return (w.style & BS_TYPEMASK) == BS_GROUPBOX; }

void Repaint(const Window& w) {
  if (w.style & WS_CHILD) RepaintDialog(w.parent);
}

void Click(HWND hwnd) {
  Window* w = OwnWindow(hwnd);
  if (!w || IsGroupBox(*w)) return;
  if ((w->style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
    SendMessageA(hwnd, BM_SETCHECK, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  if ((w = OwnWindow(hwnd)))
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

void SetPressed(HWND hwnd, bool pressed) {
  ControlState& s = ControlStateOf(hwnd);
  if (s.pressed == pressed) return;
  s.pressed = pressed;
  if (Window* w = OwnWindow(hwnd)) Repaint(*w);
}

// Whether a mouse message's point (client coordinates in lParam) lies on the control.
bool PointInside(HWND hwnd, LPARAM lParam) {
  RECT r;
  const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  return GetClientRect(hwnd, &r) && x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

// What both control classes do alike: text, focus look, and their end.
bool CommonMessage(HWND hwnd, Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_SETTEXT:
      result = DefWindowProcA(hwnd, message, wParam, lParam);
      if (Window* again = OwnWindow(hwnd)) Repaint(*again);
      return true;
    case WM_NCDESTROY:
      ForgetDialogWindow(hwnd);
      result = DefWindowProcA(hwnd, message, wParam, lParam);
      return true;
  }
  (void)w;
  return false;
}

}  // namespace

std::u32string ControlText(HWND control) {
  Window* w = OwnWindow(control);
  if (!w) return {};
  ControlState& s = ControlStateOf(control);
  // The template's Unicode text, unless the program has set another since.
  if (!s.text.empty() && s.ansiSource == w->text) return s.text;
  return Utf8ToUtf32(AnsiToUtf8(w->text));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w) return 0;
  LRESULT result = 0;
  if (CommonMessage(hwnd, *w, message, wParam, lParam, result)) return result;
  switch (message) {
    case BM_GETCHECK:
      return w->check;
    case BM_SETCHECK:
      if (w->check != static_cast<UINT>(wParam)) {
        w->check = static_cast<UINT>(wParam);
        Repaint(*w);
      }
      return 0;
    case BM_GETSTATE:
      return w->check | (ControlStateOf(hwnd).pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPressed(hwnd, wParam != 0);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(w->image);
    case BM_SETIMAGE: {
      HANDLE old = w->image;
      w->image = reinterpret_cast<HANDLE>(lParam);
      Repaint(*w);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_CLICK:
      // As a press and release of the mouse: the button takes the focus.
      if (IsGroupBox(*w)) return 0;
      SetFocus(hwnd);
      Click(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      if (IsGroupBox(*w)) return 0;
      SetFocus(hwnd);
      SetCapture(hwnd);
      SetPressed(hwnd, true);
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = ControlStateOf(hwnd).pressed;
      if (GetCapture() == hwnd) ReleaseCapture();
      SetPressed(hwnd, false);
      // A release away from the button takes the press back.
      if (wasPressed && PointInside(hwnd, lParam)) Click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !IsGroupBox(*w)) SetPressed(hwnd, true);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && ControlStateOf(hwnd).pressed) {
        SetPressed(hwnd, false);
        Click(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      Repaint(*w);
      return 0;
    case WM_KILLFOCUS:
      ControlStateOf(hwnd).pressed = false;
      Repaint(*w);
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w) return 0;
  LRESULT result = 0;
  if (CommonMessage(hwnd, *w, message, wParam, lParam, result)) return result;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace winapi
