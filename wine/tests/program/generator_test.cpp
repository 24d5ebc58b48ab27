// The program's generator on the Windows build: the classic sequence from
// seed 1, the rule for seeds across the whole range, and WinMain's re-seed
// from the minute and second of the UTC time once the pet has started.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "behaviour/random.h"
#include "behaviour/tests/generator_cases.h"
#include "wine/tests/program/started_pet.h"

namespace {

using petdrive::ReferenceDraws;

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
