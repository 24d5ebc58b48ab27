// The built-in control classes of dialogs: Button (push buttons, check
// boxes, group boxes, bitmap buttons) and Static. A click makes the
// button's WM_COMMAND to its parent; check marks change only by message
// unless the box is an automatic one.
#include "user32/user_internal.h"

namespace winapi {

void RepaintDialogFace(HWND dialog);

namespace {

void Click(HWND hwnd, Window& w) {
  DWORD type = w.style & BS_TYPEMASK;
  if (type == BS_AUTOCHECKBOX) SendMessageA(hwnd, BM_SETCHECK, w.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  if (type == BS_GROUPBOX) return;
  SendMessageA(w.parent, WM_COMMAND, MAKEWPARAM(w.id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w) return 0;
  switch (message) {
    case BM_GETCHECK:
      return w->check;
    case BM_SETCHECK:
      w->check = static_cast<UINT>(wParam);
      RepaintDialogFace(w->parent);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(w->image);
    case BM_SETIMAGE: {
      HANDLE old = w->image;
      w->image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_CLICK:
    case WM_LBUTTONUP:
      Click(hwnd, *w);
      return 0;
    case WM_LBUTTONDOWN:
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace winapi
