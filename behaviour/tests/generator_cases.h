// The generator's cases that both builds run (the native tests and the Windows
// build under Wine): the classic sequence from seed 1, and the rule for seeds
// across the whole range. Include it in one test file of a binary.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "behaviour/random.h"
#include "behaviour/tests/draws.h"

namespace petdrive {

// The next `count` draws of the program's generator.
inline std::vector<int> Draws(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(RandomNext());
  return out;
}

// The first `count` draws of the rule from `seed`.
inline std::vector<int> ReferenceDraws(uint32_t seed, int count) {
  Reference r{seed};
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(r.Next());
  return out;
}

}  // namespace petdrive

TEST(Generator, SeedOneGivesTheClassicSequence) {
  RandomSeed(1);
  EXPECT_EQ(petdrive::Draws(8), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}));
}

TEST(Generator, FollowsTheRuleForAnySeed) {
  // 2096 is the re-seed at 12:34:56 (34 * 60 + 56); 3599 the last of the hour.
  for (uint32_t seed : {0u, 2096u, 3599u, 5000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    RandomSeed(seed);
    const std::vector<int> draws = petdrive::Draws(1000);
    EXPECT_EQ(draws, petdrive::ReferenceDraws(seed, 1000)) << "seed " << seed;
  }
}

// Straight on the program, past the draws compared with the rule: every draw
// lies in 0 .. 32767, and the draws reach both ends of that range.
TEST(Generator, DrawsSpanExactlyZeroTo32767) {
  RandomSeed(12345);
  petdrive::Draws(1000);  // on past the stretch that the rule is compared over
  int least = 32767, most = 0;
  for (int i = 0; i < 400000; ++i) {
    const int d = RandomNext();
    ASSERT_TRUE(d >= 0 && d <= 32767) << "draw " << i << " is " << d;
    least = std::min(least, d);
    most = std::max(most, d);
  }
  EXPECT_EQ(least, 0);
  EXPECT_EQ(most, 32767);
}
