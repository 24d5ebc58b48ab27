// The draws the program's generator takes, seen through the generator's rule
// as the tests write it (testkit/pet_facts.h), and seeds chosen for given
// draws. Shared by the native tests and the Windows ones. Start at SeedForDraws.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "behaviour/random.h"
#include "testkit/pet_facts.h"

namespace petdrive {

using Reference = testkit::GeneratorRule;

// A seed whose next draws are exactly `draws` (one or two values, 0 .. 32767).
// The state after the first draw holds that draw in bits 16 .. 30, which
// leaves 2^17 candidates; each is stepped back through the inverse of the
// multiplier, and the first whose second draw fits is taken.
inline uint32_t SeedForDraws(std::initializer_list<int> draws) {
  constexpr uint32_t a = Reference::kMultiplier;
  uint32_t inverse = a;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  const int first = *draws.begin();
  for (uint32_t top = 0; top < 2; ++top) {
    for (uint32_t low = 0; low < 0x10000u; ++low) {
      const uint32_t after = top << 31 | static_cast<uint32_t>(first) << 16 | low;
      const uint32_t seed = (after - Reference::kIncrement) * inverse;
      Reference r{seed};
      bool fits = true;
      for (int want : draws) fits = fits && r.Next() == want;
      if (fits) return seed;
    }
  }
  ADD_FAILURE() << "no seed gives these draws";
  return 0;
}

// Seeds the program's generator so that its next draws are `draws`, and
// returns the seed for DrawsSince.
inline uint32_t SeedDraws(std::initializer_list<int> draws) {
  const uint32_t seed = SeedForDraws(draws);
  RandomSeed(seed);
  return seed;
}

// How many draws the program took since RandomSeed(seed): its next three
// draws are looked up in the reference sequence from that seed. Takes them.
inline int DrawsSince(uint32_t seed) {
  const int a = RandomNext(), b = RandomNext(), c = RandomNext();
  Reference r{seed};
  int window[3] = {r.Next(), r.Next(), r.Next()};
  for (int taken = 0; taken < 10000; ++taken) {
    if (window[0] == a && window[1] == b && window[2] == c) return taken;
    window[0] = window[1];
    window[1] = window[2];
    window[2] = r.Next();
  }
  return -1;
}

}  // namespace petdrive
