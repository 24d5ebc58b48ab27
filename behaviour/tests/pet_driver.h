// Drives the real pet on the simulated desktop for the behaviour tests: a
// started pet per case (through WinMain's start-up), the generator's rule
// written out again to find seeds and count draws, and the trace since a mark.
// Start at StartPet, then Reference and SeedForDraws.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/tests/program_fixture.h"
#include "behaviour/pet.h"
#include "behaviour/random.h"
#include "hosts/sim/sim.h"

namespace petdrive {

// The generator's rule, written out here again so that expectations never
// come from the code under test: seed * 214013 + 2531011, bits 16 .. 30.
struct Reference {
  uint32_t seed;
  int Next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>(seed >> 16 & 0x7FFFu);
  }
};

// A seed whose next draws are exactly `draws` (one or two values, 0 .. 32767).
// The state after the first draw holds that draw in bits 16 .. 30, which
// leaves 2^17 candidates; each is stepped back through the inverse of the
// multiplier, and the first whose second draw fits is taken.
inline uint32_t SeedForDraws(std::initializer_list<int> draws) {
  uint32_t inverse = 214013u;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  const int first = *draws.begin();
  for (uint32_t top = 0; top < 2; ++top) {
    for (uint32_t low = 0; low < 0x10000u; ++low) {
      const uint32_t after = top << 31 | static_cast<uint32_t>(first) << 16 | low;
      const uint32_t seed = (after - 2531011u) * inverse;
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

// The n-th draw (1-based) after `seed`.
inline int DrawAfter(uint32_t seed, int n) {
  Reference r{seed};
  int d = 0;
  for (int i = 0; i < n; ++i) d = r.Next();
  return d;
}

// --- The trace ----------------------------------------------------------------

inline size_t Mark() { return sim::TraceLines().size(); }

// The events named `ev` (every event for "") traced since `mark`, parsed.
inline std::vector<nlohmann::json> Since(size_t mark, const std::string& ev = "") {
  std::vector<nlohmann::json> out;
  const std::vector<std::string>& lines = sim::TraceLines();
  for (size_t i = mark; i < lines.size(); ++i) {
    nlohmann::json line = nlohmann::json::parse(lines[i]);
    if (ev.empty() || line["ev"] == ev) out.push_back(std::move(line));
  }
  return out;
}

// The `ms` of every SetTimer since `mark`, in order.
inline std::vector<int> TimerArms(size_t mark) {
  std::vector<int> out;
  for (const nlohmann::json& e : Since(mark, "SetTimer")) out.push_back(e["ms"].get<int>());
  return out;
}

// The sound names started since `mark`.
inline std::vector<std::string> Sounds(size_t mark) {
  std::vector<std::string> out;
  for (const nlohmann::json& e : Since(mark, "sound")) out.push_back(e["name"].get<std::string>());
  return out;
}

// The frame names blended since `mark`.
inline std::vector<std::string> Frames(size_t mark) {
  std::vector<std::string> out;
  for (const nlohmann::json& e : Since(mark, "frame")) out.push_back(e["name"].get<std::string>());
  return out;
}

// --- The pet -------------------------------------------------------------------

// A fresh desktop from `scenario` and the real program started on it: the pet
// is loaded, placed and its timer armed, and nothing has ticked yet.
inline void StartPet(const std::string& scenario = "{}") { program::StartFresh(scenario); }

// Puts the pet in `state` as the tick driver's switches do (slot, action and
// state, re-layout), with stateTicks 0 and no pacing flag pending.
inline void EnterState(int state) {
  pet.currentFrame = &pet.actions[state];
  pet.action = state;
  pet.state = state;
  pet.ChangeActionSurfaces();
  pet.moveMode = pet.actionMoveMode[state];
  pet.stateTicks = 0;
  pet.pendingRun = pet.pendingDance = pet.pendingSit = pet.pendingSleep = 0;
}

// Moves the sprite's top-left corner to (x, y) the way a re-layout does, so
// the window, the saved background and the position stay consistent.
inline void PlacePet(int x, int y) {
  pet.posX = x;
  pet.posY = y;
  pet.currentFrame = &pet.actions[pet.action];
  pet.ChangeActionSurfaces();
}

// The base name of an action, as its frames are named in the trace.
inline const char* ActionName(int action) {
  static const char* const names[ACTION_COUNT] = {"STAND", "WALK",  "RUN",   "CRY",  "DANCE", "SIT",
                                                  "SLEEP", "SHACK", "BARK",  "KD",   "SK"};
  return action >= 0 && action < ACTION_COUNT ? names[action] : "?";
}

// The pet's own window on the sim screen.
inline const winapi::sim::SimWindow* PetWindowOnScreen() {
  for (const auto& w : sim::Host().Screen().ZOrder())
    if (w->own && w->band != 2) return w.get();
  return nullptr;
}

}  // namespace petdrive
