// Pet::Decide on a started pet, one suite for both builds (the simulated
// desktop and Windows under Wine, each watching through its PetView): each
// state's rules at their time and roll bounds, the first possible exits, the
// one roll drawn first, the target picked before leaving STAND, the pacing
// re-arms, the arrival checks of WALK and RUN, the fall-back for an action
// without frames and a state out of range. The roll R is set by seeding the
// generator. Start at Decide (decide_suite.h).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "behaviour/tests/decide_suite.h"

namespace petdrive {
namespace {

TEST_F(Decide, TheFirstPossibleExitComesWhenTheTimeBoundIsPassed) {
  for (const ExitCase& e : kFirstExits) {
    const RuleCase& c = e.exit;
    SCOPED_TRACE(Describe(c));
    Prepare(c.state, c.k - 1);
    uint32_t seed = WatchDecideWithRoll(c.roll);
    ExpectRule({c.state, c.k - 1, c.roll, e.before}, seed);

    Prepare(c.state, c.k);
    seed = WatchDecideWithRoll(c.roll);
    ExpectRule(c, seed);
  }
}

TEST_F(Decide, StandAtTenCallsStaysWhateverTheRoll) {
  for (int roll = 0; roll < 100; ++roll) {
    SCOPED_TRACE(roll);
    Prepare(STAND, 10);
    const uint32_t seed = WatchDecideWithRoll(roll);
    ExpectRule({STAND, 10, roll, STAND}, seed);
  }
}

TEST_F(Decide, EachStateFollowsItsRulesAtTheirBounds) {
  for (const RuleCase& c : kRulesAtBounds) {
    SCOPED_TRACE(Describe(c));
    Prepare(c.state, c.k);
    const uint32_t seed = WatchDecideWithRoll(c.roll);
    ExpectRule(c, seed);
  }
}

TEST_F(Decide, RollsBetweenTheBoundsKeepTheStateAndBarkAlwaysStops) {
  for (const RollRange& r : kRollRanges) {
    for (int roll = r.lowRoll; roll <= r.highRoll; ++roll) {
      const RuleCase c{r.state, r.k, roll, r.want};
      SCOPED_TRACE(Describe(c));
      Prepare(c.state, c.k);
      const uint32_t seed = WatchDecideWithRoll(c.roll);
      ExpectRule(c, seed);
    }
  }
}

TEST_F(Decide, ACallThatChangesNothingTakesOneDrawAndLeavesTheTimer) {
  for (int state = 0; state < ACTION_COUNT; ++state) {
    for (int roll : {0, 50, 99}) {
      SCOPED_TRACE(std::string(ActionName(state)) + " R " + std::to_string(roll));
      Prepare(state, 1);  // too early for any rule
      const uint32_t seed = WatchDecideWithRoll(roll);
      EXPECT_EQ(pet.state, state);
      EXPECT_EQ(DrawsSince(seed), 1);
      EXPECT_FALSE(View().TimerArmed());
      if (const auto sounds = View().Sounds()) {
        EXPECT_TRUE(sounds->empty());
      }
      EXPECT_EQ(pet.moveMode, pet.actionMoveMode[state]);
    }
  }
}

TEST_F(Decide, LeavingStandPicksTheTargetFirstSoTheReLayoutSeesIt) {
  // The pet stands at x 300 with its target 10 pixels to its left. Leaving for
  // CRY, it draws a new x: to its right, the switch to CRY's frames keeps the
  // left edge; to its left, the right edge.
  const int standWidth = testkit::kActionFacts[STAND].width, cryWidth = testkit::kActionFacts[CRY].width;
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
    View().Watch();
    pet.Decide();
    EXPECT_EQ(pet.state, CRY);
    EXPECT_EQ(pet.targetX, wantTargetX);
    EXPECT_EQ(pet.targetY, 600) << "far enough: kept";
    EXPECT_EQ(pet.posX, c.toTheLeft ? 300 + standWidth - cryWidth : 300);
    EXPECT_EQ(DrawsSince(seed), 2);
    ExpectWindowShows(CRY);
    if (const auto placements = View().Placements()) {
      EXPECT_EQ(*placements, 1) << "one re-layout";
    }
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
    View().Watch();
    DecideAndCount(c.entryRoll);
    ASSERT_EQ(pet.state, c.state);
    EXPECT_EQ(pet.*c.flag, 1);
    EXPECT_FALSE(View().TimerArmed()) << "the new pace starts one call late";

    View().Watch();
    DecideAndCount(50);
    EXPECT_EQ(pet.state, c.state);
    EXPECT_EQ(pet.*c.flag, 0);
    EXPECT_TRUE(View().TimerArmed()) << "re-armed at its pace on the first call";
    if (const auto arms = View().TimerIntervals()) {
      EXPECT_EQ(*arms, std::vector<int>{c.pace});
    }

    View().Watch();
    DecideAndCount(50);
    EXPECT_EQ(pet.*c.flag, 0);
    EXPECT_FALSE(View().TimerArmed()) << "once only";

    pet.stateTicks = c.exitK;
    View().Watch();
    DecideAndCount(c.exitRoll);
    EXPECT_NE(pet.state, c.state);
    EXPECT_TRUE(View().TimerArmed()) << "back to the normal pace within the call";
    if (const auto arms = View().TimerIntervals()) {
      EXPECT_EQ(*arms, std::vector<int>{110}) << "baseInterval";
    }
  }
}

TEST_F(Decide, OtherStatesSetNoPaceComingOrGoing) {
  for (const UnpacedCase& c : kUnpacedStates) {
    SCOPED_TRACE(ActionName(c.state));
    Prepare(STAND, 11);
    View().Watch();
    DecideAndCount(c.entryRoll);
    ASSERT_EQ(pet.state, c.state);
    DecideAndCount(50);
    DecideAndCount(50);
    pet.stateTicks = c.exitK;
    DecideAndCount(c.exitRoll);
    EXPECT_EQ(pet.state, STAND);
    EXPECT_FALSE(View().TimerArmed());
    EXPECT_EQ(pet.pendingRun + pet.pendingDance + pet.pendingSit + pet.pendingSleep, 0);
  }
  // BARK and its way back to STAND.
  Prepare(DANCE, 10);
  DecideAndCount(95);
  ASSERT_EQ(pet.state, BARK);
  View().Watch();
  pet.stateTicks = 11;
  DecideAndCount(0);
  EXPECT_EQ(pet.state, STAND);
  EXPECT_FALSE(View().TimerArmed());
}

TEST_F(Decide, WalkLooksForANewTargetWhenEitherAxisIsNearAndRunWhenBothAre) {
  // k 1 and R 50: the state stays (kNearTargets).
  for (const NearCase& c : kNearTargets) {
    SCOPED_TRACE(std::string(ActionName(c.state)) + " (" + std::to_string(c.dx) + ", " +
                 std::to_string(c.dy) + ")");
    Prepare(c.state, 1);
    pet.targetX = pet.posX + c.dx;
    pet.targetY = pet.posY + c.dy;
    const uint32_t seed = SeedDraws({50, 420});
    View().Watch();
    pet.Decide();
    EXPECT_EQ(pet.state, c.state);
    EXPECT_EQ(DrawsSince(seed) > 1, c.picks);
    if (const auto probes = View().Probes()) {
      EXPECT_EQ(*probes, 4) << "then the neighbours are looked for";
    }
  }
}

TEST_F(Decide, AChangeToAnActionWithoutFramesFallsBackToStand) {
  struct Case {
    int roll;   // from STAND at k 11
    int empty;  // the action whose frames are taken away
    const char* sound;
  };
  const Case cases[] = {{71, WALK, ""}, {36, KD, "IDR_WAVE1"}, {94, DANCE, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ActionName(c.empty));
    Prepare(STAND, 11);
    const ActionSlot kept = pet.actions[c.empty];
    pet.actions[c.empty].next = pet.actions[c.empty].previous = nullptr;
    WatchDecideWithRoll(c.roll);
    pet.actions[c.empty] = kept;

    EXPECT_EQ(pet.state, STAND);
    EXPECT_EQ(pet.action, STAND);
    EXPECT_EQ(pet.currentFrame, &pet.actions[STAND]);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.moveMode, pet.actionMoveMode[c.empty]) << "taken before the fall-back";
    if (const auto sounds = View().Sounds()) {
      std::vector<std::string> want;
      if (*c.sound && pet.soundMode == OPTION_ON) want.push_back(c.sound);
      EXPECT_EQ(*sounds, want) << "the sound has already started";
    }
    EXPECT_EQ(pet.frameWidth, testkit::kActionFacts[STAND].width);
    EXPECT_EQ(pet.frameHeight, testkit::kActionFacts[STAND].height);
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
    const uint32_t seed = WatchDecideWithRoll(97);
    EXPECT_EQ(pet.state, STAND);
    EXPECT_EQ(pet.action, STAND);
    EXPECT_EQ(pet.currentFrame, &pet.actions[STAND]);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.moveMode, MOVE_STAY);
    EXPECT_EQ(DrawsSince(seed), 1);
    ExpectWindowShows(STAND);
    if (const auto placements = View().Placements()) {
      EXPECT_EQ(*placements, 1) << "re-laid out as on any change";
    }
    if (const auto probes = View().Probes()) {
      EXPECT_EQ(*probes, 0);
    }
  }
}

}  // namespace
}  // namespace petdrive
