// The program's generator on the Windows build: the classic sequence from
// seed 1, the rule for seeds across the whole range, and WinMain's re-seed
// from the minute and second of the UTC time once the pet has started.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "behaviour/random.h"
#include "behaviour/tests/draws.h"
#include "wine/tests/program/started_pet.h"

namespace {

using petdrive::Reference;

std::vector<int> Draws(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(RandomNext());
  return out;
}

std::vector<int> ReferenceDraws(uint32_t seed, int count) {
  Reference r{seed};
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(r.Next());
  return out;
}

TEST(Generator, SeedOneGivesTheClassicSequence) {
  RandomSeed(1);
  EXPECT_EQ(Draws(8), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}));
}

TEST(Generator, FollowsTheRuleForAnySeed) {
  // 2096 is the re-seed at 12:34:56 (34 * 60 + 56); 3599 the last of the hour.
  for (uint32_t seed : {0u, 2096u, 3599u, 5000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    RandomSeed(seed);
    const std::vector<int> draws = Draws(1000);
    EXPECT_EQ(draws, ReferenceDraws(seed, 1000)) << "seed " << seed;
    for (int d : draws) ASSERT_TRUE(d >= 0 && d <= 32767) << "seed " << seed;
  }
}

// Seconds into the hour: what start-up seeds with. The hour, the date and the
// milliseconds play no part.
int SecondsIntoHour(const SYSTEMTIME& t) { return t.wMinute * 60 + t.wSecond; }

TEST(Generator, StartUpReseedsFromTheMinuteAndSecondOfTheUtcTime) {
  const StartUp& s = StartedPet();
  ASSERT_TRUE(s.started) << "WinMain's start-up failed";
  // WinMain read the clock between `before` and `after`: the draws after it
  // come from one of the seconds in between (usually both are the same).
  const int from = SecondsIntoHour(s.before), to = SecondsIntoHour(s.after);
  bool found = false;
  for (int second = from, steps = 0; steps < 3600; second = (second + 1) % 3600, ++steps) {
    if (s.draws == ReferenceDraws(static_cast<uint32_t>(second), static_cast<int>(s.draws.size()))) {
      found = true;
      break;
    }
    if (second == to) break;
  }
  EXPECT_TRUE(found) << "the draws after start-up come from no seed between " << from << " and " << to
                     << " (UTC " << s.before.wHour << ":" << s.before.wMinute << ":" << s.before.wSecond << ")";
}

}  // namespace
