// The steps Pet::ComputeStep must give for a travelling pet with margin 4, as
// a table of distances (target minus position) and steps. Pure data, shared by
// the native tests and the Windows build, where the FPU is x87.
#pragma once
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
