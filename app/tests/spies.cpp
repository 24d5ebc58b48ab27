// The wrapped calls behind spies.h. The linker sends the program's calls of
// RegisterClassExA, CreateWindowExA and DefWindowProcA here (the __wrap_
// names) and ours on to the layer (the __real_ names). The names are the
// functions' C++ symbols, as the layer defines them.
#include "app/tests/spies.h"

// The layer's own functions, reached past the wrapping. Weak, so that the
// binary still links (and the tests then say why they fail) without --wrap.
ATOM RealRegisterClassExA(const WNDCLASSEXA* wc) asm("__real__Z16RegisterClassExAPK14tagWNDCLASSEXA")
    __attribute__((weak));
HWND RealCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                         LPVOID param) asm("__real__Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv")
    __attribute__((weak));
LRESULT RealDefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) asm(
    "__real__Z14DefWindowProcAP6HWND__jml") __attribute__((weak));

namespace spies {

State& Spies() {
  static State state;
  return state;
}

void Reset() {
  const bool wrapped = Spies().wrapped;
  Spies() = State{};
  Spies().wrapped = wrapped;
}

}  // namespace spies

using spies::Spies;

ATOM SpyRegisterClassExA(const WNDCLASSEXA* wc) asm("__wrap__Z16RegisterClassExAPK14tagWNDCLASSEXA");
ATOM SpyRegisterClassExA(const WNDCLASSEXA* wc) {
  Spies().wrapped = true;
  if (wc != nullptr) {
    Spies().classes.push_back(*wc);
    Spies().classNames.emplace_back(wc->lpszClassName != nullptr ? wc->lpszClassName : "");
  }
  if (Spies().failRegisterClass) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return RealRegisterClassExA(wc);
}

HWND SpyCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
    asm("__wrap__Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv");
HWND SpyCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  Spies().wrapped = true;
  Spies().windows.push_back({exStyle, className != nullptr ? className : "",
                             windowName != nullptr ? windowName : "", style, x, y, width, height, parent,
                             menu, instance, param});
  if (Spies().failCreateWindow) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return RealCreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                             instance, param);
}

LRESULT SpyDefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    asm("__wrap__Z14DefWindowProcAP6HWND__jml");
LRESULT SpyDefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Spies().wrapped = true;
  const LRESULT result = RealDefWindowProcA(hwnd, message, wParam, lParam);
  Spies().defWindowCalls.push_back({hwnd, message, wParam, lParam, result});
  return result;
}
