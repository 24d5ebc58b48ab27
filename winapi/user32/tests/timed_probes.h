// Checks that run at a chosen virtual time from inside a message loop (the
// dialog's modal loop included): At(t, f) arms a thread timer that runs f
// once. Shared by the layer's dialog and message box tests and the options
// dialog's scenario runs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

#include "hosts/sim/sim.h"

namespace probes {

inline std::map<UINT_PTR, std::function<void()>>& Pending() {
  static std::map<UINT_PTR, std::function<void()>> pending;
  return pending;
}

inline void CALLBACK RunProbe(HWND, UINT, UINT_PTR id, DWORD) {
  auto f = Pending()[id];
  KillTimer(nullptr, id);
  Pending().erase(id);
  if (f) f();
}

inline void At(uint64_t t, std::function<void()> f) {
  Pending()[SetTimer(nullptr, 0, static_cast<UINT>(t - sim::Now()), RunProbe)] = std::move(f);
}

// The dialog showing now: the parent of the focused control.
inline HWND ShowingDialog() { return GetParent(GetFocus()); }

}  // namespace probes
