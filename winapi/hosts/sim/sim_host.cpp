// The simulated desktop host: virtual clock, scripted input, trace, and the
// Host calls that the screen model serves. TheHost() makes it on first use
// from the process's arguments (kibbo-sim SCENARIO.json [TRACE.jsonl]).
#include "hosts/sim/sim_host.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "handles.h"
#include "hosts/sim/sim_failures.h"
#include "hosts/sim/sim_messagebox.h"
#include "kernel32/process.h"
#include "trace.h"

namespace winapi::sim {

namespace {

// How long past `until` a program may go on waiting before the run is
// declared stuck (it ignored WM_DESTROY or has nothing left to wait for).
constexpr uint64_t kGraceAfterUntil = 60000;

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

HostTime TimeAt(int64_t ms) {
  HostTime t{};
  int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
  int64_t rest = ms - days * 86400000;
  CivilFromDays(days, t.year, t.month, t.day);
  t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.milliseconds = static_cast<int>(rest % 1000);
  return t;
}

std::string IsoUtc(int64_t ms) {
  HostTime t = TimeAt(ms);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string out = text;
  if (t.milliseconds) {
    std::snprintf(text, sizeof text, ".%03d", t.milliseconds);
    out += text;
  }
  return out + "Z";
}

}  // namespace

void SimHost::Load(const SimScenario& scenario, std::FILE* traceFile) {
  scenario_ = scenario;
  // `until` is one more scripted event: the system takes the windows away.
  SimEvent end;
  end.t = scenario_.until;
  end.type = SimEvent::Destroy;
  auto at = std::upper_bound(scenario_.events.begin(), scenario_.events.end(), end,
                             [](const SimEvent& a, const SimEvent& b) { return a.t < b.t; });
  scenario_.events.insert(at, end);

  ConfigureTimerFailures(scenario_.timerLimit, scenario_.setTimerFailsAfter);
  HideProgramResources(scenario_.hiddenResources);
  screen_.Init(scenario_.width, scenario_.height, scenario_.bitsPerPixel);
  for (const SimForeignWindow& w : scenario_.windows) screen_.AddForeign(w.x, w.y, w.w, w.h, w.classWord);
  now_ = 0;
  nextEvent_ = 0;
  cursorX_ = scenario_.cursorX >= 0 ? scenario_.cursorX : scenario_.width / 2;
  cursorY_ = scenario_.cursorY >= 0 ? scenario_.cursorY : scenario_.height / 2;
  if (traceFile_ && traceFile_ != traceFile && traceFile_ != stdout) std::fclose(traceFile_);
  traceFile_ = traceFile;
  kept_.clear();
  keptEnds_.clear();
  keptLines_.clear();
  exited_ = false;
  answerDue_.clear();
  timedSnapshots_.clear();
  for (const SimSnapshotTime& s : scenario_.snapshotTimes)
    if (s.kind == SimSnapshotTime::At) timedSnapshots_.push_back(s.t);
  std::sort(timedSnapshots_.begin(), timedSnapshots_.end());
  timedSnapshots_.erase(std::unique(timedSnapshots_.begin(), timedSnapshots_.end()), timedSnapshots_.end());
  nextSnapshot_ = 0;

  Trace("start", {{"tickCount", static_cast<long long>(scenario_.tickCount)},
                  {"utc", IsoUtc(scenario_.utcMs)},
                  {"width", scenario_.width},
                  {"height", scenario_.height},
                  {"bitsPerPixel", scenario_.bitsPerPixel}});
  for (const SimSnapshotTime& s : scenario_.snapshotTimes)
    if (s.kind == SimSnapshotTime::Start) TakeSnapshot("start");
}

uint32_t SimHost::TickCount() { return static_cast<uint32_t>(scenario_.tickCount + now_); }

HostTime SimHost::SystemTime() { return TimeAt(scenario_.utcMs + static_cast<int64_t>(now_)); }

void SimHost::AdvanceTo(uint64_t t) {
  while (nextSnapshot_ < timedSnapshots_.size() && timedSnapshots_[nextSnapshot_] <= t) {
    uint64_t at = timedSnapshots_[nextSnapshot_++];
    TakeSnapshot(std::to_string(at));
  }
  if (t > now_) now_ = t;
}

bool SimHost::WaitEvent(bool hasDeadline, uint32_t deadline, InputEvent& event) {
  uint64_t target = std::numeric_limits<uint64_t>::max();
  if (hasDeadline) {
    int32_t wait = static_cast<int32_t>(deadline - TickCount());
    target = now_ + static_cast<uint64_t>(std::max(wait, 0));
  }
  // Scripted events due by the deadline come first, a timer due at the same
  // moment after them.
  for (;;) {
    if (AnswerMessageBox(target, event)) return true;
    if (nextEvent_ >= scenario_.events.size() || scenario_.events[nextEvent_].t > target) break;
    const SimEvent& e = scenario_.events[nextEvent_++];
    AdvanceTo(e.t);
    event = InputEvent{};
    switch (e.type) {
      case SimEvent::Cursor:
        cursorX_ = e.x;
        cursorY_ = e.y;
        continue;
      case SimEvent::Press:
      case SimEvent::Release:
        event.type = e.type == SimEvent::Press ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        event.button = e.button;
        event.x = cursorX_;
        event.y = cursorY_;
        return true;
      case SimEvent::Click:
        event.type = InputEvent::ClickControl;
        event.control = e.control;
        return true;
      case SimEvent::Key:
        event.type = InputEvent::Key;
        event.key = e.key;
        event.shift = e.shift;
        return true;
      case SimEvent::Destroy:
        event.type = InputEvent::DestroyAll;
        return true;
    }
  }
  if (target > scenario_.until + kGraceAfterUntil) {
    // Nothing left to happen, or a program that outlives its end by far:
    // stop the run rather than spin or hang.
    AdvanceTo(std::max(now_, scenario_.until + kGraceAfterUntil));
    Trace("stuck", {});
    if (traceFile_) {
      std::fprintf(stderr, "kibbo-sim: the program is still running %llu ms after \"until\"; stopping it\n",
                   static_cast<unsigned long long>(kGraceAfterUntil));
      NoteExitCode(3);
      std::exit(3);
    }
    std::fprintf(stderr, "sim: the program waits with nothing left to happen (no timer, no event)\n");
    std::abort();
  }
  AdvanceTo(target);
  return false;
}

// The innermost open message box, if the scenario has not answered it by its
// time, is answered now: its OK button is clicked. A scripted event due at the
// same moment comes first.
bool SimHost::AnswerMessageBox(uint64_t target, InputEvent& event) {
  constexpr uint64_t kClicked = std::numeric_limits<uint64_t>::max();
  if (answerDue_.empty() || answerDue_.back() == kClicked || answerDue_.back() > target) return false;
  if (nextEvent_ < scenario_.events.size() && scenario_.events[nextEvent_].t <= answerDue_.back()) return false;
  AdvanceTo(answerDue_.back());
  answerDue_.back() = kClicked;
  event = InputEvent{};
  event.type = InputEvent::ClickControl;
  event.control = 1;  // IDOK
  return true;
}

// The test API keeps every message box, and the box is answered for the
// scenario in time unless the scenario does it first.
void SimHost::MessageBoxOpened(std::string_view text, std::string_view caption) {
  RecordMessageBox(std::string(text), std::string(caption));
  answerDue_.push_back(now_ + scenario_.messageBoxAnswerMs);
}

void SimHost::MessageBoxClosed() {
  if (!answerDue_.empty()) answerDue_.pop_back();
}

void SimHost::CursorPos(int& x, int& y) {
  x = cursorX_;
  y = cursorY_;
}

void SimHost::ReadScreen(int x, int y, int w, int h, uint8_t* dst, int dstStride) {
  screen_.Read(x, y, w, h, dst, dstStride);
}

void SimHost::WriteScreen(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  screen_.Write(x, y, w, h, src, srcStride);
}

void SimHost::SetSystemPalette(const uint8_t (*rgb)[3], int first, int count) {
  screen_.SetPalette(rgb, first, count);
}

HostWindowId SimHost::CreateWindow(WindowRole role, int x, int y, int w, int h) {
  return screen_.AddOwn(role, x, y, w, h);
}

void SimHost::PlaceWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking) {
  screen_.Place(id, x, y, w, h, stacking);
}

void SimHost::ShowWindow(HostWindowId id, bool visible) { screen_.Show(id, visible); }

void SimHost::PaintWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  screen_.Paint(id, x, y, w, h, src, srcStride);
}

void SimHost::DestroyWindow(HostWindowId id) { screen_.Destroy(id); }

void SimHost::SetClassMark(HostWindowId id, uint16_t mark) {
  if (SimWindow* w = screen_.Find(id)) w->classMark = mark;
}

HostWindowId SimHost::WindowAt(int x, int y) { return screen_.TopAt(x, y); }

uint16_t SimHost::ClassMarkOf(HostWindowId id) {
  SimWindow* w = screen_.Find(id);
  return w ? w->classMark : 0;
}

bool SimHost::IsOwnWindow(HostWindowId id) {
  SimWindow* w = screen_.Find(id);
  return w && w->own;
}

std::vector<HostWindowId> SimHost::TopLevelWindows() {
  std::vector<HostWindowId> ids;
  for (const auto& w : screen_.ZOrder()) ids.push_back(w->id);
  return ids;
}

void SimHost::SetWindowCursor(HostWindowId id, const uint8_t*, const uint8_t*, int hotX, int hotY) {
  if (SimWindow* w = screen_.Find(id)) {
    w->hasCursor = true;
    w->hotX = hotX;
    w->hotY = hotY;
  }
}

bool SimHost::PlaySound(const uint8_t* wave, uint32_t size, std::string_view name) {
  if (!scenario_.soundDevice) return false;
  if (!wave || size < 12 || std::memcmp(wave, "RIFF", 4) != 0 || std::memcmp(wave + 8, "WAVE", 4) != 0)
    return false;
  Trace("sound", {{"name", name}});
  return true;
}

bool SimHost::StartProgram(const std::vector<std::string>& argv) {
  return !argv.empty() && !argv[0].empty();
}

bool SimHost::ClassesRootValue(std::string_view keyPath, std::string& value) {
  auto it = scenario_.registry.find(std::string(keyPath));
  if (it == scenario_.registry.end()) return false;
  value = it->second;
  return true;
}

bool SimHost::ClassesRootWritable() { return !scenario_.registryDeniesFullAccess; }

// Formats into the reused line and appends to the kept text: once both have
// grown to their size, tracing allocates nothing (a frame is traced on every
// GetBitmapBits of a tick).
void SimHost::Trace(const char* event, std::initializer_list<TraceField> fields) {
  std::string& line = line_;
  FormatTraceLine(line, now_, event, fields);
  if (traceFile_) {
    std::fwrite(line.data(), 1, line.size(), traceFile_);
    std::fputc('\n', traceFile_);
  } else {
    kept_ += line;
    keptEnds_.push_back(kept_.size());
  }
}

const std::vector<std::string>& SimHost::TraceLines() const {
  // Only the lines added since the last call are cut out of the kept text.
  for (size_t i = keptLines_.size(); i < keptEnds_.size(); ++i) {
    const size_t begin = i == 0 ? 0 : keptEnds_[i - 1];
    keptLines_.emplace_back(kept_, begin, keptEnds_[i] - begin);
  }
  return keptLines_;
}

void SimHost::TakeSnapshot(const std::string& label) {
  std::string dir = scenario_.snapshotDir.empty() ? "." : scenario_.snapshotDir;
  std::string error;
  if (!WritePng(dir + "/" + label + ".png", &error))
    std::fprintf(stderr, "sim: snapshot %s not written: %s\n", label.c_str(), error.c_str());
}

void SimHost::Exiting(int code) {
  if (exited_) return;
  exited_ = true;
  Trace("exit", {{"code", code}, {"gdiObjects", CountGdiObjects()}});
  for (const SimSnapshotTime& s : scenario_.snapshotTimes)
    if (s.kind == SimSnapshotTime::Exit) TakeSnapshot("exit");
  if (traceFile_) std::fflush(traceFile_);
}

namespace {

std::FILE* OpenTrace(const std::vector<std::string>& args) {
  if (args.size() < 3) return stdout;
  std::FILE* f = std::fopen(args[2].c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "kibbo-sim: cannot write the trace %s: %s\n", args[2].c_str(), std::strerror(errno));
    std::exit(2);
  }
  return f;
}

void LoadFromArguments(SimHost& host) {
  const std::vector<std::string>& args = ProcessArguments();
  SimScenario scenario;
  // Test binaries pass options ("--gtest_...") or nothing: they get the
  // default desktop with the trace kept in memory, and reset it per test.
  if (args.size() < 2 || args[1].empty() || args[1][0] == '-') {
    host.Load(scenario, nullptr);
    return;
  }
  std::ifstream in(args[1]);
  if (!in) {
    std::fprintf(stderr, "kibbo-sim: cannot read the scenario %s\n", args[1].c_str());
    std::exit(2);
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!SimParseScenario(text.str(), scenario, error)) {
    std::fprintf(stderr, "kibbo-sim: %s: %s\n", args[1].c_str(), error.c_str());
    std::exit(2);
  }
  host.Load(scenario, OpenTrace(args));
}

void ExitHandler() { TheSimHost().Exiting(NotedExitCode()); }

}  // namespace

SimHost& TheSimHost() {
  static SimHost* host = [] {
    auto* h = new SimHost;  // never destroyed: exit handlers still use it
    LoadFromArguments(*h);
    // Registered before the program's own exit handlers (the first Win32
    // call comes from the program's static initialisation, before it
    // registers its handler), so this one runs after them.
    std::atexit(ExitHandler);
    return h;
  }();
  return *host;
}

}  // namespace winapi::sim

namespace winapi {
Host& TheHost() { return sim::TheSimHost(); }
}  // namespace winapi
