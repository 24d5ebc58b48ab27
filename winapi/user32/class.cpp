// Window classes: RegisterClassExA/RegisterClassA, the built-in Button,
// Static and dialog classes, and the class words that pet windows carry
// (SetClassWord, GetClassWord, which also reads other processes' marks).
#include <strings.h>

#include "kernel32/layer_state.h"
#include "user32/user_internal.h"

namespace winapi {

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);

namespace {

struct Classes {
  std::vector<std::unique_ptr<WindowClass>> live;
  std::vector<std::unique_ptr<WindowClass>> retired;  // windows of a reset may still point here
  ATOM nextAtom = 0xC000;                             // registered classes get atoms from here
};

Classes& TheClasses() {
  static Classes* classes = [] {
    OnLayerReset([] {
      Classes& c = TheClasses();
      for (auto& cls : c.live) c.retired.push_back(std::move(cls));
      c.live.clear();
    });
    return new Classes;
  }();
  return *classes;
}

WindowClass* Add(std::unique_ptr<WindowClass> cls) {
  Classes& c = TheClasses();
  cls->atom = c.nextAtom++;
  c.live.push_back(std::move(cls));
  return c.live.back().get();
}

void AddBuiltin(const char* name, WNDPROC proc, int windowExtra) {
  auto cls = std::make_unique<WindowClass>();
  cls->name = name;
  cls->proc = proc;
  cls->windowExtra = windowExtra;
  cls->builtin = true;
  Add(std::move(cls));
}

}  // namespace

void EnsureBuiltinClasses() {
  for (auto& cls : TheClasses().live)
    if (cls->builtin) return;
  AddBuiltin("Button", ButtonProc, 0);
  AddBuiltin("Static", StaticProc, 0);
  AddBuiltin("#32770", DialogWindowProc, 30);  // the standard dialog class
}

WindowClass* FindClass(LPCSTR name) {
  EnsureBuiltinClasses();
  if (!name) return nullptr;
  // From the newest: a registered class of the same name hides a built-in
  // one, as an application class does on Windows.
  auto& live = TheClasses().live;
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    auto& cls = *it;
    if (IS_INTRESOURCE(name)) {
      if (cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))) return cls.get();
    } else if (strcasecmp(cls->name.c_str(), name) == 0) {
      return cls.get();
    }
  }
  return nullptr;
}

}  // namespace winapi

using namespace winapi;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || !wc->lpfnWndProc ||
      wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 || wc->cbWndExtra > 40) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IS_INTRESOURCE(wc->lpszClassName)) {
    WindowClass* existing = FindClass(wc->lpszClassName);
    if (existing && !existing->builtin) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto cls = std::make_unique<WindowClass>();
  cls->name = IS_INTRESOURCE(wc->lpszClassName) ? std::string() : wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  cls->windowExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->smallIcon = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  return Add(std::move(cls))->atom;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR, HINSTANCE) {
  // Classes live as long as the program; windows may still use them.
  return TRUE;
}

WORD WINAPI GetClassWord(HWND hwnd, int index) {
  Window* w = AnyWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->foreign) {
    // Another process's window: only its mark at index 0 can be read here.
    return index == 0 ? TheHost().ClassMarkOf(w->host) : 0;
  }
  if (!w->cls) return 0;  // the desktop has no class words
  if (index == GCW_ATOM) return w->cls->atom;
  if (index < 0 || static_cast<size_t>(index) + 2 > w->cls->extra.size()) {
    SetLastError(1413);  // ERROR_INVALID_INDEX
    return 0;
  }
  return static_cast<WORD>(w->cls->extra[index] | w->cls->extra[index + 1] << 8);
}

WORD WINAPI SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = OwnWindow(hwnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index < 0 || static_cast<size_t>(index) + 2 > w->cls->extra.size()) {
    SetLastError(1413);  // ERROR_INVALID_INDEX
    return 0;
  }
  WindowClass* cls = w->cls;
  WORD previous = static_cast<WORD>(cls->extra[index] | cls->extra[index + 1] << 8);
  cls->extra[index] = static_cast<uint8_t>(value);
  cls->extra[index + 1] = static_cast<uint8_t>(value >> 8);
  // The word at index 0 is what other processes read through the host:
  // every window of the class shows the new mark.
  if (index == 0)
    for (HWND top : OwnTopLevelWindows())
      if (Window* tw = OwnWindow(top); tw && tw->cls == cls) TheHost().SetClassMark(tw->host, value);
  return previous;
}
