// Timers: SetTimer arms (or re-arms, replacing a timer of the same id on the
// same window, counting from the arming), KillTimer stops. A timer's
// WM_TIMER is made when the queue is read and the timer is due, so at most
// one is ever pending per timer. Start at TakeDueTimer.

#include <algorithm>

#include "hosts/sim/sim_failures.h"
#include "kernel32/layer_state.h"
#include "user32/user_internal.h"

namespace winapi {

namespace {

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint32_t due;   // tick count at which the next WM_TIMER is due
  uint64_t armed;  // order of arming, to break ties
};

struct Timers {
  std::vector<Timer> list;
  uint64_t arms = 0;
  UINT_PTR nextThreadId = 1;
  int limit = 10000;  // live timers, as a Windows session allows
  int failAfter = -1;
  int calls = 0;
};

Timers& TheTimers() {
  static Timers* timers = [] {
    OnLayerReset([] {
      Timers& t = TheTimers();
      int limit = t.limit, failAfter = t.failAfter;  // kept: the host sets them per scenario
      t = Timers();
      t.limit = limit;
      t.failAfter = failAfter;
    });
    return new Timers;
  }();
  return *timers;
}

int32_t Until(uint32_t due) { return static_cast<int32_t>(due - TheHost().TickCount()); }

bool Passes(const Timer& t, HWND hwnd, UINT min, UINT max) {
  MSG m{t.hwnd, WM_TIMER, t.id, 0, 0, {0, 0}};
  return PassesFilter(m, hwnd, min, max);
}

}  // namespace

bool TakeDueTimer(HWND hwnd, UINT min, UINT max, bool remove, MSG& out) {
  Timers& ts = TheTimers();
  Timer* best = nullptr;
  for (Timer& t : ts.list) {
    if (!Passes(t, hwnd, min, max) || Until(t.due) > 0) continue;
    if (!best || static_cast<int32_t>(t.due - best->due) < 0 ||
        (t.due == best->due && t.armed < best->armed))
      best = &t;
  }
  if (!best) return false;
  out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), TheHost().TickCount(), {0, 0}};
  int x, y;
  TheHost().MessageCursorPos(x, y);
  out.pt = {x, y};
  // The next one counts from now: a late timer does not fire twice to catch up.
  if (remove) best->due = TheHost().TickCount() + best->elapse;
  return true;
}

bool NextTimerDue(HWND hwnd, UINT min, UINT max, uint32_t& due) {
  bool found = false;
  for (const Timer& t : TheTimers().list) {
    if (!Passes(t, hwnd, min, max)) continue;
    if (!found || static_cast<int32_t>(t.due - due) < 0) due = t.due;
    found = true;
  }
  return found;
}

void KillWindowTimers(HWND hwnd) {
  auto& list = TheTimers().list;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
             list.end());
}

void ConfigureTimerFailures(int limit, int failAfter) {
  Timers& ts = TheTimers();
  ts.limit = limit;
  ts.failAfter = failAfter;
  ts.calls = 0;
}

}  // namespace winapi

using namespace winapi;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Timers& ts = TheTimers();
  ++ts.calls;
  auto fail = [&](DWORD error) -> UINT_PTR {
    TheHost().Trace("SetTimer", {{"ms", static_cast<long long>(elapse)}, {"ok", 0LL},
                                 {"id", static_cast<long long>(id)}});
    SetLastError(error);
    return 0;
  };
  if (hwnd && (!OwnWindow(hwnd) || OwnWindow(hwnd)->destroying)) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (ts.failAfter >= 0 && ts.calls > ts.failAfter) return fail(ERROR_NOT_ENOUGH_MEMORY);
  UINT interval = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  // A thread timer (no window) gets an id of its own unless it names one of its own.
  Timer* existing = nullptr;
  for (Timer& t : ts.list)
    if (t.hwnd == hwnd && t.id == id) existing = &t;
  if (!hwnd && !existing) id = ts.nextThreadId++;
  if (!existing) {
    if (static_cast<int>(ts.list.size()) >= ts.limit) return fail(ERROR_NOT_ENOUGH_MEMORY);
    ts.list.push_back(Timer{hwnd, id, 0, nullptr, 0, 0});
    existing = &ts.list.back();
  }
  existing->elapse = interval;
  existing->proc = proc;
  existing->due = TheHost().TickCount() + interval;
  existing->armed = ts.arms++;
  TheHost().Trace("SetTimer", {{"ms", static_cast<long long>(elapse)}, {"ok", 1LL},
                               {"id", static_cast<long long>(id)}});
  // A window timer's result only has to be nonzero: id 0 is a valid id.
  return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  auto& list = TheTimers().list;
  auto it = std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  bool found = it != list.end();
  if (found) list.erase(it);
  TheHost().Trace("KillTimer", {{"ok", found ? 1LL : 0LL}, {"id", static_cast<long long>(id)}});
  if (!found) SetLastError(ERROR_INVALID_PARAMETER);
  return found ? TRUE : FALSE;
}
