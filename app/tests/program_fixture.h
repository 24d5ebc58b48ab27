// The whole program in-process on the simulated desktop: ResetProgram gives a
// fresh desktop, a freshly constructed pet and the globals as at process start;
// StartProgram runs WinMain through start-up only, RunProgram runs it to the end.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/tests/program_state.h"

namespace program {

// A fresh desktop, pet and globals (program_state.h); a bad scenario fails the case.
inline void ResetProgram(const std::string& scenario) {
  std::string error;
  if (!ResetProgramState(scenario, &error)) ADD_FAILURE() << "bad scenario: " << error << "\n" << scenario;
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
