// The scenario of a simulated desktop run: one JSON object, every key
// optional (screen, clock, foreign windows, scripted input, registry, end
// time, snapshots). Start at SimParseScenario.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace winapi::sim {

struct SimForeignWindow {
  int x = 0, y = 0, w = 0, h = 0;
  uint16_t classWord = 0;
};

struct SimEvent {
  enum Type { Cursor, Press, Release, Click, Key, Destroy };
  uint64_t t = 0;  // virtual ms since start
  Type type = Cursor;
  int x = 0, y = 0;    // Cursor
  int button = 0;      // Press/Release: 0 left, 1 right, 2 middle
  int control = 0;     // Click
  unsigned key = 0;    // Key: virtual-key code
  bool shift = false;  // Key: with Shift held ("Shift+Tab")
};

struct SimSnapshotTime {
  enum Kind { Start, Exit, At };
  Kind kind = At;
  uint64_t t = 0;
};

// Registry paths compare case-insensitively, as Windows keys do.
struct SimCaseless {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct SimScenario {
  // 8, 16, 24 or 32 bits per pixel; 4 is a 16-colour display that GDI keeps
  // but cannot copy pixels of, for the program's unknown-depth path.
  int width = 1024, height = 768, bitsPerPixel = 32;
  uint32_t tickCount = 5000;
  uint32_t processId = 4000;  // what GetCurrentProcessId answers
  int64_t utcMs = 1767225600000;  // 2026-01-01T00:00:00Z
  int cursorX = -1, cursorY = -1;  // -1: the centre of the screen
  std::vector<SimForeignWindow> windows;  // topmost first
  std::vector<SimEvent> events;           // sorted by time, stable
  std::map<std::string, std::string, SimCaseless> registry;
  bool registryDeniesFullAccess = false;
  bool soundDevice = true;  // false: every PlaySound fails, as with no device
  int timerLimit = 10000;        // live timers before SetTimer fails
  int setTimerFailsAfter = -1;   // SetTimer calls that succeed before all fail (-1: never)
  // Resource names the program's module seems to lack (any type), so that
  // tests reach the paths of a missing resource. Compared without case.
  std::vector<std::string> hiddenResources;
  uint64_t until = 60000;
  // A message box that the scenario leaves alone is answered with OK this
  // long after it opens, so that a run never waits on one for good.
  uint64_t messageBoxAnswerMs = 500;
  std::string snapshotDir;
  std::vector<SimSnapshotTime> snapshotTimes;
};

// Parses a scenario; false with a message naming the bad key on bad input.
bool SimParseScenario(const std::string& json, SimScenario& out, std::string& error);

// Milliseconds since 1970 for "YYYY-MM-DDTHH:MM:SS[.mmm]Z"; false if malformed.
bool SimParseUtc(const std::string& text, int64_t& ms);

}  // namespace winapi::sim
