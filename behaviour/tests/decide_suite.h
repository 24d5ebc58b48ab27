// The Decide suite's fixture and checks, shared by its tests on both builds
// (decide_suite.cpp) and the native build's own ones (decide_test.cpp): each
// test gets the started pet from the build's PetView. Start at Decide.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "behaviour/pet.h"
#include "behaviour/tests/decide_cases.h"
#include "behaviour/tests/decide_steps.h"
#include "behaviour/tests/pet_view.h"
#include "testkit/pet_facts.h"

namespace petdrive {

class Decide : public testing::Test {
 protected:
  void SetUp() override { View().StartPet(); }
  void TearDown() override { View().EndTest(); }
};

// A free target is drawn as draw mod (width - 160) + 80.
inline int FreeTargetX(int draw) { return draw % (GetSystemMetrics(SM_CXSCREEN) - 160) + 80; }

// The pet window stands margin (4) around the sprite, at the size of the
// action's frames.
inline void ExpectWindowShows(int action) {
  const testkit::ActionFacts& frames = testkit::kActionFacts[action];
  RECT r{};
  ASSERT_TRUE(GetWindowRect(pet.window, &r));
  EXPECT_EQ(r.right - r.left, frames.width + 8) << frames.base;
  EXPECT_EQ(r.bottom - r.top, frames.height + 8) << frames.base;
  EXPECT_EQ(r.left, pet.posX - 4);
  EXPECT_EQ(r.top, pet.posY - 4);
}

// Checks one call of Decide, watched from just before it, against a rule row,
// the change handling included.
inline void ExpectRule(const RuleCase& c, uint32_t seed) {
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
  // A travelling state that stays looks for neighbours: four probes.
  const bool stays = !changed && pet.actionMoveMode[c.state] == MOVE_TRAVEL;
  if (const auto probes = View().Probes()) {
    EXPECT_EQ(*probes, stays ? 4 : 0);
  }
}

// Watches, then one call with roll R; returns the seed.
inline uint32_t WatchDecideWithRoll(int roll) {
  View().Watch();
  return DecideWithRoll(roll);
}

}  // namespace petdrive
