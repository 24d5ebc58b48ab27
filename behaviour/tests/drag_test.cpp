// Dragging: the grab into SHACK, the sideways pull into SK at its threshold,
// SK's bounce in both directions, settling back after the last pull, the
// release into CRY, and two whole runs in-process: a press and release with
// no tick between, and a release outside the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviour/tests/pet_driver.h"

namespace {

using namespace petdrive;

void Cursor(int x, int y) { sim::Host().MoveCursor(x, y); }

// A tick as the window procedure makes it for a timer message or a press
// while the button is down, and for the release.
void HeldTick() {
  buttonHeld = 1;
  pet.Tick(INPUT_HELD);
}
void ReleaseTick() {
  buttonHeld = 0;
  pet.Tick(INPUT_FREE);
}

// The last window placement since `mark`: x, y, w, h.
std::vector<int> LastPlacement(size_t mark) {
  const std::vector<nlohmann::json> places = Since(mark, "SetWindowPos");
  if (places.empty()) return {};
  const nlohmann::json& p = places.back();
  return {p["x"].get<int>(), p["y"].get<int>(), p["w"].get<int>(), p["h"].get<int>()};
}

class Drag : public testing::Test {
 protected:
  // A 48 x 32 STAND at (380, 290) after one free tick, the cursor at (400, 300).
  void SetUp() override {
    StartPet();
    PlacePet(380, 290);
    pet.Tick(INPUT_FREE);  // a timer tick: stands, faces its target
    ASSERT_EQ(pet.action, STAND);
    ASSERT_EQ(pet.posX, 380);
    ASSERT_EQ(pet.posY, 290);
    Cursor(400, 300);
  }

  // Grab, then one more held tick: SHACK (50 x 34) settled at (375, 300).
  static void GrabAndSettle() {
    HeldTick();
    HeldTick();
    ASSERT_EQ(pet.action, SHACK);
    ASSERT_EQ(pet.posX, 375);
    ASSERT_EQ(pet.posY, 300);
  }
};

TEST_F(Drag, TheGrabHangsTheSpriteFromTheCursor) {
  size_t mark = Mark();
  HeldTick();
  // stepX = 400 - 24 - 380 = -4: no pull. SHACK keeps posX (380 is not right
  // of the target 400) and keeps the bottom edge (posY 288), then steps 12.
  EXPECT_EQ(pet.action, SHACK);
  EXPECT_EQ(pet.state, SHACK);
  EXPECT_EQ(dragTicks, 100);
  EXPECT_EQ(pet.posX, 376);
  EXPECT_EQ(pet.posY, 300);
  EXPECT_EQ(pet.frameWidth, 50);
  EXPECT_EQ(LastPlacement(mark), (std::vector<int>{372, 296, 58, 42}));
  ASSERT_FALSE(TimerArms(mark).empty());
  EXPECT_EQ(TimerArms(mark).back(), 100) << "the held interval is what stays in force";
  EXPECT_EQ(Frames(mark), std::vector<std::string>{"SHACK1"});
  EXPECT_TRUE(Sounds(mark).empty());

  // Unmoved: stepX = 400 - 25 - 376 = -1.
  mark = Mark();
  HeldTick();
  EXPECT_EQ(pet.posX, 375);
  EXPECT_EQ(pet.posY, 300);
  EXPECT_TRUE(TimerArms(mark).empty());
  EXPECT_EQ(Frames(mark), std::vector<std::string>{"SHACK2"});
}

TEST_F(Drag, APullNeedsMoreThanTenPixelsSideways) {
  struct Case {
    int dx;  // the cursor's x past where the settled SHACK hangs (375 + 25)
    bool pulls;
    const char* frame;
    int wantX;  // the step dx, plus SK's re-anchoring when the target lies left
  };
  const Case cases[] = {
      {10, false, "SHACK3", 385},  {-10, false, "SHACK3", 365},
      {11, true, "SK1", 386},      {20, true, "SK1", 395},
      {-11, true, "SK4", 364},  // pulled left, SK starts from its last frame
      {-45, true, "SK4", 375 - 45 + 50 - 64},  // the target 355 lies left: right edge kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    SetUp();
    GrabAndSettle();
    Cursor(400 + c.dx, 300);
    const size_t mark = Mark();
    HeldTick();
    EXPECT_EQ(pet.action, c.pulls ? SK : SHACK);
    EXPECT_EQ(dragTicks, c.pulls ? 1 : 100);
    EXPECT_EQ(Frames(mark), std::vector<std::string>{c.frame});
    EXPECT_EQ(pet.posX, c.wantX);
    EXPECT_EQ(pet.posY, 300);
    if (c.pulls) {
      EXPECT_EQ(pet.frameDirection, c.dx > 0 ? STEP_FORWARD : STEP_BACKWARD);
      EXPECT_EQ(TimerArms(mark), std::vector<int>{80});
    } else {
      EXPECT_TRUE(TimerArms(mark).empty());
    }
  }
}

TEST_F(Drag, PulledRightTheSpriteFollowsAndStopsPullingOnceUnder) {
  GrabAndSettle();
  Cursor(420, 300);  // stepX = 420 - 25 - 375 = 20
  HeldTick();
  EXPECT_EQ(pet.action, SK);
  EXPECT_EQ(pet.frameWidth, 64);
  EXPECT_EQ(pet.posX, 395);
  EXPECT_EQ(pet.posY, 300);
  EXPECT_EQ(dragTicks, 1);
  HeldTick();  // stepX = 420 - 32 - 395 = -7: no new pull
  EXPECT_EQ(pet.posX, 388);
  EXPECT_EQ(dragTicks, 2);
}

TEST_F(Drag, SkBouncesBetweenItsEndsThenSettlesOnTheNineteenthTick) {
  struct Case {
    int dx;
    std::vector<std::string> frames;  // the pull tick, then 18 pulled ticks, the settle and one more
  };
  const Case cases[] = {
      {40, {"SK1", "SK2", "SK3", "SK4", "SK3", "SK2", "SK1", "SK2", "SK3", "SK4", "SK3",
            "SK2", "SK1", "SK2", "SK3", "SK4", "SK3", "SK2", "SK1",
            "SHACK1", "SHACK2"}},  // SK was turning forward again
      {-40, {"SK4", "SK3", "SK2", "SK1", "SK2", "SK3", "SK4", "SK3", "SK2", "SK1", "SK2",
             "SK3", "SK4", "SK3", "SK2", "SK1", "SK2", "SK3", "SK4",
             "SHACK6", "SHACK5"}},  // SK was turning backward: SHACK loops backward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    SetUp();
    GrabAndSettle();
    Cursor(400 + c.dx, 300);
    std::vector<std::string> shown;
    for (size_t tick = 0; tick < c.frames.size(); ++tick) {
      const size_t mark = Mark();
      HeldTick();
      const std::vector<std::string> frames = Frames(mark);
      ASSERT_EQ(frames.size(), 1u) << "tick " << tick;
      shown.push_back(frames[0]);
      const std::vector<int> arms = TimerArms(mark);
      if (tick < 19) {
        EXPECT_EQ(pet.action, SK) << "tick " << tick;
        EXPECT_EQ(arms, std::vector<int>{80}) << "tick " << tick;
      } else if (tick == 19) {
        EXPECT_EQ(pet.action, SHACK);
        EXPECT_EQ(dragTicks, 100);
        EXPECT_EQ(arms, (std::vector<int>{80, 100}));
      } else {
        EXPECT_TRUE(arms.empty());
      }
    }
    EXPECT_EQ(shown, c.frames);
  }
}

TEST_F(Drag, ANewPullRestartsTheCountFromItself) {
  GrabAndSettle();
  Cursor(440, 300);
  HeldTick();  // the first pull
  for (int tick = 1; tick < 5; ++tick) HeldTick();
  ASSERT_EQ(dragTicks, 5);
  Cursor(pet.posX + 32 + 30, 300);  // pulled again, 30 pixels further
  HeldTick();
  EXPECT_EQ(dragTicks, 1);
  for (int tick = 1; tick < 19; ++tick) {
    HeldTick();
    ASSERT_EQ(pet.action, SK) << tick << " held ticks after the last pull";
  }
  HeldTick();
  EXPECT_EQ(pet.action, SHACK) << "the 19th held tick after the last pull";
}

TEST_F(Drag, TheReleaseCriesSilentlyAtTheNormalPace) {
  GrabAndSettle();
  Cursor(440, 300);
  HeldTick();
  ASSERT_EQ(pet.action, SK);
  const uint32_t seed = SeedDraws({97});  // a roll that would leave most states
  const size_t mark = Mark();
  ReleaseTick();
  EXPECT_EQ(pet.action, CRY);
  EXPECT_EQ(pet.state, CRY);
  EXPECT_EQ(TimerArms(mark), std::vector<int>{110});
  EXPECT_TRUE(Sounds(mark).empty()) << "only Decide's changes play sounds";
  EXPECT_EQ(Frames(mark), std::vector<std::string>{"CRY1"});
  EXPECT_EQ(pet.frameDirection, STEP_FORWARD);
  EXPECT_EQ(dragTicks, 1) << "a release leaves the count";
  EXPECT_EQ(DrawsSince(seed), 1) << "Decide ran once in SK and changed nothing";
}

TEST_F(Drag, WithoutSkFramesTheHeldPetStaysInShack) {
  const ActionSlot kept = pet.actions[SK];
  pet.actions[SK].next = pet.actions[SK].previous = nullptr;
  GrabAndSettle();
  Cursor(480, 300);
  const size_t mark = Mark();
  HeldTick();
  HeldTick();
  pet.actions[SK] = kept;
  EXPECT_EQ(pet.action, SHACK);
  EXPECT_EQ(dragTicks, 100);
  EXPECT_TRUE(TimerArms(mark).empty()) << "the interval stays 100 ms";
}

TEST_F(Drag, ArrivingStandsWithoutDrawingAndTheFramesGoOnInPlace) {
  // Running, 12 pixels left of a target 1 pixel down: 12 * 1 <= 16, too close
  // to step, yet not within 8 pixels in both axes, so no new target.
  EnterState(RUN);
  pet.targetX = pet.posX + 12;
  pet.targetY = pet.posY + 1;
  pet.stateTicks = 1;
  size_t mark = Mark();
  SeedDraws({50});
  pet.Tick(INPUT_FREE);
  EXPECT_EQ(pet.state, STAND);
  EXPECT_EQ(pet.action, RUN);
  EXPECT_EQ(pet.currentFrame, &pet.actions[RUN]) << "no frame advance";
  EXPECT_TRUE(Frames(mark).empty()) << "nothing drawn";
  EXPECT_TRUE(Since(mark, "SetWindowPos").empty());

  // STAND's rules now run, its stay mode stops the pet, and RUN's frames play
  // in place, still at the pace in force.
  const int x = pet.posX, y = pet.posY;
  mark = Mark();
  SeedDraws({50});
  pet.Tick(INPUT_FREE);
  EXPECT_EQ(pet.state, STAND);
  EXPECT_EQ(pet.action, RUN);
  EXPECT_EQ(pet.stepX, 0);
  EXPECT_EQ(pet.stepY, 0);
  EXPECT_EQ(Frames(mark), std::vector<std::string>{"RUN1"});
  EXPECT_EQ(pet.posX, x);
  EXPECT_EQ(pet.posY, y);
  EXPECT_TRUE(TimerArms(mark).empty());
}

// --- Whole runs of the program ------------------------------------------------------

// Where the program starts its pet on the default desktop (the sprite's
// top-left corner), found by starting it once.
void StartPosition(int& x, int& y) {
  StartPet();
  x = pet.posX;
  y = pet.posY;
}

std::string At(int t, const std::string& what) {
  return R"({"t": )" + std::to_string(t) + ", " + what + "}";
}

std::string CursorEvent(int t, int x, int y) {
  return At(t, R"("cursor": [)" + std::to_string(x) + ", " + std::to_string(y) + "]");
}

TEST(DragRun, APressAndReleaseWithNoTickBetweenGrabsThenCries) {
  int x = 0, y = 0;
  StartPosition(x, y);
  // The pet stands still until its first possible change at 1210 ms.
  const std::string scenario = R"({"until": 2000, "events": [)" + CursorEvent(0, x + 24, y + 16) +
                               "," + At(500, R"("press": "left")") + "," +
                               At(500, R"("release": "left")") + "]}";
  program::ResetProgram(scenario);
  EXPECT_EQ(program::RunProgram(), 0);
  std::vector<int> armsAt500;
  std::vector<std::string> framesAt500;
  std::string nextFrame;
  for (const nlohmann::json& e : Since(0)) {
    if (e["t"] == 500 && e["ev"] == "SetTimer") armsAt500.push_back(e["ms"].get<int>());
    if (e["t"] == 500 && e["ev"] == "frame") framesAt500.push_back(e["name"].get<std::string>());
    if (e["t"] > 500 && e["ev"] == "frame" && nextFrame.empty()) {
      nextFrame = e["name"].get<std::string>();
      EXPECT_EQ(e["t"], 610) << "the next tick comes at the normal pace after the release";
    }
    if (e["t"] == 500) {
      EXPECT_NE(e["ev"], "sound");
    }
  }
  ASSERT_FALSE(armsAt500.empty());
  EXPECT_EQ(armsAt500.back(), 110);
  EXPECT_EQ(std::count(armsAt500.begin(), armsAt500.end(), 100), 1) << "the grab";
  EXPECT_EQ(framesAt500, (std::vector<std::string>{"SHACK1", "CRY1"}));
  EXPECT_EQ(nextFrame, "CRY2");
  EXPECT_EQ(buttonHeld, 0);
}

TEST(DragRun, AReleaseOutsideTheWindowLeavesTheButtonHeld) {
  int x = 0, y = 0;
  StartPosition(x, y);
  // Pressed on the pet at 500 (held ticks then come every 100 ms); the cursor
  // leaves at 550 and the button comes up at 560, far from the window.
  const std::string scenario =
      R"({"until": 3000, "events": [)" + CursorEvent(0, x + 24, y + 16) + "," +
      At(500, R"("press": "left")") + "," + CursorEvent(550, x + 300, y + 200) + "," +
      At(560, R"("release": "left")") + "]}";
  program::ResetProgram(scenario);
  EXPECT_EQ(program::RunProgram(), 0);
  EXPECT_EQ(buttonHeld, 1);
  EXPECT_EQ(pet.inputMode, INPUT_HELD);
  int heldTicks = 0;
  for (const nlohmann::json& e : Since(0)) {
    if (e["t"] < 500 || e["ev"] != "frame") continue;
    const std::string name = e["name"];
    EXPECT_TRUE(name.rfind("SHACK", 0) == 0 || name.rfind("SK", 0) == 0) << name << " at " << e["t"];
    if (e["t"] > 560) ++heldTicks;
  }
  EXPECT_GT(heldTicks, 20) << "timer ticks go on holding the pet";
  // The held pet follows the cursor to where the button came up.
  EXPECT_EQ(pet.posY, y + 200);
}

}  // namespace
