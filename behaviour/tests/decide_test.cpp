// Pet::Decide on a started pet: each state's rules at their time and roll
// bounds, the first possible exits, the one roll drawn first, the target
// picked before leaving STAND, the pacing re-arms, the sounds, the arrival
// checks of WALK and RUN, the fall-back for an action without frames and a
// state out of range. The roll R is set by seeding the generator.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "behaviour/tests/decide_cases.h"
#include "behaviour/tests/decide_steps.h"
#include "behaviour/tests/pet_driver.h"

namespace {

using namespace petdrive;

class Decide : public testing::Test {
 protected:
  void SetUp() override { StartPet(); }  // 1024 x 768: free targets are draw mod 864 + 80
};

// Checks one call of Decide against a rule row, the change handling included.
void ExpectRule(const RuleCase& c, uint32_t seed, size_t mark) {
  EXPECT_EQ(pet.state, c.want);
  EXPECT_EQ(pet.action, c.want);
  EXPECT_EQ(pet.moveMode, pet.actionMoveMode[c.want]);
  EXPECT_EQ(DrawsSince(seed), 1) << "one roll, and nothing else draws here";
  const bool changed = c.want != c.state;
  EXPECT_EQ(pet.stateTicks, changed ? 0 : c.k);
  if (changed) {
    EXPECT_EQ(pet.currentFrame, &pet.actions[c.want]) << "the slot, before the first frame";
  }
  // A travelling state that stays looks for neighbours: four probes.
  const bool stays = !changed && pet.actionMoveMode[c.state] == MOVE_TRAVEL;
  EXPECT_EQ(Since(mark, "probe").size(), stays ? 4u : 0u);
}

TEST_F(Decide, TheFirstPossibleExitComesWhenTheTimeBoundIsPassed) {
  for (const ExitCase& e : kFirstExits) {
    const RuleCase& c = e.exit;
    SCOPED_TRACE(Describe(c));
    Prepare(c.state, c.k - 1);
    size_t mark = Mark();
    uint32_t seed = DecideWithRoll(c.roll);
    ExpectRule({c.state, c.k - 1, c.roll, e.before}, seed, mark);

    Prepare(c.state, c.k);
    mark = Mark();
    seed = DecideWithRoll(c.roll);
    ExpectRule(c, seed, mark);
  }
}

TEST_F(Decide, StandAtTenCallsStaysWhateverTheRoll) {
  for (int roll = 0; roll < 100; ++roll) {
    SCOPED_TRACE(roll);
    Prepare(STAND, 10);
    const size_t mark = Mark();
    const uint32_t seed = DecideWithRoll(roll);
    ExpectRule({STAND, 10, roll, STAND}, seed, mark);
  }
}

TEST_F(Decide, EachStateFollowsItsRulesAtTheirBounds) {
  for (const RuleCase& c : kRulesAtBounds) {
    SCOPED_TRACE(Describe(c));
    Prepare(c.state, c.k);
    const size_t mark = Mark();
    const uint32_t seed = DecideWithRoll(c.roll);
    ExpectRule(c, seed, mark);
  }
}

TEST_F(Decide, RollsBetweenTheBoundsKeepTheStateAndBarkAlwaysStops) {
  for (const RollRange& r : kRollRanges) {
    for (int roll = r.lowRoll; roll <= r.highRoll; ++roll) {
      const RuleCase c{r.state, r.k, roll, r.want};
      SCOPED_TRACE(Describe(c));
      Prepare(c.state, c.k);
      const size_t mark = Mark();
      const uint32_t seed = DecideWithRoll(c.roll);
      ExpectRule(c, seed, mark);
    }
  }
}

TEST_F(Decide, ACallThatChangesNothingTakesOneDrawAndLeavesTheTimer) {
  for (int state = 0; state < ACTION_COUNT; ++state) {
    for (int roll : {0, 50, 99}) {
      SCOPED_TRACE(std::string(ActionName(state)) + " R " + std::to_string(roll));
      Prepare(state, 1);  // too early for any rule
      const size_t mark = Mark();
      const uint32_t seed = DecideWithRoll(roll);
      EXPECT_EQ(pet.state, state);
      EXPECT_EQ(DrawsSince(seed), 1);
      EXPECT_TRUE(TimerArms(mark).empty());
      EXPECT_TRUE(Sounds(mark).empty());
      EXPECT_EQ(pet.moveMode, pet.actionMoveMode[state]);
    }
  }
}

TEST_F(Decide, LeavingStandPicksTheTargetFirstSoTheReLayoutSeesIt) {
  // The pet stands at x 300 with its target 10 pixels to its left. Leaving,
  // it draws a new x: 420 gives 500 (to the right), 70 gives 150 (to the
  // left). The switch to the narrower CRY keeps the right edge only when the
  // target it sees lies to the left.
  struct Case {
    int secondDraw;
    int wantTargetX;
    int wantPosX;
  };
  const Case cases[] = {{420, 500, 300}, {70, 150, 300 + 48 - 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondDraw);
    Prepare(STAND, 11);
    pet.targetX = 290;
    const uint32_t seed = SeedDraws({97, c.secondDraw});
    const size_t mark = Mark();
    pet.Decide();
    EXPECT_EQ(pet.state, CRY);
    EXPECT_EQ(pet.targetX, c.wantTargetX);
    EXPECT_EQ(pet.targetY, 600) << "far enough: kept";
    EXPECT_EQ(pet.posX, c.wantPosX);
    EXPECT_EQ(DrawsSince(seed), 2);
    const std::vector<nlohmann::json> places = Since(mark, "SetWindowPos");
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0]["x"], c.wantPosX - 4);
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
    EXPECT_EQ(pet.targetX, left ? 500 : 350);
    EXPECT_EQ(DrawsSince(seed), left ? 2 : 1);
  }
}

TEST_F(Decide, PacedStatesReArmOnTheirFirstCallAndRestoreOnLeaving) {
  for (const PacedCase& c : kPacedStates) {
    SCOPED_TRACE(ActionName(c.state));
    Prepare(STAND, 11);
    size_t mark = Mark();
    DecideAndCount(c.entryRoll);
    ASSERT_EQ(pet.state, c.state);
    EXPECT_EQ(pet.*c.flag, 1);
    EXPECT_TRUE(TimerArms(mark).empty()) << "the new pace starts one call late";

    mark = Mark();
    DecideAndCount(50);
    EXPECT_EQ(pet.state, c.state);
    EXPECT_EQ(pet.*c.flag, 0);
    EXPECT_EQ(TimerArms(mark), std::vector<int>{c.pace});
    const std::vector<nlohmann::json> arms = Since(mark, "SetTimer");
    ASSERT_EQ(arms.size(), 1u);
    EXPECT_EQ(arms[0]["id"], pet.timerId);

    mark = Mark();
    DecideAndCount(50);
    EXPECT_TRUE(TimerArms(mark).empty()) << "once only";

    pet.stateTicks = c.exitK;
    mark = Mark();
    DecideAndCount(c.exitRoll);
    EXPECT_NE(pet.state, c.state);
    EXPECT_EQ(TimerArms(mark), std::vector<int>{110}) << "back to baseInterval within the call";
  }
}

TEST_F(Decide, OtherStatesSetNoPaceComingOrGoing) {
  for (const UnpacedCase& c : kUnpacedStates) {
    SCOPED_TRACE(ActionName(c.state));
    Prepare(STAND, 11);
    const size_t mark = Mark();
    DecideAndCount(c.entryRoll);
    ASSERT_EQ(pet.state, c.state);
    DecideAndCount(50);
    DecideAndCount(50);
    pet.stateTicks = c.exitK;
    DecideAndCount(c.exitRoll);
    EXPECT_EQ(pet.state, STAND);
    EXPECT_TRUE(TimerArms(mark).empty());
  }
  // BARK and its way back to STAND.
  Prepare(DANCE, 10);
  DecideAndCount(95);
  ASSERT_EQ(pet.state, BARK);
  const size_t mark = Mark();
  pet.stateTicks = 11;
  DecideAndCount(0);
  EXPECT_EQ(pet.state, STAND);
  EXPECT_TRUE(TimerArms(mark).empty());
}

TEST_F(Decide, ChangesToCryBarkAndKdPlayTheirSoundUnlessMuted) {
  const struct {
    RuleCase change;
    const char* sound;  // "" for none
  } cases[] = {
      {{STAND, 11, 97, CRY}, "IDR_WAVE2"},  {{SIT, 19, 91, CRY}, "IDR_WAVE2"},
      {{KD, 19, 61, CRY}, "IDR_WAVE2"},     {{STAND, 11, 36, KD}, "IDR_WAVE1"},
      {{SLEEP, 5, 51, KD}, "IDR_WAVE1"},    {{DANCE, 10, 91, BARK}, "IDR_WAVE1"},
      {{STAND, 11, 94, DANCE}, ""},         {{STAND, 11, 91, SIT}, ""},
      {{STAND, 11, 86, SLEEP}, ""},         {{STAND, 11, 71, WALK}, ""},
      {{STAND, 11, 51, RUN}, ""},           {{CRY, 15, 9, STAND}, ""},
      {{CRY, 15, 20, CRY}, ""},  // no change, no sound
  };
  for (int mode : {OPTION_ON, OPTION_OFF, OPTION_ON}) {
    pet.SetSoundMode(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(Describe(c.change) + (mode == OPTION_ON ? " sound on" : " muted"));
      Prepare(c.change.state, c.change.k);
      const size_t mark = Mark();
      DecideWithRoll(c.change.roll);
      ASSERT_EQ(pet.state, c.change.want);
      std::vector<std::string> want;
      if (mode == OPTION_ON && *c.sound) want.push_back(c.sound);
      EXPECT_EQ(Sounds(mark), want);
    }
  }
}

TEST_F(Decide, WalkLooksForANewTargetWhenEitherAxisIsNearAndRunWhenBothAre) {
  // k 1 and R 50: the state stays (kNearTargets).
  for (const NearCase& c : kNearTargets) {
    SCOPED_TRACE(std::string(ActionName(c.state)) + " (" + std::to_string(c.dx) + ", " +
                 std::to_string(c.dy) + ")");
    Prepare(c.state, 1);
    pet.targetX = pet.posX + c.dx;
    pet.targetY = pet.posY + c.dy;
    const size_t mark = Mark();
    const uint32_t seed = SeedDraws({50, 420});
    pet.Decide();
    EXPECT_EQ(pet.state, c.state);
    EXPECT_EQ(DrawsSince(seed) > 1, c.picks);
    EXPECT_EQ(Since(mark, "probe").size(), 4u) << "then the neighbours are looked for";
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
    const size_t mark = Mark();
    DecideWithRoll(c.roll);
    pet.actions[c.empty] = kept;

    EXPECT_EQ(pet.state, STAND);
    EXPECT_EQ(pet.action, STAND);
    EXPECT_EQ(pet.currentFrame, &pet.actions[STAND]);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.moveMode, pet.actionMoveMode[c.empty]) << "taken before the fall-back";
    std::vector<std::string> want;
    if (*c.sound) want.push_back(c.sound);
    EXPECT_EQ(Sounds(mark), want) << "the sound has already started";
    EXPECT_EQ(pet.frameWidth, 48);
    EXPECT_EQ(pet.frameHeight, 32);
  }
  Prepare(STAND, 11);
  DecideWithRoll(94);
  EXPECT_EQ(pet.state, DANCE) << "with its frames back, DANCE shows";
}

TEST_F(Decide, AStateOutOfRangeIsAChangeToStandWithoutItsRules) {
  for (int bad : {11, -1, 1000}) {
    SCOPED_TRACE(bad);
    Prepare(WALK, 91);
    pet.state = bad;
    pet.targetX = pet.posX;  // a STAND rule leaving would draw a new target
    const size_t mark = Mark();
    const uint32_t seed = DecideWithRoll(97);
    EXPECT_EQ(pet.state, STAND);
    EXPECT_EQ(pet.action, STAND);
    EXPECT_EQ(pet.currentFrame, &pet.actions[STAND]);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.moveMode, MOVE_STAY);
    EXPECT_EQ(DrawsSince(seed), 1);
    EXPECT_EQ(Since(mark, "SetWindowPos").size(), 1u) << "re-laid out as on any change";
    EXPECT_TRUE(Since(mark, "probe").empty());
  }
}

}  // namespace
