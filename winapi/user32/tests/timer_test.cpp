// Timers on the virtual clock: replacement by id, counting from the arming,
// one WM_TIMER per due time, ordering against input, and the trace.
#include <gtest/gtest.h>

#include "user32/tests/test_window.h"

namespace {

TEST(Timer, FiresAtItsIntervalCountedFromTheArming) {
  ResetWithClass(R"({"until": 1000})");
  HWND w = MakePopup(10, 10, 20, 20);
  ASSERT_NE(SetTimer(w, 7, 110, nullptr), 0u);
  RunLoop();
  auto ticks = HeardOnly(WM_TIMER);
  // A tenth tick at 1100 would pass the scenario's end at 1000, so there are nine ticks.
  ASSERT_EQ(ticks.size(), 9u);  // 110, 220, ... 990
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].at, 110 * (i + 1));
    EXPECT_EQ(ticks[i].wParam, 7u);
  }
}

TEST(Timer, SameIdReplacesAndRestartsTheCount) {
  ResetWithClass(R"({"until": 550})");
  HWND w = MakePopup(10, 10, 20, 20);
  int rearmed = 0;
  // The counter makes only the first tick re-arm. SetTimer finds the live timer with id 3 and
  // resets it in place, so the next due time is 100 + 200 = 300, then 500; 700 lies past 550.
  OnMessage() = [&](HWND h, UINT m, WPARAM, LPARAM) {
    // At the first tick, the same id is armed again at a slower pace.
    if (m == WM_TIMER && rearmed++ == 0) SetTimer(h, 3, 200, nullptr);
  };
  SetTimer(w, 3, 100, nullptr);
  RunLoop();
  auto ticks = HeardOnly(WM_TIMER);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].at, 100u);
  EXPECT_EQ(ticks[1].at, 300u);  // 200 after the re-arm, not a second timer at 200
  EXPECT_EQ(ticks[2].at, 500u);
}

TEST(Timer, TimersWithDifferentIdsRunSideBySideAndKillStopsOne) {
  ResetWithClass(R"({"until": 650})");
  HWND w = MakePopup(10, 10, 20, 20);
  SetTimer(w, 1, 200, nullptr);
  SetTimer(w, 2, 300, nullptr);
  OnMessage() = [&](HWND h, UINT m, WPARAM id, LPARAM) {
    // At 300 timer 2 kills timer 1, whose next tick would have come at 400. Timer 2 goes on to
    // 600, and its tick at 900 lies past 650.
    if (m == WM_TIMER && id == 2) KillTimer(h, 1);
  };
  RunLoop();
  std::vector<std::pair<uint64_t, WPARAM>> got;
  for (const Heard& h : HeardOnly(WM_TIMER)) got.push_back({h.at, h.wParam});
  std::vector<std::pair<uint64_t, WPARAM>> want = {{200, 1}, {300, 2}, {600, 2}};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(KillTimer(w, 1)) << "the timer is already gone";
}

TEST(Timer, AnOverdueTimerHasOneMessagePendingAndDoesNotCatchUp) {
  ResetWithClass(R"({"events": [{"t": 300, "key": "A"}]})");
  HWND w = MakePopup(10, 10, 20, 20);
  SetTimer(w, 1, 50, nullptr);
  // Waiting for keys only lets six periods of the timer pass unserved.
  MSG msg;
  // The filter admits only WM_KEYDOWN, so every timer tick due from 50 onwards is passed over
  // until the key arrives at 300.
  ASSERT_TRUE(GetMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN));
  EXPECT_EQ(sim::Now(), 300u);
  // Taking the tick sets its next due time to 300 + 50 = 350, so the second peek at 300 finds
  // nothing.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "one message, not a backlog";
  ASSERT_TRUE(GetMessageA(&msg, nullptr, WM_TIMER, WM_TIMER));
  EXPECT_EQ(sim::Now(), 350u) << "the next one counts from the one just taken";
}

TEST(Timer, InputDueWithATimerComesFirst) {
  // The cursor at (15, 15) is inside the window at (10, 10) sized 20x20. Both button events share
  // the timer's due time of 100.
  ResetWithClass(R"({"until": 300, "cursor": [15, 15],
                     "events": [{"t": 100, "press": "left"}, {"t": 100, "release": "left"}]})");
  HWND w = MakePopup(10, 10, 20, 20);
  SetTimer(w, 1, 100, nullptr);
  RunLoop();
  std::vector<UINT> at100;
  for (const Heard& h : HeardLog())
    if (h.at == 100 && (h.message == WM_TIMER || h.message == WM_LBUTTONDOWN || h.message == WM_LBUTTONUP))
      at100.push_back(h.message);
  std::vector<UINT> want = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_TIMER};
  EXPECT_EQ(at100, want);
}

TEST(Timer, TraceRecordsEveryArmAndStop) {
  ResetWithClass("{}");
  HWND w = MakePopup(10, 10, 20, 20);
  struct Case {
    bool kill;
    UINT_PTR id;
    UINT ms;
    const char* line;
  } cases[] = {
      {false, 5, 110, R"("ev":"SetTimer","ms":110,"ok":1,"id":5})"},
      {false, 5, 55, R"("ev":"SetTimer","ms":55,"ok":1,"id":5})"},
      {true, 5, 0, R"("ev":"KillTimer","ok":1,"id":5})"},
      {true, 5, 0, R"("ev":"KillTimer","ok":0,"id":5})"},
  };
  // Each call writes one trace line, whose ms field is the requested interval before clamping.
  // Re-arming id 5 still reports ok 1, while the second kill finds nothing and reports ok 0.
  for (const Case& c : cases) {
    if (c.kill) KillTimer(w, c.id);
    else SetTimer(w, c.id, c.ms, nullptr);
    const std::string& last = sim::TraceLines().back();
    EXPECT_NE(last.find(c.line), std::string::npos) << last;
  }
  // A timer on a window that is not there fails, and says so.
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x12340000), 1, 10, nullptr), 0u);
  EXPECT_NE(sim::TraceLines().back().find(R"("ok":0)"), std::string::npos);
}

TEST(Timer, IdZeroOnAWindowStillSucceedsWithANonzeroResult) {
  ResetWithClass("{}");
  HWND w = MakePopup(10, 10, 20, 20);
  // For a window timer, SetTimer answers 1 when the id is 0, because 0 would mean failure.
  EXPECT_NE(SetTimer(w, 0, 100, nullptr), 0u);
}

TEST(Timer, ScenarioCanMakeSetTimerFail) {
  ResetWithClass(R"({"setTimerFailsAfter": 1})");
  HWND w = MakePopup(10, 10, 20, 20);
  // With the scenario's value of 1, the first call passes. KillTimer is not counted, so the second
  // SetTimer is the call that fails.
  EXPECT_NE(SetTimer(w, 1, 100, nullptr), 0u);
  KillTimer(w, 1);
  EXPECT_EQ(SetTimer(w, 1, 55, nullptr), 0u);
}

}  // namespace
