// Steps the Decide tests of both builds take: a pet prepared in a state far
// from its target, and one call of Decide with a chosen roll. Shared by the
// native tests and the Windows ones.
#pragma once
#include <cstdint>

#include "behaviour/pet.h"
#include "behaviour/tests/draws.h"
#include "behaviour/tests/pet_states.h"

namespace petdrive {

// The pet in `state` after k calls, at (300, 300) heading for (700, 600):
// far enough that no arrival check or target choice draws.
inline void Prepare(int state, int k) {
  PlacePet(300, 300);
  pet.targetX = 700;
  pet.targetY = 600;
  EnterState(state);
  pet.stateTicks = k;
}

// One call with roll R (the next draw is R itself); returns the seed.
inline uint32_t DecideWithRoll(int roll) {
  const uint32_t seed = SeedDraws({roll});
  pet.Decide();
  return seed;
}

// A free tick's bookkeeping around Decide: one more call counted.
inline void DecideAndCount(int roll) {
  DecideWithRoll(roll);
  pet.stateTicks += 1;
}

}  // namespace petdrive
