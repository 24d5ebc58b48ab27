// The Pet's constructor and the two setters the options dialog calls, the option
// flags, and the one static Pet with the exit handler that shuts it down.
// Read the constructor first: it fixes the three draws taken from the tick-count seed.
#include "behaviour/pet.h"

#include <cstdlib>

#include "behaviour/random.h"

namespace {
constexpr int FIRST_TARGET_X_RANGE = 500;  // constructor's targetX: 0 .. 499
constexpr int FIRST_TARGET_Y_RANGE = 400;  // constructor's targetY: 0 .. 399
constexpr int TIMER_ID_RANGE = 1024;       // timerId: 0 .. 1023
}  // namespace

int soundOption = OPTION_ON;
int topmostOption = OPTION_ON;

Pet::Pet(int margin, int inputMode, int interval) {
  for (int i = 0; i < ACTION_COUNT; ++i) {
    actions[i].next = nullptr;
    actions[i].previous = nullptr;
    actionMoveMode[i] = MOVE_STAY;
  }
  zOrderAfter = HWND_TOPMOST;

  // Three draws from the tick-count seed, in this order; WinMain re-seeds later.
  RandomSeed(GetTickCount());
  targetX = RandomNext() % FIRST_TARGET_X_RANGE;
  targetY = RandomNext() % FIRST_TARGET_Y_RANGE;
  timerId = RandomNext() % TIMER_ID_RANGE;

  stateTicks = 0;
  action = 0;
  maxFrameBytes = 0;
  baseInterval = interval;
  this->margin = margin;
  this->inputMode = inputMode;
  border = 2 * margin;
  soundMode = OPTION_ON;
  frameDirection = STEP_FORWARD;
  // state stays STAND from the zeroed storage; Start sets it again.
}

// Stored as given: only 1 lets sounds play, from the next state change on.
void Pet::SetSoundMode(int mode) { soundMode = mode; }

// Any value but 1 asks for the bottom; it counts from the next placement.
void Pet::SetStacking(int mode) { zOrderAfter = mode == OPTION_ON ? HWND_TOPMOST : HWND_BOTTOM; }

// The one pet. It is constructed first, then its exit handler is registered,
// so the handler runs before anything constructed earlier is torn down.
Pet pet(4, INPUT_FREE, 110);

namespace {
void ShutdownAtExit() { pet.Shutdown(); }
[[maybe_unused]] const int shutdownRegistered = (std::atexit(ShutdownAtExit), 0);
}  // namespace
