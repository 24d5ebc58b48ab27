// The X11 host's life: the clocks (set from the environment for reproducible
// runs), and the end of the program when the X server goes away.
#include <cstdlib>
#include <ctime>

#include "x11_fixture.h"

namespace winapi {
namespace {

TEST_F(X11Test, SystemTimeIsUtcNow) {
  Start();
  time_t now = time(nullptr);
  HostTime t = host().SystemTime();
  tm u;
  gmtime_r(&now, &u);
  EXPECT_EQ(t.year, u.tm_year + 1900);
  EXPECT_EQ(t.month, u.tm_mon + 1);
  EXPECT_EQ(t.day, u.tm_mday);
  EXPECT_EQ(t.dayOfWeek, u.tm_wday);
  EXPECT_EQ(t.hour, u.tm_hour);
  EXPECT_LE(std::abs(t.minute * 60 + t.second - (u.tm_min * 60 + u.tm_sec)), 2);
  EXPECT_LT(t.milliseconds, 1000);
}

// KIBBO_X11_TICKCOUNT and KIBBO_X11_UTC set the clocks at the start; they run on.
TEST_F(X11Test, ClocksStartWhereTheEnvironmentSays) {
  setenv("KIBBO_X11_TICKCOUNT", "4000000000", 1);
  setenv("KIBBO_X11_UTC", "2026-12-12T12:34:56Z", 1);
  Start();
  unsetenv("KIBBO_X11_TICKCOUNT");
  unsetenv("KIBBO_X11_UTC");
  uint32_t tick = host().TickCount();
  HostTime t = host().SystemTime();
  EXPECT_LT(tick - 4000000000u, 2000u);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 12);
  EXPECT_EQ(t.dayOfWeek, 6);  // a Saturday
  EXPECT_EQ(t.hour, 12);
  EXPECT_LE(t.minute * 60 + t.second - (34 * 60 + 56), 2);
  EXPECT_GE(t.minute * 60 + t.second - (34 * 60 + 56), 0);
}

Host* dyingHost;
HostWindowId dyingWindow;

// The server goes away under a waiting pet: the program ends with code 0, its
// exit handlers run, and their host calls do nothing instead of touching X.
TEST(X11HostDeathTest, LosingTheServerEndsTheProgramCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string error;
        std::unique_ptr<testkit::XServer> server = StartXvfb(24, error);
        if (!server) std::_Exit(4);
        dyingHost = x11OpenHost(server->display().c_str()).release();
        dyingWindow = dyingHost->CreateWindow(WindowRole::Popup, 10, 10, 20, 20);
        dyingHost->ShowWindow(dyingWindow, true);
        std::atexit([] {
          uint8_t pixels[20 * 20 * 4] = {};
          dyingHost->ReadScreen(10, 10, 20, 20, pixels, 80);
          dyingHost->WriteScreen(10, 10, 20, 20, pixels, 80);
          dyingHost->PlaceWindow(dyingWindow, 0, 0, 5, 5, Stacking::Topmost);
          dyingHost->PaintWindow(dyingWindow, 0, 0, 20, 20, pixels, 80);
          dyingHost->WindowAt(15, 15);
          int x, y;
          dyingHost->CursorPos(x, y);
          std::fprintf(stderr, "exit handlers ran\n");
        });
        server->Kill();
        InputEvent e;
        dyingHost->WaitEvent(true, dyingHost->TickCount() + 5000, e);
        std::fprintf(stderr, "WaitEvent returned\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "exit handlers ran");
}

}  // namespace
}  // namespace winapi
