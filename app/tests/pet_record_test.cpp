// The pet record and the generator: what a fresh Pet(4, 1, 110) holds, the
// generator's sequence for known seeds, and the draws the constructor takes
// from the tick count and WinMain's later re-seed from the time of day.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/tests/program_fixture.h"
#include "behaviour/random.h"
#include "behaviour/tests/generator_cases.h"

namespace {

using petdrive::Draws;
using petdrive::Reference;
using petdrive::ReferenceDraws;

TEST(PetRecord, ConstructorSetsItsFieldsAndDrawsThreeTimesFromTheTickCount) {
  for (uint32_t tickCount : {0u, 5000u, 123456789u, 0xFFFFFFF0u}) {
    program::ResetProgram(R"({"tickCount": )" + std::to_string(tickCount) + "}");
    SCOPED_TRACE("tickCount " + std::to_string(tickCount));
    EXPECT_EQ(pet.margin, 4);
    EXPECT_EQ(pet.border, 8);
    EXPECT_EQ(pet.baseInterval, 110);
    EXPECT_EQ(pet.inputMode, INPUT_FREE);
    EXPECT_EQ(pet.soundMode, 1);
    EXPECT_EQ(pet.frameDirection, STEP_FORWARD);
    EXPECT_EQ(pet.zOrderAfter, HWND_TOPMOST);
    EXPECT_EQ(pet.state, 0);
    EXPECT_EQ(pet.action, 0);
    EXPECT_EQ(pet.stateTicks, 0);
    EXPECT_EQ(pet.maxFrameBytes, 0);
    EXPECT_EQ(pet.currentFrame, nullptr);
    for (int i = 0; i < ACTION_COUNT; ++i) {
      EXPECT_EQ(pet.actionMoveMode[i], MOVE_STAY) << "action " << i;
      EXPECT_EQ(pet.actions[i].next, nullptr) << "action " << i;
      EXPECT_EQ(pet.actions[i].previous, nullptr) << "action " << i;
      EXPECT_EQ(pet.actions[i].bitmap, nullptr) << "action " << i;
    }

    Reference rule{tickCount};
    const int x = rule.Next() % 500, y = rule.Next() % 400, id = rule.Next() % 1024;
    EXPECT_EQ(pet.targetX, x);
    EXPECT_EQ(pet.targetY, y);
    EXPECT_EQ(pet.timerId, id);
    EXPECT_TRUE(pet.targetX >= 0 && pet.targetX < 500 && pet.targetY >= 0 && pet.targetY < 400 &&
                pet.timerId >= 0 && pet.timerId < 1024);
    // Exactly three draws: the generator goes on from the fourth.
    EXPECT_EQ(RandomNext(), rule.Next());
  }
}

// Start-up re-seeds with minute * 60 + second of the UTC time; the hour, day
// and milliseconds play no part.
TEST(PetRecord, StartUpReseedsFromTheMinuteAndSecond) {
  struct Case {
    const char* utc;
    uint32_t seed;
  } cases[] = {
      {"2026-12-12T12:34:56Z", 2096},
      {"2026-12-12T03:34:56.900Z", 2096},
      {"2031-02-28T23:34:56Z", 2096},
      {"2026-12-12T12:34:57Z", 2097},
      {"2026-01-01T00:00:00Z", 0},
      {"2026-01-01T00:59:59Z", 3599},
  };
  for (const Case& c : cases) {
    program::ResetProgram(std::string(R"({"utc": ")") + c.utc + R"("})");
    ASSERT_EQ(program::StartProgram(), 0) << c.utc;
    ASSERT_NE(pet.currentFrame, nullptr) << c.utc << ": the pet did not start";
    EXPECT_EQ(Draws(20), ReferenceDraws(c.seed, 20)) << c.utc;
  }
}

}  // namespace

// With another pet window already about (class word 0 is 78), the process id
// joins the seed, in steps of 3600 so no two processes share one; a window
// without the mark, or no window, leaves the seed as the time of day alone.
TEST(PetRecord, StartUpSeedTakesTheProcessIdOnlyBesideAnotherPet) {
  struct Case {
    const char* windows;
    uint32_t processId;
    uint32_t seed;
  } cases[] = {
      {"[]", 4000, 2096},
      {"[]", 4001, 2096},
      {R"([{"x": 900, "y": 700, "w": 56, "h": 40, "classWord": 77}])", 4000, 2096},
      {R"([{"x": 900, "y": 700, "w": 56, "h": 40, "classWord": 78}])", 4000, 2096 + 4000u * 3600u},
      {R"([{"x": 900, "y": 700, "w": 56, "h": 40, "classWord": 78}])", 4001, 2096 + 4001u * 3600u},
      // A large id wraps the seed round 2^32 like any unsigned sum.
      {R"([{"x": 0, "y": 0, "w": 8, "h": 8, "classWord": 0}, {"x": 900, "y": 700, "w": 56, "h": 40, "classWord": 78}])",
       4194304, 2096 + 4194304u * 3600u},
  };
  for (const Case& c : cases) {
    const std::string scenario = std::string(R"({"utc": "2026-12-12T12:34:56Z", "windows": )") +
                                 c.windows + R"(, "processId": )" + std::to_string(c.processId) + "}";
    program::ResetProgram(scenario);
    ASSERT_EQ(program::StartProgram(), 0) << scenario;
    ASSERT_NE(pet.currentFrame, nullptr) << scenario << ": the pet did not start";
    EXPECT_EQ(Draws(20), ReferenceDraws(c.seed, 20)) << scenario;
  }
}
