// What the tests know of the program, written out apart from the code under
// test so that expectations never come from it: the generator's rule and the
// eleven actions with their frames. Header only, with nothing but the standard
// library, so that every test binary includes it, the Windows ones too.
// Start at GeneratorRule, then kActionFacts.
#pragma once
#include <cstdint>
#include <string>

namespace testkit {

// The program's random generator: seed = seed * 214013 + 2531011 (mod 2^32),
// each draw is bits 16 .. 30 of the new seed.
struct GeneratorRule {
  static constexpr uint32_t kMultiplier = 214013u;
  static constexpr uint32_t kIncrement = 2531011u;

  uint32_t seed;
  int Next() {
    seed = seed * kMultiplier + kIncrement;
    return static_cast<int>(seed >> 16 & 0x7FFFu);
  }
};

// One action in the program's order (its index is the action's number): the
// base of its frame names (<base>1 .. <base>N) and the size of its frames.
struct ActionFacts {
  const char* base;
  int frames;
  int width, height;
};

inline constexpr int kActionCount = 11;
inline constexpr ActionFacts kActionFacts[kActionCount] = {
    {"STAND", 6, 48, 32}, {"WALK", 6, 48, 32},  {"RUN", 6, 48, 32},   {"CRY", 4, 40, 40},
    {"DANCE", 4, 56, 32}, {"SIT", 2, 40, 24},   {"SLEEP", 2, 48, 32}, {"SHACK", 6, 50, 34},
    {"BARK", 1, 56, 32},  {"KD", 2, 48, 32},    {"SK", 4, 64, 40},
};

// The base name of action `action`, "?" for a number out of range.
inline const char* ActionBase(int action) {
  return action >= 0 && action < kActionCount ? kActionFacts[action].base : "?";
}

// The resource name of frame `number` (from 1) of an action.
inline std::string FrameName(const ActionFacts& action, int number) {
  return action.base + std::to_string(number);
}

}  // namespace testkit
