// kibbo on a real X desktop, at 24 and 16 bits per pixel: its window appears
// at the start size inside the band, the pet moves, the key colour never
// reaches the screen, and the screen around the pet stays the desktop.
#include <set>
#include <tuple>

#include "e2e_desktop.h"

namespace e2e {
namespace {

constexpr uint32_t kKey = testkit::Rgb(0, 159, 91);  // the frames' colour key
constexpr int kKeyTolerance = 8;       // one step of a 5-bit channel

class PetOnDesktop : public DesktopTest, public ::testing::WithParamInterface<int> {};

// Samples the screen for a while, each time with the pet window's rectangle
// taken in the same server grab. Every sample must show: no key-coloured
// pixel anywhere; outside the window the desktop as it was before the start
// (xlogo redraws itself after an exposure, so a difference there only counts
// if it is still there a moment later); inside the window, the ring around
// the sprite is the desktop too. Some sample must show the dog, and the
// window must move away from where it started.
TEST_P(PetOnDesktop, AppearsInTheBandMovesAndLeavesTheDesktopAlone) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam()));
  // Clocks that seed a life which starts walking within two seconds (see
  // desktops_test.cpp), so the check of its moves never waits on a long sit.
  Pet* pet = StartPet(ReleaseProgram(),
                      {"KIBBO_X11_TICKCOUNT=5000", "KIBBO_X11_UTC=2026-01-01T00:07:20Z"});
  ASSERT_TRUE(pet);

  const std::vector<Json>& lines = pet->trace->Lines();
  int start = pet->trace->Find("start");
  ASSERT_EQ(start, 0) << "the trace opens with the start line";
  EXPECT_EQ(lines[0].value("width", 0), kWidth);
  EXPECT_EQ(lines[0].value("height", 0), kHeight);
  EXPECT_EQ(lines[0].value("bitsPerPixel", 0), GetParam() == 16 ? 16 : 32);

  int first = pet->trace->Find("SetWindowPos");
  ASSERT_GE(first, 0);
  const Rect startRect = RectOf(pet->trace->Lines()[size_t(first)]);
  EXPECT_EQ(startRect.w, 48 + 2 * kMargin) << "STAND is 48 wide";
  EXPECT_EQ(startRect.h, 32 + 2 * kMargin) << "STAND is 32 high";
  const int spriteX = startRect.x + kMargin, spriteY = startRect.y + kMargin;
  EXPECT_TRUE(spriteX >= 80 && spriteX <= kWidth - 81) << "sprite x " << spriteX;
  EXPECT_TRUE(spriteY >= 80 && spriteY <= kHeight - 81) << "sprite y " << spriteY;

  // Every rectangle the pet asked for, to match what X shows against.
  std::set<std::tuple<int, int, int, int>> asked;
  size_t seen = 0;
  auto askedFor = [&](const Rect& r) {
    const std::vector<Json>& all = pet->trace->Lines();
    for (; seen < all.size(); seen++)
      if (all[seen].value("ev", "") == "SetWindowPos") {
        Rect a = RectOf(all[seen]);
        asked.insert({a.x, a.y, a.w, a.h});
      }
    return asked.count({r.x, r.y, r.w, r.h}) > 0;
  };

  const Rect logoZone = kLogo.Grown(2);
  bool moved = false, drawn = false;
  int samples = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  while ((!moved || !drawn || samples < 40) && std::chrono::steady_clock::now() < until) {
    Sample s = Take(pet->window);
    samples++;
    ASSERT_TRUE(s.petShown) << "the pet window went away";
    ASSERT_TRUE(askedFor(s.pet)) << "window at " << s.pet << " was never asked for";

    const testkit::Difference key = testkit::FindColour(s.screen, kKey, kKeyTolerance);
    ASSERT_EQ(key.count, 0) << "key colour on the screen: " << ToString(key) << " (pet at "
                            << s.pet << ")";

    const testkit::Difference outside =
        testkit::Compare(s.screen, reference_, s.screen.Whole(), {s.pet, logoZone});
    ASSERT_EQ(outside.count, 0) << "outside the pet at " << s.pet << ": " << ToString(outside);

    const Rect sprite = s.pet.Inset(kMargin);
    int ring = testkit::Compare(s.screen, reference_, s.pet, {sprite, logoZone}).count;
    ASSERT_EQ(ring, 0) << "the ring around the sprite of " << s.pet << " is not the desktop";

    if (testkit::Compare(s.screen, reference_, logoZone, {s.pet}).count > 0) {
      Sample later;
      bool redrawn = Eventually(
          [&] {
            later = Take(pet->window);
            return testkit::Compare(later.screen, reference_, logoZone, {later.pet}).count == 0;
          },
          1000, 100);
      ASSERT_TRUE(redrawn) << "xlogo's window stays spoilt (pet at " << later.pet << ")";
    }

    drawn |= testkit::Compare(s.screen, reference_, sprite).count >= 100;
    moved |= s.pet.x != startRect.x || s.pet.y != startRect.y;
    SleepMs(120);
  }
  EXPECT_TRUE(drawn) << "the dog never showed in " << samples << " samples";
  EXPECT_TRUE(moved) << "the pet stayed at " << startRect << " for 45 s";
}

INSTANTIATE_TEST_SUITE_P(Depths, PetOnDesktop, ::testing::Values(24, 16),
                         [](const auto& info) { return "depth" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
