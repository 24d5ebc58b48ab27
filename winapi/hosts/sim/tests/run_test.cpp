// A whole scenario run over the sim host with a small WinMain-like program:
// the trace opens with start and ends with exit (after the exit handlers),
// the clock and system time follow the scenario, snapshots are written,
// message boxes are recorded in UTF-8, and bad scenarios are refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "hosts/sim/sim.h"

namespace {

// Each WM_TIMER moves the window to the cursor at 16x16 and topmost. WM_DESTROY posts the quit
// that ends the message loop.
LRESULT CALLBACK TinyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER) {
    POINT p;
    GetCursorPos(&p);
    SetWindowPos(h, HWND_TOPMOST, p.x, p.y, 16, 16, SWP_NOCOPYBITS | SWP_NOACTIVATE);
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, m, w, l);
}

// What a program's WinMain does, in miniature.
int TinyWinMain() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TinyProc;
  // Two bytes of class extra are what SetClassWord below writes at offset 0.
  wc.cbClsExtra = 2;
  wc.lpszClassName = "Tiny";
  if (!RegisterClassExA(&wc)) return 1;
  // The window starts with zero size and only gets its 16x16 from the first timer tick.
  HWND w = CreateWindowExA(0, "Tiny", "Tiny", WS_POPUP | WS_VISIBLE, 100, 100, 0, 0, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  SetClassWord(w, 0, 78);
  // With a 100 ms period and "until" 350, the timer fires at 100, 200 and 300, which gives the
  // three SetWindowPos records the first test expects.
  SetTimer(w, 1, 100, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  return static_cast<int>(msg.wParam);
}

TEST(Run, TraceStartsWithStartAndEndsWithExit) {
  ASSERT_TRUE(sim::Reset(R"({"width": 640, "height": 480, "bitsPerPixel": 16, "tickCount": 5000,
      "utc": "2026-12-12T12:34:56Z", "until": 350, "events": [{"t": 150, "cursor": [40, 50]}]})"));
  EXPECT_EQ(GetTickCount(), 5000u);
  int code = TinyWinMain();
  // The tick count starts at 5000 and the run lasts until 350, so 5000 + 350 = 5350.
  EXPECT_EQ(GetTickCount(), 5350u);
  sim::RunExitHandler(code);
  const auto& lines = sim::TraceLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(),
            R"({"t":0,"ev":"start","tickCount":5000,"utc":"2026-12-12T12:34:56Z","width":640,"height":480,"bitsPerPixel":16})");
  EXPECT_EQ(lines.back(), R"({"t":350,"ev":"exit","code":0,"gdiObjects":0})");
  auto places = sim::TraceOf("SetWindowPos");
  ASSERT_EQ(places.size(), 3u);  // at 100, 200, 300
  // The cursor event at 150 moves the cursor to (40, 50), so the tick at 200 places the window
  // there.
  EXPECT_EQ(places[1], R"({"t":200,"ev":"SetWindowPos","x":40,"y":50,"w":16,"h":16,"after":"TOPMOST"})");
  EXPECT_EQ(sim::TraceOf("cursor").size(), 3u);
  EXPECT_EQ(sim::TraceOf("quit").size(), 1u);
}

TEST(Run, SystemTimeAdvancesWithTheVirtualClock) {
  ASSERT_TRUE(sim::Reset(R"({"utc": "2026-12-31T23:59:59.500Z", "until": 2000})"));
  SYSTEMTIME t;
  GetSystemTime(&t);
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wMinute * 60 + t.wSecond, 59 * 60 + 59);
  EXPECT_EQ(t.wMilliseconds, 500);
  // Days are counted from Sunday as 0. After 2 s, 23:59:59.500 becomes 2027-01-01 00:00:01.500, a
  // Friday, which is 5.
  EXPECT_EQ(t.wDayOfWeek, 4);  // a Thursday
  TinyWinMain();               // runs to "until", 2 s later
  GetSystemTime(&t);
  EXPECT_EQ(t.wYear, 2027);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wSecond, 1);
  EXPECT_EQ(t.wDayOfWeek, 5);
}

TEST(Run, SnapshotsAreWrittenAsPng) {
  std::filesystem::path dir = std::filesystem::path(KIBBO_BINARY_DIR) / "sim-snapshot-test";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(sim::Reset(R"({"width": 64, "height": 48, "bitsPerPixel": 8, "until": 300,
      "snapshots": {"dir": ")" + dir.string() + R"(", "at": ["start", 150, "exit"]}})"));
  TinyWinMain();
  sim::RunExitHandler(0);
  for (const char* name : {"start.png", "150.png", "exit.png"}) {
    std::ifstream f(dir / name, std::ios::binary);
    char magic[8] = {};
    f.read(magic, 8);
    // Bytes 1 to 3 of the PNG signature spell "PNG".
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
  }
}

TEST(Run, MessageBoxesAreRecordedInUtf8) {
  ASSERT_TRUE(sim::Reset("{}"));
  // "沒時間和你玩" / "Tibba對Rusko說" in code page 950.
  const char text[] = "\xA8\x53\xAE\xC9\xB6\xA1\xA9\x4D\xA7\x41\xAA\xB1";
  const char caption[] = "Tibba\xB9\xEFRusko\xBB\xA1";
  // The scenario scripts no answer, so the box is answered with OK.
  EXPECT_EQ(MessageBoxA(nullptr, text, caption, MB_OK), IDOK);
  ASSERT_EQ(sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "沒時間和你玩");
  EXPECT_EQ(sim::MessageBoxes()[0].caption, "Tibba對Rusko說");
  EXPECT_NE(sim::TraceOf("messageBox").at(0).find(R"("text":"沒時間和你玩")"), std::string::npos);
}

// Each error must name what was wrong. For example, an event without "t" must mention "t", a top
// level that is not an object must mention "object", and truncated input must mention "JSON".
TEST(Run, BadScenariosAreRefusedByName) {
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {R"({"bitsPerPixel": 12})", "bitsPerPixel"},
      {R"({"hideResources": "WALK3"})", "hideResources"},
      {R"({"width": "wide"})", "width"},
      {R"({"utc": "yesterday"})", "utc"},
      {R"({"events": [{"t": 5, "press": "thumb"}]})", "button"},
      {R"({"events": [{"t": 5, "key": "Hyper"}]})", "Hyper"},
      {R"({"events": [{"press": "left"}]})", "\"t\""},
      {R"([1, 2])", "object"},
      {R"({"until": )", "JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(sim::Reset(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
  }
}

}  // namespace
