// The compose step on the detailed wallpaper: at every depth, a pet moved by
// small, diagonal and larger-than-window steps and through changes of action
// leaves no pixel outside its sprite different from the desktop beneath, shows
// its frame by the colour key inside it, and Pet::Shutdown gives back the screen
// as it was before start. At 8 bits the screen shows every frame's own colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/program_fixture.h"
#include "render/tests/screen_check.h"
#include "sprites/tests/resource_image.h"
#include "testkit/pet_facts.h"

namespace {

// Where the target lies from the pet after its move; level (straight above
// or below) faces right like a target to the right.
enum Target { kRight, kLeft, kLevel };

// One move of the script: a step, or a change of action followed by a step.
struct Move {
  int stepX, stepY;
  int action = -1;  // >= 0: switch to this action first
  Target target = kRight;
};

const std::vector<Move> kScript = {
    {0, 0},     {0, 0},  {1, 1},   {4, 4},    {-4, -4},  {3, -2},   {-2, 3},   {4, -4},
    {-4, 4},    {2, 2, -1, kLevel},   {0, 0, CRY, kLeft},   {-3, -1},  {-4, 0},   {0, 4, -1, kLeft},
    {57, 41},   {0, 0, SK, kRight},   {4, 1},   {-61, 2},  {1, -49},  {0, 0, SIT, kLeft},
    {-1, -1},   {2, 3, SHACK, kLevel}, {3, 3},  {-100, 0}, {0, 0, DANCE, kLeft},  {4, 4},
    {120, -90}, {0, 0, STAND, kRight}, {1, -1}, {0, 0, WALK, kLeft},  {-4, -3},  {2, 2},  {0, 0},
};

std::vector<uint8_t> ScreenBeforeStart;

// A fresh desktop and pet, the screen kept as it was before start.
void StartOn(const std::string& scenario) {
  program::ResetProgram(scenario);
  ScreenBeforeStart = screen::Now();
  program::StartProgram();
}

// One tick's compose step with this move, facing right or left of the target.
void Compose(const Move& m) {
  pet.inputMode = INPUT_FREE;
  pet.stepX = m.stepX;
  pet.stepY = m.stepY;
  // The target decides the facing after the move.
  const int offsets[] = {150, -150, 0};
  pet.targetX = pet.posX + m.stepX + offsets[m.target];
  if (pet.currentFrame->next == nullptr) pet.currentFrame = &pet.actions[pet.action];
  pet.currentFrame = pet.currentFrame->next;
  pet.ComposeFrame();
}

void SwitchTo(int action, Target target) {
  pet.targetX = target == kLeft ? pet.posX - 150 : pet.posX + 150;
  pet.currentFrame = &pet.actions[action];
  pet.action = action;
  pet.state = action;
  pet.ChangeActionSurfaces();
}

class NoTrace : public ::testing::TestWithParam<int> {};

TEST_P(NoTrace, ThePetLeavesNothingBehindAndShutdownRestoresTheScreen) {
  StartOn(R"({"width": 640, "height": 480, "bitsPerPixel": )" + std::to_string(GetParam()) + "}");
  ASSERT_NE(pet.currentFrame, nullptr);
  // Start copies the desktop and shows nothing yet.
  ASSERT_EQ(screen::WholeScreen(ScreenBeforeStart), "");
  // The script keeps the pet well inside the screen from the middle.
  Compose({320 - pet.posX, 240 - pet.posY});
  ASSERT_EQ(screen::OutsideSprite(ScreenBeforeStart), "");
  int step = 0;
  for (const Move& m : kScript) {
    SCOPED_TRACE("move " + std::to_string(step++));
    if (m.action >= 0) {
      SwitchTo(m.action, m.target);
      // The re-layout wipes the pet: the whole screen is the desktop again.
      ASSERT_EQ(screen::WholeScreen(ScreenBeforeStart), "");
    }
    Compose(m);
    ASSERT_EQ(screen::OutsideSprite(ScreenBeforeStart), "");
    ASSERT_EQ(facing, m.target == kLeft ? FACE_LEFT : FACE_RIGHT);
    ASSERT_EQ(screen::InsideSprite(ScreenBeforeStart, facing), "");
  }
  pet.Shutdown();
  EXPECT_EQ(screen::WholeScreen(ScreenBeforeStart), "");
}

// Shutdown paints back what captureDC holds over the whole window rectangle,
// the sprite rectangle included, last.
TEST(Shutdown, PaintsBackWhatCaptureHolds) {
  StartOn(R"({"width": 320, "height": 240, "bitsPerPixel": 16})");
  Compose({0, 0});
  const int w = pet.frameWidth + pet.border, h = pet.frameHeight + pet.border;
  const int x0 = pet.posX - pet.margin, y0 = pet.posY - pet.margin;
  std::vector<uint8_t> marked(size_t(w) * h * 2);
  for (size_t i = 0; i < marked.size(); ++i) marked[i] = uint8_t(i * 7 + 3);
  SetBitmapBits(pet.captureBitmap, DWORD(marked.size()), marked.data());
  pet.Shutdown();
  const std::vector<uint8_t>& now = sim::Framebuffer();
  long wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int i = 0; i < 2; ++i)
        if (now[(size_t(y0 + y) * screen::Width() + x0 + x) * 2 + i] != marked[(size_t(y) * w + x) * 2 + i]) {
          ++wrong;
          break;
        }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, NoTrace, ::testing::Values(8, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bits"; });

// At 8 bits per pixel the screen shows each frame's stored colours (through
// the realized palette of STAND1's colours) wherever the frame is not key,
// and the desktop wherever it is. Every frame of every action, SHACK's too.
TEST(EightBitScreen, ShowsEveryFramesOwnColours) {
  StartOn(R"({"width": 320, "height": 240, "bitsPerPixel": 8})");
  Compose({160 - pet.posX, 120 - pet.posY});
  const auto* system = sim::Host().Screen().Palette();
  for (int a = 0; a < ACTION_COUNT; ++a) {
    SwitchTo(a, a % 2 == 0 ? kRight : kLeft);
    int k = 0;
    for (const FrameNode* f = pet.actions[a].next; f != nullptr; f = f->next) {
      const std::string name = testkit::FrameName(testkit::kActionFacts[a], ++k);
      SCOPED_TRACE(name);
      const bool right = k % 2 == 0;
      Compose({0, 0, -1, right ? kRight : kLeft});
      ASSERT_EQ(pet.currentFrame, f);
      ResourceImage stored;
      ASSERT_TRUE(stored.Load(name.c_str()));
      ASSERT_EQ(stored.width, pet.frameWidth);
      const auto key = stored.Rgb(0, 0);
      long wrong = 0;
      for (int y = 0; y < pet.frameHeight; ++y)
        for (int x = 0; x < pet.frameWidth; ++x) {
          const auto want = stored.Rgb(right ? pet.frameWidth - 1 - x : x, y);
          uint8_t shown[3];
          sim::ScreenRgb(pet.posX + x, pet.posY + y, shown);
          const uint8_t* desk =
              system[ScreenBeforeStart[size_t(pet.posY + y) * screen::Width() + pet.posX + x]];
          const uint8_t* expected = want == key ? desk : want.data();
          if (shown[0] != expected[0] || shown[1] != expected[1] || shown[2] != expected[2]) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
