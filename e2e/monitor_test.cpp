// kibbo with two RandR monitors on one Xvfb (defined with xrandr), the
// primary one away from the root's origin: the program's screen is that
// monitor, and over a run its window stays on it, at scale 1 and 2; its
// dialog opens centred on it.
#include "e2e_desktop.h"

namespace e2e {
namespace {

// On the 1024x768 root: a narrow monitor at the origin, and the primary one
// in the bottom-right corner, big enough at scale 2 for the pet's free walks
// (the program keeps 80 pixels from every edge of a screen of 360x260 or more).
constexpr Rect kLeft = {0, 0, 224, 768}, kPrimary = {224, 168, 800, 600};

class PetOnAMonitor : public DesktopTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetMonitor(const char* name, const Rect& r) {
    const std::string geometry = Str(r.w) + "/100x" + Str(r.h) + "/100+" + Str(r.x) + "+" + Str(r.y);
    const testkit::Output out = testkit::Run({"xrandr", "--setmonitor", name, geometry, "none"},
                                             {"DISPLAY=" + server_->display()}, 10000, true);
    ASSERT_EQ(out.exitCode, 0) << "xrandr --setmonitor: " << out.out
                               << (out.exitCode < 0 ? " (is x11-xserver-utils installed?)" : "");
  }
};

TEST_P(PetOnAMonitor, ThePetLivesOnThePrimaryMonitor) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  ASSERT_NO_FATAL_FAILURE(SetMonitor("Left", kLeft));
  ASSERT_NO_FATAL_FAILURE(SetMonitor("*Main", kPrimary));
  scale_ = GetParam();
  origin_ = kPrimary;
  Pet* pet = StartPet(SanitizedProgram(), {"KIBBO_SCALE=" + Str(scale_), "KIBBO_X11_TICKCOUNT=5000",
                                           "KIBBO_X11_UTC=2026-01-01T00:07:20Z"});
  ASSERT_TRUE(pet);
  const Json& start = pet->trace->Lines().at(0);
  EXPECT_EQ(start.value("width", 0), kPrimary.w / scale_);
  EXPECT_EQ(start.value("height", 0), kPrimary.h / scale_);

  // A while of walking and running about: the window stands where the
  // program asked, on the monitor. (Running, the program may let its window
  // reach a little past its screen's edge: its middle stays on it.)
  Rect first = Geometry(pet->window);
  bool moved = false;
  size_t checkedLines = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int samples = 0;
  while ((samples < 60 || !moved) && std::chrono::steady_clock::now() < until) {
    const Sample smp = Take(pet->window);
    samples++;
    ASSERT_TRUE(smp.petShown);
    ASSERT_TRUE(kPrimary.Contains(smp.pet.x + smp.pet.w / 2, smp.pet.y + smp.pet.h / 2))
        << "the window at " << smp.pet << " leaves " << kPrimary;
    ASSERT_GE(pet->trace->FindIf([&](const Json& l) {
      return l.value("ev", "") == "SetWindowPos" && ToRoot(RectOf(l)) == smp.pet;
    }), 0) << "the window at " << smp.pet << " is no place the program asked for";
    moved |= smp.pet.x != first.x || smp.pet.y != first.y;
    const std::vector<Json>& lines = pet->trace->Lines();
    for (; checkedLines < lines.size(); checkedLines++) {
      if (lines[checkedLines].value("ev", "") != "SetWindowPos") continue;
      const Rect r = ToRoot(RectOf(lines[checkedLines]));
      ASSERT_TRUE(kPrimary.Contains(r.x + r.w / 2, r.y + r.h / 2))
          << "asked for " << RectOf(lines[checkedLines]) << " at scale " << scale_;
    }
    SleepMs(150);
  }
  EXPECT_TRUE(moved) << "the pet stayed at " << first;

  // Its dialog opens in the middle of the monitor (as far as it fits).
  bool opened = false;
  for (int attempt = 0; attempt < 12 && !opened; attempt++) {  // a running dog may slip away
    const Rect r = Geometry(pet->window);
    Xdo({"mousemove", Str(r.x + r.w / 2), Str(r.y + r.h / 2), "click", "3"});
    opened = Eventually([&] { return pet->trace->Find("dialog") >= 0; }, 3000);
  }
  ASSERT_TRUE(opened) << "a right click on the pet opened no dialog";
  Window dialog = 0;
  Rect d;
  ASSERT_TRUE(Eventually([&] {
    dialog = DialogWindow();
    d = dialog ? Geometry(dialog) : Rect{};
    return !d.Empty();
  }, 3000));
  const int s = scale_;
  const Rect program = {std::max(0, (kPrimary.w / s - d.w / s) / 2),
                        std::max(0, (kPrimary.h / s - d.h / s) / 2), d.w / s, d.h / s};
  EXPECT_EQ(d, ToRoot(program));
}

INSTANTIATE_TEST_SUITE_P(Scales, PetOnAMonitor, ::testing::Values(1, 2),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
