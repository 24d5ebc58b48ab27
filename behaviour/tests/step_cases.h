// The steps Pet::ComputeStep must give for a travelling pet with margin 4, as
// a table of distances (target minus position) and steps, and the two
// ComputeStep cases over it. Shared by the native tests and the Windows
// build, where the FPU is x87; include it in one test file of a binary.
#pragma once
#include <gtest/gtest.h>

#include "behaviour/pet.h"

namespace petdrive {

struct StepCase {
  int dx, dy;        // targetX - posX, targetY - posY
  int stepX, stepY;  // with margin 4, travelling
};

inline constexpr StepCase kStepCases[] = {
    {400, 100, 4, 2},   {-300, 0, -4, 0}, {17, 0, 4, 0},     {5, 4, 4, 3},
    {-10, 30, -2, 4},   {2, 9, 1, 4},     {100, -3, 4, 0},   {-200, -50, -4, -2},
    {60, 5, 4, 1},      {50, 50, 4, 4},   {3, 6, 2, 4},
    {49, 49, 3, 3},  // 49 * (4 / 49) lies just below 4 in double precision
    // ax * ay <= 16: too close to step
    {16, 0, STEP_ARRIVED, STEP_ARRIVED},  {4, 4, STEP_ARRIVED, STEP_ARRIVED},
    {3, 5, STEP_ARRIVED, STEP_ARRIVED},   {1, 16, STEP_ARRIVED, STEP_ARRIVED},
    {0, 0, STEP_ARRIVED, STEP_ARRIVED},   {2, 8, STEP_ARRIVED, STEP_ARRIVED},
    {-16, 0, STEP_ARRIVED, STEP_ARRIVED}, {-4, -4, STEP_ARRIVED, STEP_ARRIVED},
};

}  // namespace petdrive

// A pet record of its own: the step needs no window.
TEST(ComputeStep, TravellingStepsFollowTheGeometricMeanAndStopWhenClose) {
  Pet p{4, INPUT_FREE, 110};
  for (const petdrive::StepCase& c : petdrive::kStepCases) {
    SCOPED_TRACE(testing::Message() << "(dx, dy) = (" << c.dx << ", " << c.dy << ")");
    p.moveMode = MOVE_TRAVEL;
    p.posX = 500;
    p.posY = 400;
    p.targetX = p.posX + c.dx;
    p.targetY = p.posY + c.dy;
    p.ComputeStep();
    EXPECT_EQ(p.stepX, c.stepX);
    EXPECT_EQ(p.stepY, c.stepY);
  }
}

TEST(ComputeStep, StayingStepsAreZeroAndAnUnknownModeLeavesThem) {
  Pet p{4, INPUT_FREE, 110};
  for (const petdrive::StepCase& c : petdrive::kStepCases) {
    SCOPED_TRACE(testing::Message() << "(dx, dy) = (" << c.dx << ", " << c.dy << ")");
    p.posX = 300;
    p.posY = 300;
    p.targetX = 300 + c.dx;
    p.targetY = 300 + c.dy;
    p.stepX = p.stepY = 7;
    p.moveMode = MOVE_STAY;
    p.ComputeStep();
    EXPECT_EQ(p.stepX, 0);
    EXPECT_EQ(p.stepY, 0);
    p.stepX = p.stepY = 7;
    p.moveMode = 0;
    p.ComputeStep();
    EXPECT_EQ(p.stepX, 7);
    EXPECT_EQ(p.stepY, 7);
  }
}
