// Drives the real pet on the simulated desktop for the behaviour tests: a
// started pet per case (through WinMain's start-up) and the trace since a mark;
// the generator's rule (draws.h) and the state switches (pet_states.h) come
// along. Start at StartPet.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/tests/program_fixture.h"
#include "behaviour/pet.h"
#include "behaviour/random.h"
#include "behaviour/tests/draws.h"
#include "behaviour/tests/pet_states.h"
#include "hosts/sim/sim.h"

namespace petdrive {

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

// The pet's own window on the sim screen.
inline const winapi::sim::SimWindow* PetWindowOnScreen() {
  for (const auto& w : sim::Host().Screen().ZOrder())
    if (w->own && w->band != 2) return w.get();
  return nullptr;
}

}  // namespace petdrive
