// The program's monitor on the X11 host: RandR 1.5 monitors defined with
// xrandr on one Xvfb, the primary one away from the root's origin. The
// program's screen is the monitor asked for, else the primary; coordinates
// map to its origin, at a scale too; one that goes away while the host runs
// gives way to another; a server without RandR gives the whole root.
#include <cstdlib>

#include "x11_fixture.h"

namespace winapi {
namespace {

using testkit::Rect;

// The monitors every test here starts with, on an 800x600 root: L at the
// origin, and the primary R away from it.
constexpr Rect kLeft = {0, 0, 400, 300}, kPrimary = {480, 150, 300, 400};

class X11MonitorTest : public X11Test {
 protected:
  void TearDown() override {
    unsetenv("KIBBO_MONITOR");
    unsetenv("KIBBO_SCALE");
    X11Test::TearDown();
  }
  // Xvfb (with these arguments too), the monitors above, then the host, which
  // tells what it writes to stderr in `told`.
  void StartOn(const char* monitor, int scale, const std::vector<std::string>& xvfbArgs = {}) {
    std::string error;
    testkit::ServerOptions o;
    o.width = 800;
    o.height = 600;
    o.xvfbArgs = {"-br"};
    o.xvfbArgs.insert(o.xvfbArgs.end(), xvfbArgs.begin(), xvfbArgs.end());
    server_ = testkit::XServer::Start(o, error);
    ASSERT_TRUE(server_) << error;
    other_ = server_->client().dpy();
    if (xvfbArgs.empty()) {
      ASSERT_NO_FATAL_FAILURE(Xrandr({"--setmonitor", "L", "400/100x300/100+0+0", "none"}));
      ASSERT_NO_FATAL_FAILURE(Xrandr({"--setmonitor", "*R", "300/100x400/100+480+150", "none"}));
    }
    if (monitor)
      setenv("KIBBO_MONITOR", monitor, 1);
    else
      unsetenv("KIBBO_MONITOR");
    setenv("KIBBO_SCALE", std::to_string(scale).c_str(), 1);
    setenv("KIBBO_DESKTOP", "copy", 1);
    ::testing::internal::CaptureStderr();
    host_ = x11OpenHost(server_->display().c_str());
    told_ = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host_);
  }
  // xrandr with these arguments on the test's server; a missing xrandr fails.
  void Xrandr(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xrandr"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testkit::Output out = testkit::Run(argv, {"DISPLAY=" + server_->display()}, 10000, true);
    ASSERT_EQ(out.exitCode, 0) << "xrandr " << args[0] << ": " << out.out
                               << (out.exitCode < 0 ? " (is x11-xserver-utils installed?)" : "");
  }
  // The program's screen as the root's rectangle it stands for.
  Rect Screen(int scale) {
    const X11View& v = static_cast<X11Host&>(host()).view();
    EXPECT_EQ(host().ScreenWidth(), v.w / scale);
    EXPECT_EQ(host().ScreenHeight(), v.h / scale);
    return {v.x, v.y, v.w, v.h};
  }
  // Lets the host hear of the server's changes until `done` or a bound.
  bool Until(const std::function<bool()>& done) {
    return testkit::Eventually([&] {
      Pump(20);
      return done();
    }, 5000, 0);
  }
  std::string told_;
};

TEST_F(X11MonitorTest, TheScreenIsTheMonitorAskedForElseThePrimary) {
  struct Case {
    const char* monitor;
    int scale;
    Rect screen;
    const char* told;
  } cases[] = {
      {nullptr, 1, kPrimary, ""},
      {"L", 1, kLeft, ""},
      {"R", 2, kPrimary, ""},
      {"L", 3, kLeft, ""},
      {"HDMI-9", 1, kPrimary, "kibbo: there is no monitor named \"HDMI-9\" (R, L, screen); using R\n"},
      // A scale too big for the monitor is lowered for it, not for the root.
      {"L", 16, kLeft, "kibbo: scale 16 would leave a screen of 25x18 on this 400x300 monitor, too small for the dog; using scale 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.monitor ? c.monitor : "(unset)") + " at scale " + std::to_string(c.scale));
    ASSERT_NO_FATAL_FAILURE(StartOn(c.monitor, c.scale));
    const int scale = static_cast<X11Host&>(host()).view().scale;
    EXPECT_EQ(Screen(scale), c.screen);
    EXPECT_EQ(told_, c.told);
    TearDown();
  }
}

// Everything the program places, paints, reads and is told is relative to
// the primary monitor's origin, at scale 2 here.
TEST_F(X11MonitorTest, CoordinatesStartAtTheMonitorsOrigin) {
  ASSERT_NO_FATAL_FAILURE(StartOn(nullptr, 2));
  PaintRootBackground();
  const Picture root = server_->client().ReadRoot();
  const Picture read = Read(0, 0, 10, 10);
  EXPECT_EQ(read.At(3, 4), root.At(480 + 6, 150 + 8));
  EXPECT_EQ(Read(-1, 0, 1, 1).At(0, 0), root.At(478, 150)) << "the next monitor, left of it";

  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 10, 20, 30, 20);
  host().ShowWindow(pet, true);
  Paint(pet, Pattern(30, 20, 2));
  Pump();
  EXPECT_EQ(server_->client().Geometry(Window(pet)), (Rect{480 + 20, 150 + 40, 60, 40}));
  EXPECT_EQ(host().WindowAt(10, 20), pet);
  EXPECT_EQ(host().WindowAt(9, 20), 0u);

  Xdo({"mousemove", "501", "191", "click", "1"});
  int x = 0, y = 0;
  host().CursorPos(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  InputEvent e;
  bool down = false;
  const uint32_t deadline = host().TickCount() + 3000;
  while (!down && host().WaitEvent(true, deadline, e)) down = e.type == InputEvent::ButtonDown;
  ASSERT_TRUE(down);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.y, 20);
  Xdo({"mousemove", "100", "50"});  // on L: left of and above the program's screen
  host().CursorPos(x, y);
  EXPECT_EQ(x, (100 - 480) / 2);
  EXPECT_EQ(y, (50 - 150) / 2);
}

// The monitor in use goes away: the host goes on with the primary, quietly,
// and takes it again when it comes back; without any the whole root.
TEST_F(X11MonitorTest, AMonitorThatGoesAwayGivesWayToThePrimary) {
  ASSERT_NO_FATAL_FAILURE(StartOn("L", 1));
  EXPECT_EQ(Screen(1), kLeft);
  ::testing::internal::CaptureStderr();
  Xrandr({"--delmonitor", "L"});
  EXPECT_TRUE(Until([&] { return Screen(1) == kPrimary; })) << Screen(1);
  Xrandr({"--setmonitor", "L", "400/100x300/100+0+0", "none"});
  EXPECT_TRUE(Until([&] { return Screen(1) == kLeft; })) << Screen(1);
  Xrandr({"--delmonitor", "L"});
  Xrandr({"--delmonitor", "R"});
  // Only Xvfb's own output is left, the whole root.
  EXPECT_TRUE(Until([&] { return Screen(1) == (Rect{0, 0, 800, 600}); })) << Screen(1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 700, 500, 30, 20);
  host().ShowWindow(pet, true);
  Pump();
  EXPECT_EQ(server_->client().Geometry(Window(pet)), (Rect{700, 500, 30, 20}));
}

TEST_F(X11MonitorTest, WithoutRandRTheScreenIsTheWholeRoot) {
  ASSERT_NO_FATAL_FAILURE(StartOn("L", 2, {"-extension", "RANDR"}));
  EXPECT_EQ(Screen(2), (Rect{0, 0, 800, 600}));
  EXPECT_EQ(host().ScreenWidth(), 400);
  EXPECT_EQ(told_, "kibbo: there is no monitor named \"L\" (the server lists none); using the whole screen\n");
}

}  // namespace
}  // namespace winapi
