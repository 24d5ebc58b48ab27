// The keyboard interface of dialogs, as IsDialogMessage gives it: Tab and
// Shift+Tab move the focus through the WS_TABSTOP controls in template order,
// Enter presses the focused push button (else the default one, else IDOK),
// Escape sends IDCANCEL. Space is the button's own (controls.cpp).
// Start at HandleDialogKey.
#include <algorithm>

#include "user32/dlg_internal.h"

namespace winapi {

namespace {

bool IsTabStop(const Window& w) {
  return (w.style & WS_TABSTOP) && w.visible && !(w.style & WS_DISABLED);
}

void Command(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

bool IsPushButton(const Window& w) {
  if (!w.cls || w.cls->name != "Button") return false;
  DWORD type = w.style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
  Window* d = OwnWindow(dialog);
  if (!d) return nullptr;
  std::vector<HWND> stops;
  for (HWND c : d->children)
    if (Window* cw = OwnWindow(c); cw && IsTabStop(*cw)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  // `from` may be any control: the walk starts from its place among all children.
  auto all = d->children;
  auto at = std::find(all.begin(), all.end(), from);
  if (at == all.end()) return backwards ? stops.back() : stops.front();
  size_t n = all.size(), start = static_cast<size_t>(at - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    size_t i = backwards ? (start + n - step) % n : (start + step) % n;
    if (Window* cw = OwnWindow(all[i]); cw && IsTabStop(*cw)) return all[i];
  }
  return nullptr;
}

HWND ShownDefaultButton(HWND dialog) {
  HWND focus = GetFocus();
  Window* f = OwnWindow(focus);
  if (f && f->parent == dialog && (f->style & WS_CHILD) && IsPushButton(*f)) return focus;
  DialogState* s = DialogStateOf(dialog);
  return s && s->defaultId ? GetDlgItem(dialog, s->defaultId) : nullptr;
}

bool HandleDialogKey(HWND dialog, const MSG& msg) {
  if (msg.message == WM_CHAR)
    return msg.wParam == '\t' || msg.wParam == '\r' || msg.wParam == 0x1B;  // used up by their keys
  if (msg.message != WM_KEYDOWN) return false;
  switch (msg.wParam) {
    case VK_TAB: {
      bool backwards = GetKeyState(VK_SHIFT) < 0;
      HWND focus = GetFocus();
      Window* f = OwnWindow(focus);
      HWND from = f && f->parent == dialog ? focus : nullptr;
      if (HWND next = NextTabStop(dialog, from, backwards)) SetFocus(next);
      return true;
    }
    case VK_ESCAPE:
      Command(dialog, IDCANCEL);
      return true;
    case VK_RETURN: {
      HWND focus = GetFocus();
      Window* f = OwnWindow(focus);
      if (f && f->parent == dialog && IsPushButton(*f)) {
        Command(dialog, f->id);
        return true;
      }
      DialogState* s = DialogStateOf(dialog);
      Command(dialog, s && s->defaultId ? s->defaultId : IDOK);
      return true;
    }
  }
  return false;
}

}  // namespace winapi
