// The program's state as at process start, on a fresh simulated desktop: for
// the tests (through program_fixture.h) and for the benchmarks, which do
// without GoogleTest.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/app.h"
#include "behaviour/pet.h"
#include "hosts/sim/sim.h"

namespace program {

// Ends the previous pet (frees its frames, surfaces and buffers while their
// handles are still valid), resets the desktop to `scenario` (its trace into
// `trace` when given), and builds the pet again as static initialisation does,
// its constructor seeding the generator from the new desktop's tick count.
// False, with `error` set, when the scenario is bad; the pet is rebuilt anyway.
inline bool ResetProgramState(const std::string& scenario, std::string* error,
                              std::FILE* trace = nullptr) {
  pet.Shutdown();
  const bool reset = sim::Reset(scenario, error, trace);
  pet.~Pet();
  std::memset(static_cast<void*>(&pet), 0, sizeof pet);
  new (&pet) Pet(4, INPUT_FREE, 110);
  appInstance = nullptr;
  appWindow = nullptr;
  buttonHeld = 0;
  dialogOpen = 0;
  dragTicks = 0;
  facing = 0;
  soundOption = OPTION_ON;
  topmostOption = OPTION_ON;
  return reset;
}

}  // namespace program
