// Steps and targets, one suite for both builds (the simulated desktop and
// Windows under Wine, each through its PetView): Pet::ComputeStep over the
// table of distances (step_cases.h; on Windows the FPU is x87), and
// Pet::PickTarget's free and held choices on the build's own screen, whose
// size the expectations are made from. Start at PickTarget.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "behaviour/pet.h"
#include "behaviour/tests/draws.h"
#include "behaviour/tests/pet_view.h"
#include "behaviour/tests/step_cases.h"

namespace petdrive {
namespace {

// A new free target is drawn in the band [80, extent - 81]: draw mod
// (extent - 160) + 80, x against the screen's width and y against its height.
struct Screen {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  int spanX() const { return width - 160; }
  int spanY() const { return height - 160; }
};

uint32_t SeedFor(const std::vector<int>& draws) {
  switch (draws.size()) {
    case 0: return SeedDraws({12345});  // any: none of it is taken
    case 1: return SeedDraws({draws[0]});
    default: return SeedDraws({draws[0], draws[1]});
  }
}

// A pet record of its own beside the started pet: the choices need no window.
class PickTarget : public testing::Test {
 protected:
  void SetUp() override { View().StartPet(); }
  void TearDown() override { View().EndTest(); }
  Pet p{4, INPUT_FREE, 110};
};

TEST_F(PickTarget, FreeChoiceRedrawsOnlyACoordinateTooNearThePet) {
  const Screen screen;
  // The cases below need a band well beyond x 400 + 100 and y 300 + 50, and
  // spans above the draws 400 (x) and 300 (y).
  ASSERT_GE(screen.width, 640);
  ASSERT_GE(screen.height, 480);
  const int W = screen.width, H = screen.height, sx = screen.spanX(), sy = screen.spanY();
  struct Case {
    const char* what;
    int posX, posY, targetX, targetY;
    std::vector<int> draws;  // what the generator gives next
    int wantX, wantY;
  };
  const Case cases[] = {
      {"x 100 and y 50 away: kept, no draw", 300, 300, 400, 350, {}, 400, 350},
      {"x -100 and y -50 away: kept", 300, 300, 200, 250, {}, 200, 250},
      {"x 99 away: drawn again, to the band's last column", 300, 300, 399, 400, {sx - 1}, W - 81, 400},
      {"x 99 away: 400 drawn gives 480", 300, 300, 399, 400, {400}, 480, 400},
      // 320 lands on the pet's own x, still too near; a draw of the span wraps to 80.
      {"a redraw still too near draws again", 400, 300, 450, 400, {320, sx}, 80, 400},
      {"y 49 away: drawn again, to the band's last row", 300, 300, 500, 349, {sy - 1}, 500, H - 81},
      {"y -49 away: drawn again, to the band's first row", 300, 300, 500, 251, {sy}, 500, 80},
      {"y 49 away: 300 drawn gives 380", 300, 300, 500, 349, {300}, 500, 380},
      {"both near: x draws first, then y", 300, 300, 300, 300, {sx - 1, sy - 1}, W - 81, H - 81},
      {"far enough but outside the band: kept", 300, 300, 5, H - 10, {}, 5, H - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.posX = c.posX;
    p.posY = c.posY;
    p.targetX = c.targetX;
    p.targetY = c.targetY;
    const uint32_t seed = SeedFor(c.draws);
    p.PickTarget(INPUT_FREE);
    EXPECT_EQ(p.targetX, c.wantX);
    EXPECT_EQ(p.targetY, c.wantY);
    EXPECT_EQ(DrawsSince(seed), static_cast<int>(c.draws.size()));
  }
}

TEST_F(PickTarget, HeldChoiceIsTheCursorExactlyAndDrawsNothing) {
  const Screen screen;
  const int W = screen.width, H = screen.height;
  const POINT cursors[] = {{0, 0}, {W - 1, H - 1}, {10, H - 10}, {W / 2, H / 2}, {W - 5, 2}};
  for (const POINT& at : cursors) {
    SCOPED_TRACE(testing::Message() << "cursor (" << at.x << ", " << at.y << ")");
    View().MoveCursor(at.x, at.y);
    p.posX = at.x;  // right on the pet: a free choice would redraw both
    p.posY = at.y;
    const uint32_t seed = SeedDraws({777});
    View().Watch();
    p.PickTarget(INPUT_HELD);
    EXPECT_EQ(p.targetX, at.x);
    EXPECT_EQ(p.targetY, at.y);
    EXPECT_EQ(DrawsSince(seed), 0);
    if (const auto reads = View().CursorReads()) {
      EXPECT_EQ(*reads, 1);
    }
  }
}

}  // namespace
}  // namespace petdrive
