// Message delivery: buttons reach our window under the cursor and nobody
// elsewhere (no capture), SendMessage runs at once while posted messages
// wait their turn, creation and destruction send their messages.
#include <gtest/gtest.h>

#include "user32/tests/test_window.h"

namespace {

// A window at (100, 100) 50x40, a foreign window over part of it, and a
// press/release at each listed point.
struct ButtonCase {
  // Also names each instantiated test, through the name generator at the end of
  // INSTANTIATE_TEST_SUITE_P.
  const char* name;
  int x, y;
  const char* button;
  UINT down, up;  // 0: nothing reaches our window
};

class Buttons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Buttons, ReachOnlyOurWindowUnderTheCursor) {
  const ButtonCase& c = GetParam();
  char scenario[512];
  // The foreign window covers x 130 to 169 and y 100 to 119. The cursor moves at 10 ms, the button
  // goes down at 20 and up at 30, and the run ends at 100.
  std::snprintf(scenario, sizeof scenario, R"({"until": 100,
      "windows": [{"x": 130, "y": 100, "w": 40, "h": 20, "classWord": 9}],
      "events": [{"t": 10, "cursor": [%d, %d]}, {"t": 20, "press": "%s"}, {"t": 30, "release": "%s"}]})",
                c.x, c.y, c.button, c.button);
  ResetWithClass(scenario);
  HWND w = MakePopup(100, 100, 50, 40);
  // HWND_BOTTOM puts our window below the foreign one, so the foreign window covers the top right
  // strip of ours.
  SetWindowPos(w, HWND_BOTTOM, 100, 100, 50, 40, SWP_NOCOPYBITS | SWP_NOACTIVATE);
  RunLoop();
  // A case that expects nothing still looks up the left button messages, and the check below adds
  // WM_RBUTTONDOWN, so both buttons used by those cases are covered.
  auto downs = HeardOnly(c.down ? c.down : WM_LBUTTONDOWN);
  auto ups = HeardOnly(c.up ? c.up : WM_LBUTTONUP);
  if (!c.down) {
    EXPECT_TRUE(downs.empty() && ups.empty() && HeardOnly(WM_RBUTTONDOWN).empty());
    return;
  }
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0].at, 20u);
  // Coordinates arrive relative to the window at (100, 100): LeftInside at (110, 130) must arrive
  // as (10, 30).
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), c.x - 100) << "client coordinates";
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), c.y - 100);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Buttons,
    ::testing::Values(ButtonCase{"LeftInside", 110, 130, "left", WM_LBUTTONDOWN, WM_LBUTTONUP},
                      ButtonCase{"RightInside", 149, 139, "right", WM_RBUTTONDOWN, WM_RBUTTONUP},
                      ButtonCase{"JustOutside", 150, 140, "left", 0, 0},
                      ButtonCase{"UnderAForeignWindow", 135, 105, "left", 0, 0},
                      ButtonCase{"OnTheDesktop", 500, 500, "right", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The press lands inside at (110, 110) and the release comes after the cursor has left for (400,
// 400). With no capture, none of our windows hears the release.
TEST(Buttons, AReleaseOutsideTheWindowReachesNobody) {
  ResetWithClass(R"({"until": 100, "events": [
      {"t": 10, "cursor": [110, 110]}, {"t": 20, "press": "left"},
      {"t": 30, "cursor": [400, 400]}, {"t": 40, "release": "left"}]})");
  MakePopup(100, 100, 50, 40);
  RunLoop();
  EXPECT_EQ(HeardOnly(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(HeardOnly(WM_LBUTTONUP).empty());
}

TEST(Messages, SendRunsAtOncePostWaitsForTheLoop) {
  ResetWithClass(R"({"until": 50})");
  HWND w = MakePopup(0, 0, 10, 10);
  // Clears the creation messages, so that the indices below count only the two user messages.
  HeardLog().clear();
  PostMessageA(w, WM_USER + 1, 0, 0);
  SendMessageA(w, WM_USER + 2, 0, 0);
  // Before the loop only the sent message is logged: it called the procedure directly, while the
  // posted one still sits in the queue.
  ASSERT_EQ(HeardLog().size(), 1u);
  EXPECT_EQ(HeardLog()[0].message, static_cast<UINT>(WM_USER + 2));
  RunLoop();
  ASSERT_GE(HeardLog().size(), 2u);
  EXPECT_EQ(HeardLog()[1].message, static_cast<UINT>(WM_USER + 1));
}

TEST(Messages, DestroySentFromAHandlerEndsTheLoopThroughTheQuitMessage) {
  ResetWithClass(R"({"until": 5000})");
  HWND w = MakePopup(0, 0, 10, 10);
  SetTimer(w, 1, 100, nullptr);
  OnMessage() = [](HWND h, UINT m, WPARAM, LPARAM) {
    // RecordingProc answers WM_DESTROY with PostQuitMessage(0), and that is what ends RunLoop with
    // 0 at the first tick, 100.
    if (m == WM_TIMER) SendMessageA(h, WM_DESTROY, 0, 0);
  };
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(sim::Now(), 100u);
  EXPECT_TRUE(IsWindow(w)) << "sending WM_DESTROY does not destroy the window";
  EXPECT_EQ(sim::TraceOf("quit").size(), 1u);
}

TEST(Messages, CreationSendsCreateAndUntilDestroysTheWindows) {
  ResetWithClass(R"({"until": 300})");
  HWND w = MakePopup(0, 0, 10, 10);
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(HeardOnly(WM_CREATE).empty());
  EXPECT_EQ(HeardOnly(WM_CREATE)[0].hwnd, w);
  RunLoop();
  auto destroyed = HeardOnly(WM_DESTROY);
  ASSERT_EQ(destroyed.size(), 1u);
  // The scenario's end at 300 destroys the window, so that is when it hears WM_DESTROY.
  EXPECT_EQ(destroyed[0].at, 300u);
  EXPECT_FALSE(IsWindow(w));
}

TEST(Messages, CreateAnsweringMinusOneFailsTheCreation) {
  ResetWithClass("{}");
  OnMessage() = [](HWND, UINT, WPARAM, LPARAM) {};
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_CREATE ? -1 : DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "Refuses";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  // The procedure answers WM_CREATE with -1, which makes CreateWindowExA destroy the new window
  // and return null. The class is named here in lower case.
  EXPECT_EQ(CreateWindowExA(0, "refuses", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(RegisterClassExA(&wc), 0) << "a class name is registered once";
}

}  // namespace
