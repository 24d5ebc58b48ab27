// The linear congruential generator behind every random choice of the pet:
// the constructor's target and timer id, the start position, Decide's roll,
// new targets and avoidance moves all draw from this one sequence.
#include "behaviour/random.h"

namespace {
constexpr unsigned int MULTIPLIER = 214013u;  // the classic LCG multiplier
constexpr unsigned int INCREMENT = 2531011u;  // its increment
unsigned int seedState = 0;                   // arithmetic wraps modulo 2^32
}  // namespace

void RandomSeed(unsigned int seed) { seedState = seed; }

int RandomNext() {
  seedState = seedState * MULTIPLIER + INCREMENT;
  return static_cast<int>((seedState >> 16) & 0x7FFFu);
}
