// The X11 host's life: the clock, and the end of the program when the X
// server goes away.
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

Host* dyingHost;
HostWindowId dyingWindow;

// The server goes away under a waiting pet: the program ends with code 0, its
// exit handlers run, and their host calls do nothing instead of touching X.
TEST(X11HostDeathTest, LosingTheServerEndsTheProgramCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        XvfbServer server(24);
        dyingHost = x11OpenHost(server.display().c_str()).release();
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
        server.Stop();
        InputEvent e;
        dyingHost->WaitEvent(true, dyingHost->TickCount() + 5000, e);
        std::fprintf(stderr, "WaitEvent returned\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "exit handlers ran");
}

}  // namespace
}  // namespace winapi
