// Putting the started pet into a state or a place the way the program's own
// switches and re-layouts do, so the window, the saved background and the
// record stay consistent. Shared by the native tests and the Windows ones.
#pragma once
#include "behaviour/pet.h"
#include "testkit/pet_facts.h"

namespace petdrive {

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

// The base name of an action, as its frames are named.
inline const char* ActionName(int action) { return testkit::ActionBase(action); }

}  // namespace petdrive
