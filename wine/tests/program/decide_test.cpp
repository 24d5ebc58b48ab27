// Pet::Decide built for Windows, on the pet WinMain started (real window, GDI
// surfaces and timer; sound muted), over the shared rule tables: bounds, draws,
// targets, pacing flags and re-arms, arrival checks, fall-backs. Start at Decide.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "behaviour/pet.h"
#include "behaviour/tests/decide_cases.h"
#include "behaviour/tests/decide_steps.h"
#include "behaviour/tests/draws.h"
#include "behaviour/tests/pet_states.h"
#include "wine/tests/program/started_pet.h"

namespace {

using namespace petdrive;

// A free target is drawn as draw mod (width - 160) + 80.
int FreeTargetX(int draw) { return draw % (GetSystemMetrics(SM_CXSCREEN) - 160) + 80; }

// Whether the pet's timer has been armed since the last look. Each look kills
// the timer, so the next one finds a timer only if a call in between armed it.
bool TimerArmedSinceLastLook() { return KillTimer(pet.window, static_cast<UINT_PTR>(pet.timerId)) != 0; }

class Decide : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartedPet().started) << "WinMain's start-up failed";
    pet.SetSoundMode(OPTION_OFF);
  }
  // The timer runs on at the normal pace, as Start left it.
  void TearDown() override {
    if (pet.window != nullptr)
      SetTimer(pet.window, static_cast<UINT_PTR>(pet.timerId), static_cast<UINT>(pet.baseInterval), nullptr);
  }
};

// The pet window stands margin (4) around the sprite at the size of the
// action's stored frames.
void ExpectWindowShows(int action) {
  const SIZE frame = StoredFrameSize(action);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(pet.window, &r));
  EXPECT_EQ(r.right - r.left, frame.cx + 8) << ActionName(action);
  EXPECT_EQ(r.bottom - r.top, frame.cy + 8) << ActionName(action);
  EXPECT_EQ(r.left, pet.posX - 4);
  EXPECT_EQ(r.top, pet.posY - 4);
}

// Checks one call of Decide against a rule row, the change handling included.
void ExpectRule(const RuleCase& c, uint32_t seed) {
  EXPECT_EQ(pet.state, c.want);
  EXPECT_EQ(pet.action, c.want);
  EXPECT_EQ(pet.moveMode, pet.actionMoveMode[c.want]);
  EXPECT_EQ(DrawsSince(seed), 1) << "one roll, and nothing else draws here";
  const bool changed = c.want != c.state;
  EXPECT_EQ(pet.stateTicks, changed ? 0 : c.k);
  if (changed) {
    EXPECT_EQ(pet.currentFrame, &pet.actions[c.want]) << "the slot, before the first frame";
  }
  ExpectWindowShows(c.want);
}

TEST_F(Decide, TheFirstPossibleExitComesWhenTheTimeBoundIsPassed) {
  for (const ExitCase& e : kFirstExits) {
    const RuleCase& c = e.exit;
    SCOPED_TRACE(Describe(c));
    Prepare(c.state, c.k - 1);
    uint32_t seed = DecideWithRoll(c.roll);
    ExpectRule({c.state, c.k - 1, c.roll, e.before}, seed);

    Prepare(c.state, c.k);
    seed = DecideWithRoll(c.roll);
    ExpectRule(c, seed);
  }
}

TEST_F(Decide, EachStateFollowsItsRulesAtTheirBounds) {
  for (const RuleCase& c : kRulesAtBounds) {
    SCOPED_TRACE(Describe(c));
    Prepare(c.state, c.k);
    const uint32_t seed = DecideWithRoll(c.roll);
    ExpectRule(c, seed);
  }
}

TEST_F(Decide, RollsBetweenTheBoundsKeepTheStateAndBarkAlwaysStops) {
  for (const RollRange& r : kRollRanges) {
    for (int roll = r.lowRoll; roll <= r.highRoll; ++roll) {
      const RuleCase c{r.state, r.k, roll, r.want};
      SCOPED_TRACE(Describe(c));
      Prepare(c.state, c.k);
      const uint32_t seed = DecideWithRoll(c.roll);
      ExpectRule(c, seed);
    }
  }
}

TEST_F(Decide, ACallThatChangesNothingTakesOneDrawAndLeavesTheTimer) {
  for (int state = 0; state < ACTION_COUNT; ++state) {
    for (int roll : {0, 50, 99}) {
      SCOPED_TRACE(std::string(ActionName(state)) + " R " + std::to_string(roll));
      Prepare(state, 1);  // too early for any rule
      TimerArmedSinceLastLook();
      const uint32_t seed = DecideWithRoll(roll);
      EXPECT_EQ(pet.state, state);
      EXPECT_EQ(DrawsSince(seed), 1);
      EXPECT_FALSE(TimerArmedSinceLastLook());
      EXPECT_EQ(pet.moveMode, pet.actionMoveMode[state]);
    }
  }
}

TEST_F(Decide, LeavingStandPicksTheTargetFirstSoTheReLayoutSeesIt) {
  // The pet stands at x 300 with its target 10 pixels to its left. Leaving for
  // CRY, it draws a new x: to its right, the switch to CRY's frames keeps the
  // left edge; to its left, the right edge.
  const int standWidth = StoredFrameSize(STAND).cx, cryWidth = StoredFrameSize(CRY).cx;
  struct Case {
    int secondDraw;
    bool toTheLeft;
  };
  const Case cases[] = {{420, false}, {70, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondDraw);
    Prepare(STAND, 11);
    pet.targetX = 290;
    const int wantTargetX = FreeTargetX(c.secondDraw);
    ASSERT_EQ(wantTargetX < 300, c.toTheLeft) << "the case needs another draw on this screen";
    const uint32_t seed = SeedDraws({97, c.secondDraw});
    pet.Decide();
    EXPECT_EQ(pet.state, CRY);
    EXPECT_EQ(pet.targetX, wantTargetX);
    EXPECT_EQ(pet.targetY, 600) << "far enough: kept";
    EXPECT_EQ(pet.posX, c.toTheLeft ? 300 + standWidth - cryWidth : 300);
    EXPECT_EQ(DrawsSince(seed), 2);
    ExpectWindowShows(CRY);
  }
}

TEST_F(Decide, EveryWayOutOfStandPicksATargetAndStayingDoesNot) {
  for (int roll : {97, 94, 91, 86, 71, 51, 36, 35}) {
    SCOPED_TRACE(roll);
    Prepare(STAND, 11);
    pet.targetX = 350;  // 50 pixels off: a free choice draws it again
    const uint32_t seed = SeedDraws({roll, 420});
    pet.Decide();
    const bool left = pet.state != STAND;
    EXPECT_EQ(left, roll != 35);
    EXPECT_EQ(pet.targetX, left ? FreeTargetX(420) : 350);
    EXPECT_EQ(DrawsSince(seed), left ? 2 : 1);
  }
}

TEST_F(Decide, PacedStatesReArmOnTheirFirstCallAndRestoreOnLeaving) {
  for (const PacedCase& c : kPacedStates) {
    SCOPED_TRACE(ActionName(c.state));
    Prepare(STAND, 11);
    TimerArmedSinceLastLook();
    DecideAndCount(c.entryRoll);
    ASSERT_EQ(pet.state, c.state);
    EXPECT_EQ(pet.*c.flag, 1);
    EXPECT_FALSE(TimerArmedSinceLastLook()) << "the new pace starts one call late";

    DecideAndCount(50);
    EXPECT_EQ(pet.state, c.state);
    EXPECT_EQ(pet.*c.flag, 0);
    EXPECT_TRUE(TimerArmedSinceLastLook()) << "re-armed at its pace on the first call";

    DecideAndCount(50);
    EXPECT_EQ(pet.*c.flag, 0);
    EXPECT_FALSE(TimerArmedSinceLastLook()) << "once only";

    pet.stateTicks = c.exitK;
    DecideAndCount(c.exitRoll);
    EXPECT_NE(pet.state, c.state);
    EXPECT_TRUE(TimerArmedSinceLastLook()) << "back to the normal pace within the call";
  }
}

TEST_F(Decide, OtherStatesSetNoPaceComingOrGoing) {
  for (const UnpacedCase& c : kUnpacedStates) {
    SCOPED_TRACE(ActionName(c.state));
    Prepare(STAND, 11);
    TimerArmedSinceLastLook();
    DecideAndCount(c.entryRoll);
    ASSERT_EQ(pet.state, c.state);
    DecideAndCount(50);
    DecideAndCount(50);
    pet.stateTicks = c.exitK;
    DecideAndCount(c.exitRoll);
    EXPECT_EQ(pet.state, STAND);
    EXPECT_FALSE(TimerArmedSinceLastLook());
    EXPECT_EQ(pet.pendingRun + pet.pendingDance + pet.pendingSit + pet.pendingSleep, 0);
  }
}

TEST_F(Decide, WalkLooksForANewTargetWhenEitherAxisIsNearAndRunWhenBothAre) {
  for (const NearCase& c : kNearTargets) {
    SCOPED_TRACE(std::string(ActionName(c.state)) + " (" + std::to_string(c.dx) + ", " +
                 std::to_string(c.dy) + ")");
    Prepare(c.state, 1);
    pet.targetX = pet.posX + c.dx;
    pet.targetY = pet.posY + c.dy;
    const uint32_t seed = SeedDraws({50, 420});
    pet.Decide();
    EXPECT_EQ(pet.state, c.state);
    EXPECT_EQ(DrawsSince(seed) > 1, c.picks);
  }
}

TEST_F(Decide, AChangeToAnActionWithoutFramesFallsBackToStand) {
  const int rolls[][2] = {{71, WALK}, {36, KD}, {94, DANCE}};  // from STAND at k 11
  for (const auto& c : rolls) {
    const int roll = c[0], empty = c[1];
    SCOPED_TRACE(ActionName(empty));
    Prepare(STAND, 11);
    const ActionSlot kept = pet.actions[empty];
    pet.actions[empty].next = pet.actions[empty].previous = nullptr;
    DecideWithRoll(roll);
    pet.actions[empty] = kept;

    EXPECT_EQ(pet.state, STAND);
    EXPECT_EQ(pet.action, STAND);
    EXPECT_EQ(pet.currentFrame, &pet.actions[STAND]);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.moveMode, pet.actionMoveMode[empty]) << "taken before the fall-back";
    ExpectWindowShows(STAND);
  }
  Prepare(STAND, 11);
  DecideWithRoll(94);
  EXPECT_EQ(pet.state, DANCE) << "with its frames back, DANCE shows";
  ExpectWindowShows(DANCE);
}

TEST_F(Decide, AStateOutOfRangeIsAChangeToStandWithoutItsRules) {
  for (int bad : {11, -1, 1000}) {
    SCOPED_TRACE(bad);
    Prepare(WALK, 91);
    pet.state = bad;
    pet.targetX = pet.posX;  // a STAND rule leaving would draw a new target
    const uint32_t seed = DecideWithRoll(97);
    EXPECT_EQ(pet.state, STAND);
    EXPECT_EQ(pet.action, STAND);
    EXPECT_EQ(pet.currentFrame, &pet.actions[STAND]);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.moveMode, MOVE_STAY);
    EXPECT_EQ(DrawsSince(seed), 1);
    ExpectWindowShows(STAND);
  }
}

}  // namespace
