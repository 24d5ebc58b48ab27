// How a build lets the shared behaviour suites (decide_suite.cpp,
// movement_suite.cpp) start and watch the pet: the simulated desktop reads its
// trace (sim_view.cpp), the Windows build asks Windows itself
// (wine/tests/program/windows_view.cpp). Start at PetView.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace petdrive {

class PetView {
 public:
  virtual ~PetView() = default;

  // Gives the test the pet that WinMain started: loaded, placed and its timer
  // armed. Called before every test of the shared suites.
  virtual void StartPet() = 0;
  // Leaves the pet as the next test expects to find it.
  virtual void EndTest() {}
  // The user moves the cursor to (x, y).
  virtual void MoveCursor(int x, int y) = 0;

  // Starts watching: every question below is about what happened since.
  virtual void Watch() = 0;
  // Whether the pet's timer (its id on its window) was armed.
  virtual bool TimerArmed() = 0;

  // What a build sees beyond that, or nothing where it cannot tell:
  // the interval of each arm of the pet's timer, in order;
  virtual std::optional<std::vector<int>> TimerIntervals() = 0;
  // the sounds started, by resource name;
  virtual std::optional<std::vector<std::string>> Sounds() = 0;
  // how many points were probed for neighbours (WindowFromPoint);
  virtual std::optional<int> Probes() = 0;
  // how many times the pet window was placed (SetWindowPos);
  virtual std::optional<int> Placements() = 0;
  // how many times the cursor was read (GetCursorPos).
  virtual std::optional<int> CursorReads() = 0;
};

// The view of this test binary: each build defines it once.
PetView& View();

}  // namespace petdrive
