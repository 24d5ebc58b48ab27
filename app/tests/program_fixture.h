// The whole program in-process on the simulated desktop: ResetProgram gives a
// fresh desktop, a freshly constructed pet and the globals as at process start;
// StartProgram runs WinMain through start-up only, RunProgram runs it to the end.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "app/app.h"
#include "behaviour/pet.h"
#include "hosts/sim/sim.h"

namespace program {

// Ends the previous case's pet (frees its frames, surfaces and buffers while
// their handles are still valid), resets the desktop to `scenario`, and builds
// the pet again as static initialisation does, its constructor seeding the
// generator from the new desktop's tick count.
inline void ResetProgram(const std::string& scenario) {
  pet.Shutdown();
  std::string error;
  if (!sim::Reset(scenario, &error)) ADD_FAILURE() << "bad scenario: " << error << "\n" << scenario;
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
}

// WinMain as the layer's main() calls it; it returns when its loop ends.
inline int RunProgram() {
  static char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

// WinMain through start-up only: the quit message is already waiting, so the
// loop ends at its first look, before any timer message (the virtual clock
// stays at 0). The pet is then started and can be driven directly.
inline int StartProgram() {
  PostQuitMessage(0);
  return RunProgram();
}

// Both in one, for the common case.
inline void StartFresh(const std::string& scenario) {
  ResetProgram(scenario);
  StartProgram();
}

}  // namespace program
