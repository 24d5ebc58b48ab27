// The real program in-process on the simulated desktop, for the dialog's
// scenarios: a fresh pet and globals per run, probes that look at the
// program while it runs (thread timers, which every message loop dispatches,
// the dialog's too), and a right or left click aimed at where the pet is.
// Start at ResetProgram and ClickPet.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "behaviour/pet.h"
#include "dialog/dialog.h"
#include "app/tests/program_fixture.h"
#include "hosts/sim/sim.h"
#include "user32/tests/timed_probes.h"


namespace dialogtest {

using nlohmann::json;

// A fresh pet and globals for each run, as the shell's tests make them.
inline void ResetProgram(const json& scenario) { program::ResetProgram(scenario.dump()); }
using program::RunProgram;

// Probes: `f` runs at virtual time `t` of the run about to start.
using probes::At;

// Resets and runs the program through the scenario, probes first armed by `arm`.
inline int RunScenario(const json& scenario, const std::function<void()>& arm = nullptr) {
  ResetProgram(scenario);
  probes::Pending().clear();
  if (arm) arm();
  return RunProgram();
}

// The trace so far as JSON objects, all or those of one event.
inline std::vector<json> Trace(const std::string& ev = "") {
  std::vector<json> out;
  for (const std::string& line : sim::TraceLines()) {
    json j = json::parse(line);
    if (ev.empty() || j["ev"] == ev) out.push_back(j);
  }
  return out;
}
inline std::vector<json> Between(const std::string& ev, uint64_t from, uint64_t to) {
  std::vector<json> out;
  for (const json& j : Trace(ev))
    if (j["t"] >= from && j["t"] < to) out.push_back(j);
  return out;
}

// The dialog showing now: the parent of the focused control (null if none).
inline HWND ShowingDialog() { return GetFocus() ? GetParent(GetFocus()) : nullptr; }
inline UINT Check(int id) { return static_cast<UINT>(SendMessageA(GetDlgItem(ShowingDialog(), id), BM_GETCHECK, 0, 0)); }

// Where the pet's window is at `t` of the scenario: its last placement before
// then (a run is the same up to `t` whatever comes later).
inline POINT PetAt(json scenario, uint64_t t) {
  scenario["until"] = t;
  RunScenario(scenario);
  std::vector<json> placed = Trace("SetWindowPos");
  if (placed.empty()) {
    ADD_FAILURE() << "the pet was never placed before " << t;
    return {0, 0};
  }
  const json& last = placed.back();
  return {last["x"].get<int>() + last["w"].get<int>() / 2, last["y"].get<int>() + last["h"].get<int>() / 2};
}

// Adds a press of `button` on the pet at `t`, let go `hold` ms later. The
// pet must not lie under the dialog then (it is in the middle of the screen).
inline void ClickPet(json& scenario, uint64_t t, const char* button = "right", uint64_t hold = 30) {
  POINT p = PetAt(scenario, t);
  const int width = scenario.value("width", 1024), height = scenario.value("height", 768);
  EXPECT_FALSE(std::abs(p.x - width / 2) < 130 && std::abs(p.y - height / 2) < 160)
      << "the pet is under the dialog at " << t << "; pick another tickCount";
  scenario["events"].push_back({{"t", t}, {"cursor", {p.x, p.y}}});
  scenario["events"].push_back({{"t", t}, {"press", button}});
  scenario["events"].push_back({{"t", t + hold}, {"release", button}});
}

// The host name the program really appends: what an empty open command turns
// into, after its two spaces (the tests hold it to KIBBO_CONFIGURED_HOMEPAGE).
inline std::string ProgramHomePage() {
  sim::Reset(json({{"registry", {{".htm", "h"}, {"h\\shell\\open\\command", ""}}}}).dump());
  OpenHomePage();
  std::vector<json> launched = Trace("exec");
  if (launched.size() != 1) return "(no launch)";
  std::string command = launched[0]["command"];
  return command.rfind("  ", 0) == 0 ? command.substr(2) : "(not after two spaces: " + command + ")";
}

inline void Click(json& scenario, uint64_t t, int control) {
  scenario["events"].push_back({{"t", t}, {"click", control}});
}

}  // namespace dialogtest
