// The X11 host's life: the clocks (set from the environment for reproducible
// runs), and the end of the program when the X server goes away.
#include <cstdlib>
#include <ctime>

#include "x11_fixture.h"

namespace winapi {
namespace {

// Seconds since 1970 of the fields of a HostTime (UTC).
time_t SecondsOf(const HostTime& t) {
  tm u{};
  u.tm_year = t.year - 1900;
  u.tm_mon = t.month - 1;
  u.tm_mday = t.day;
  u.tm_hour = t.hour;
  u.tm_min = t.minute;
  u.tm_sec = t.second;
  return timegm(&u);
}

// The real-time clock in whole seconds and the monotonic one in ms, as the
// test reads them around a call of the host's.
time_t RealSeconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}
uint64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// The host's time lies between two reads of the system clock around it, so a
// minute, hour or day that turns over in between cannot make it fail; its
// fields are one consistent date (the day of the week is that date's).
TEST_F(X11Test, SystemTimeIsUtcNow) {
  Start();
  const time_t before = RealSeconds();
  const HostTime t = host().SystemTime();
  const time_t after = RealSeconds();
  const time_t at = SecondsOf(t);
  EXPECT_GE(at, before);
  EXPECT_LE(at, after);
  tm u;
  gmtime_r(&at, &u);
  EXPECT_EQ(t.dayOfWeek, u.tm_wday);
  EXPECT_EQ(t.day, u.tm_mday) << "a field out of its range";
  EXPECT_EQ(t.hour, u.tm_hour) << "a field out of its range";
  EXPECT_GE(t.milliseconds, 0);
  EXPECT_LT(t.milliseconds, 1000);
}

// KIBBO_X11_TICKCOUNT and KIBBO_X11_UTC set the clocks at the start; they run
// on from there, by no more than the time that passed around the start.
TEST_F(X11Test, ClocksStartWhereTheEnvironmentSays) {
  setenv("KIBBO_X11_TICKCOUNT", "4000000000", 1);
  setenv("KIBBO_X11_UTC", "2026-12-12T12:34:56Z", 1);
  const time_t realBefore = RealSeconds();
  const uint64_t msBefore = MonotonicMs();
  Start();
  unsetenv("KIBBO_X11_TICKCOUNT");
  unsetenv("KIBBO_X11_UTC");
  const uint32_t tick = host().TickCount();
  const HostTime t = host().SystemTime();
  const uint64_t msPassed = MonotonicMs() - msBefore;
  const time_t secondsPassed = RealSeconds() - realBefore;
  EXPECT_LE(tick - 4000000000u, msPassed);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 12);
  EXPECT_EQ(t.dayOfWeek, 6);  // a Saturday
  const time_t set = SecondsOf({2026, 12, 6, 12, 12, 34, 56, 0});
  EXPECT_GE(SecondsOf(t), set);
  EXPECT_LE(SecondsOf(t), set + secondsPassed) << "the clock ran on from where it was set";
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
