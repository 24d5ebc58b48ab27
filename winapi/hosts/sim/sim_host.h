// The simulated desktop as a Host: a virtual clock, the scripted input of a
// scenario, the screen model, and the trace of notable calls. Start at
// SimHost::Load (what a run or a test begins with) and SimHost::WaitEvent
// (where the clock moves).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "host.h"
#include "hosts/sim/sim_scenario.h"
#include "hosts/sim/sim_screen.h"

namespace winapi::sim {

struct SimMessageBox {
  std::string text, caption;  // UTF-8
};

class SimHost final : public Host {
 public:
  // Starts a new desktop from a scenario. `traceFile` null keeps the trace in
  // memory only (tests); otherwise every line is also written there.
  void Load(const SimScenario& scenario, std::FILE* traceFile);

  uint32_t TickCount() override;
  uint32_t ProcessId() override { return scenario_.processId; }
  HostTime SystemTime() override;
  bool WaitEvent(bool hasDeadline, uint32_t deadline, InputEvent& event) override;
  void CursorPos(int& x, int& y) override;

  int ScreenWidth() override { return ++widthAsks_, screen_.Width(); }
  int ScreenHeight() override { return ++heightAsks_, screen_.Height(); }
  int BitsPerPixel() override { return screen_.BitsPerPixel(); }
  void ReadScreen(int x, int y, int w, int h, uint8_t* dst, int dstStride) override;
  void WriteScreen(int x, int y, int w, int h, const uint8_t* src, int srcStride) override;
  void SetSystemPalette(const uint8_t (*rgb)[3], int first, int count) override;

  HostWindowId CreateWindow(WindowRole role, int x, int y, int w, int h) override;
  void PlaceWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking) override;
  void ShowWindow(HostWindowId id, bool visible) override;
  void PaintWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src, int srcStride) override;
  void DestroyWindow(HostWindowId id) override;
  void SetClassMark(HostWindowId id, uint16_t mark) override;
  HostWindowId WindowAt(int x, int y) override;
  uint16_t ClassMarkOf(HostWindowId id) override;
  bool IsOwnWindow(HostWindowId id) override;
  std::vector<HostWindowId> TopLevelWindows() override;
  void SetWindowCursor(HostWindowId id, const uint8_t* andMask, const uint8_t* xorMask, int hotX,
                       int hotY) override;

  bool PlaySound(const uint8_t* wave, uint32_t size, std::string_view name) override;
  bool StartProgram(const std::vector<std::string>& argv) override;
  bool ClassesRootValue(std::string_view keyPath, std::string& value) override;
  bool ClassesRootWritable() override;

  void MessageBoxOpened(std::string_view text, std::string_view caption) override;
  void MessageBoxClosed() override;

  void Trace(const char* event, std::initializer_list<TraceField> fields) override;

  // Test hooks: the user moves the cursor between two calls, and how often the
  // screen's width and height have been asked (GetSystemMetrics, display DCs).
  void MoveCursor(int x, int y) { cursorX_ = x, cursorY_ = y; }
  long WidthAsks() const { return widthAsks_; }
  long HeightAsks() const { return heightAsks_; }

  // For the test API and the exit handler.
  SimScreen& Screen() { return screen_; }
  // The lines kept in memory so far (none when the trace goes to a file).
  const std::vector<std::string>& TraceLines() const;
  uint64_t Now() const { return now_; }
  void Exiting(int code);
  // Writes the screen as a PNG file; false (with a message) when it cannot.
  bool WritePng(const std::string& path, std::string* error = nullptr);

 private:
  void AdvanceTo(uint64_t t);
  bool AnswerMessageBox(uint64_t target, InputEvent& event);
  void TakeSnapshot(const std::string& label);

  SimScenario scenario_;
  SimScreen screen_;
  uint64_t now_ = 0;
  size_t nextEvent_ = 0;
  size_t nextSnapshot_ = 0;  // into timedSnapshots_
  std::vector<uint64_t> timedSnapshots_;
  int cursorX_ = 0, cursorY_ = 0;
  std::FILE* traceFile_ = nullptr;
  // The line being written, reused for every event, and the lines kept in
  // memory back to back with their end offsets. All three keep their capacity
  // across loads, so a run allocates for its trace only while the trace grows
  // past the longest one before it.
  std::string line_;
  std::string kept_;
  std::vector<size_t> keptEnds_;
  mutable std::vector<std::string> keptLines_;  // TraceLines, filled in on demand
  bool exited_ = false;
  // When each open message box is answered for the scenario, innermost last.
  std::vector<uint64_t> answerDue_;
  long widthAsks_ = 0, heightAsks_ = 0;  // never reset: tests compare before and after
};

// The one simulated desktop of the process, made on first use.
SimHost& TheSimHost();

}  // namespace winapi::sim
