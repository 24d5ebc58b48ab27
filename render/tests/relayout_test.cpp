// Pet::ChangeActionSurfaces: the sprite anchored by its bottom edge and the
// side it heads from, the five surfaces made again at the new size (also when
// the size stays), the window wiped to the desktop, two switches in one tick,
// and no GDI object gained or lost over ten thousand switches.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/tests/program_fixture.h"
#include "render/tests/screen_check.h"

namespace {

int GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

struct Size {
  int w, h;
  bool operator==(const Size&) const = default;
};
Size SizeOf(HBITMAP bitmap) {
  BITMAP bm{};
  if (GetObjectA(bitmap, sizeof bm, &bm) == 0) return {-1, -1};
  return {bm.bmWidth, bm.bmHeight};
}

std::array<HBITMAP, 5> Surfaces() {
  return {pet.presentBitmap, pet.captureBitmap, pet.spriteBitmap, pet.backgroundBitmap, pet.composeBitmap};
}

// The last placement of the window, as traced.
std::string LastPlacement() { return sim::TraceOf("SetWindowPos").back(); }
std::string Placement(int x, int y, int w, int h) {
  return "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"w\":" + std::to_string(w) +
         ",\"h\":" + std::to_string(h) + ",";
}

std::vector<uint8_t> desktop;

// A started pet showing STAND's first frame with its sprite at (x, y).
void StandAt(int x, int y) {
  program::ResetProgram(R"({"width": 1024, "height": 768, "bitsPerPixel": 32, "cursor": [1010, 700]})");
  desktop = screen::Now();
  program::StartProgram();
  pet.inputMode = INPUT_FREE;
  pet.stepX = x - pet.posX;
  pet.stepY = y - pet.posY;
  pet.currentFrame = pet.actions[STAND].next;
  pet.ComposeFrame();
}

void SwitchTo(int action) {
  pet.currentFrame = &pet.actions[action];
  pet.action = pet.state = action;
  pet.ChangeActionSurfaces();
}

TEST(Relayout, AnchorsTheSpriteByItsBottomAndTheSideItHeadsFrom) {
  struct Case {
    int targetX;
    int posX, posY;  // after the switch from STAND 48x32 at (300, 200) to CRY 40x40
  } cases[] = {{100, 308, 192}, {500, 300, 192}, {300, 300, 192}};
  for (const Case& c : cases) {
    SCOPED_TRACE("targetX " + std::to_string(c.targetX));
    StandAt(300, 200);
    ASSERT_EQ(pet.posX, 300);
    const auto before = Surfaces();
    const int objects = GdiObjects();
    pet.targetX = c.targetX;
    SwitchTo(CRY);
    EXPECT_EQ(pet.posX, c.posX);
    EXPECT_EQ(pet.posY, c.posY);
    EXPECT_EQ(pet.frameWidth, 40);
    EXPECT_EQ(pet.frameHeight, 40);
    EXPECT_NE(LastPlacement().find(Placement(c.posX - 4, c.posY - 4, 48, 48)), std::string::npos)
        << LastPlacement();
    const auto after = Surfaces();
    const Size sizes[5] = {{48, 48}, {48, 48}, {40, 40}, {40, 40}, {48, 48}};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(SizeOf(before[i]), (Size{-1, -1})) << "surface " << i << " was not deleted";
      EXPECT_EQ(SizeOf(after[i]), sizes[i]) << "surface " << i;
    }
    EXPECT_EQ(GdiObjects(), objects);
    // The window shows the desktop until the next compose step draws CRY.
    EXPECT_EQ(screen::WholeScreen(desktop), "");
    pet.stepX = pet.stepY = 0;
    pet.currentFrame = pet.actions[CRY].next;
    pet.ComposeFrame();
    EXPECT_EQ(screen::OutsideSprite(desktop), "");
    EXPECT_EQ(screen::InsideSprite(desktop, facing), "");
  }
}

// STAND and WALK frames have one size: the surfaces are made again all the
// same, and the pet stays where it is.
TEST(Relayout, SameSizeSwitchStillReplacesEverySurface) {
  StandAt(400, 300);
  const auto before = Surfaces();
  std::array<Size, 5> sizes;
  for (int i = 0; i < 5; ++i) sizes[i] = SizeOf(before[i]);
  pet.targetX = 100;
  SwitchTo(WALK);
  EXPECT_EQ(pet.posX, 400);
  EXPECT_EQ(pet.posY, 300);
  EXPECT_NE(LastPlacement().find(Placement(396, 296, 56, 40)), std::string::npos) << LastPlacement();
  const auto after = Surfaces();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SizeOf(before[i]), (Size{-1, -1})) << "surface " << i << " was kept";
    EXPECT_EQ(SizeOf(after[i]), sizes[i]) << "surface " << i;
  }
  EXPECT_EQ(screen::WholeScreen(desktop), "");
}

// A grab switches to SHACK, and the same tick's sideways pull (the cursor far
// to the right) switches on to SK: the tick ends with SK's surfaces and the
// pet drawn cleanly at the cursor.
TEST(Relayout, TwoSwitchesInOneTick) {
  StandAt(500, 400);
  const size_t placementsBefore = sim::TraceOf("SetWindowPos").size();
  const int objects = GdiObjects();
  pet.Tick(INPUT_HELD);
  EXPECT_EQ(pet.action, SK);
  EXPECT_EQ(pet.frameWidth, 64);
  EXPECT_EQ(pet.frameHeight, 40);
  EXPECT_EQ(SizeOf(pet.presentBitmap), (Size{72, 48}));
  EXPECT_EQ(SizeOf(pet.spriteBitmap), (Size{64, 40}));
  EXPECT_EQ(sim::TraceOf("SetWindowPos").size() - placementsBefore, 3u);  // two re-layouts, one compose
  EXPECT_EQ(GdiObjects(), objects);
  EXPECT_EQ(screen::OutsideSprite(desktop), "");
  EXPECT_EQ(screen::InsideSprite(desktop, FACE_LEFT), "");
}

// Ten thousand changes of action (with a drawn tick now and then) leave as
// many GDI objects as there were.
TEST(Relayout, TenThousandSwitchesKeepTheGdiObjectCount) {
  StandAt(400, 300);
  const int objects = GdiObjects();
  pet.targetX = 2000;  // heading right keeps the left edge: the pet stays put
  for (int i = 1; i <= 10000; ++i) {
    SwitchTo(i % ACTION_COUNT);
    if (i % 100 == 0) {
      pet.stepX = pet.stepY = 0;
      pet.currentFrame = pet.actions[pet.action].next;
      pet.ComposeFrame();
    }
  }
  EXPECT_EQ(GdiObjects(), objects);
  EXPECT_EQ(pet.posX, 400);
  EXPECT_EQ(screen::OutsideSprite(desktop), "");
}

}  // namespace
