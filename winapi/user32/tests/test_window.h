// A small window for the layer's tests: a class whose procedure records
// every message it hears, and a message loop that runs until the quit
// message. Start at TestWindows::Make.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/sim/sim.h"

struct Heard {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint64_t at;  // virtual ms
};

// What the procedure heard, and what it does on top of DefWindowProcA.
inline std::vector<Heard>& HeardLog() {
  static std::vector<Heard> log;
  return log;
}
inline std::function<void(HWND, UINT, WPARAM, LPARAM)>& OnMessage() {
  static std::function<void(HWND, UINT, WPARAM, LPARAM)> f;
  return f;
}

inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  HeardLog().push_back({h, m, w, l, sim::Now()});
  if (OnMessage()) OnMessage()(h, m, w, l);
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, m, w, l);
}

// Resets the desktop to `scenario` and registers the class "TestPet" with
// two class extra bytes, as the pet's class has.
inline void ResetWithClass(const std::string& scenario) {
  std::string error;
  if (!sim::Reset(scenario, &error)) throw std::runtime_error(error);
  HeardLog().clear();
  OnMessage() = nullptr;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecordingProc;
  wc.cbClsExtra = 2;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TestPet";
  RegisterClassExA(&wc);
}

inline HWND MakePopup(int x, int y, int w, int h) {
  return CreateWindowExA(0, "TestPet", "TestPet", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

inline int RunLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

inline std::vector<Heard> HeardOnly(UINT message) {
  std::vector<Heard> out;
  for (const Heard& h : HeardLog())
    if (h.message == message) out.push_back(h);
  return out;
}
