// GetTickCount and GetSystemTime: both ask the host, which owns the clock
// (virtual on the simulated desktop, real on X11).
#include "host.h"
#include "windows.h"

DWORD WINAPI GetTickCount(void) { return winapi::TheHost().TickCount(); }

void WINAPI GetSystemTime(LPSYSTEMTIME out) {
  if (!out) return;
  winapi::HostTime t = winapi::TheHost().SystemTime();
  out->wYear = static_cast<WORD>(t.year);
  out->wMonth = static_cast<WORD>(t.month);
  out->wDayOfWeek = static_cast<WORD>(t.dayOfWeek);
  out->wDay = static_cast<WORD>(t.day);
  out->wHour = static_cast<WORD>(t.hour);
  out->wMinute = static_cast<WORD>(t.minute);
  out->wSecond = static_cast<WORD>(t.second);
  out->wMilliseconds = static_cast<WORD>(t.milliseconds);
}

// The layer keeps no time zone: local time is UTC.
void WINAPI GetLocalTime(LPSYSTEMTIME out) { GetSystemTime(out); }
