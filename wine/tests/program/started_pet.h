// The one pet of the Windows tests, started by the program's own WinMain: the
// pet window of its class, the palette, the display, the eleven actions, Start
// and the re-seed from the time of day. Start with StartedPet.
#pragma once
#include <windows.h>

#include <vector>

struct StartUp {
  bool started = false;    // WinMain returned 0 with the pet window made and the pet started
  SYSTEMTIME before{};     // UTC right before WinMain
  SYSTEMTIME after{};      // UTC right after it
  std::vector<int> draws;  // the generator's first draws after WinMain returned
};

// Runs WinMain once, with the quit message already waiting so that its loop
// ends at its first look, before any timer message: the pet is then loaded,
// placed and its timer armed, and nothing has ticked. Later calls return the
// same record.
const StartUp& StartedPet();
