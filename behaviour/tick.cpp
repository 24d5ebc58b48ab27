// Pet::Tick, the one way time and the mouse move the pet: input bookkeeping,
// then the held branch (grab, sideways pull, settle) or the free branch (Decide,
// step, release), the arrival stop, one frame advance and the compose step.
#include <windows.h>

#include <cstdlib>

#include "behaviour/pet.h"

int dragTicks = 0;

namespace {
constexpr int PULL_THRESHOLD = 10;   // a held tick with |stepX| above this starts a pull
constexpr int PULL_LENGTH = 20;      // dragTicks at which a pulled pet settles back
constexpr int HELD_INTERVAL = 100;   // timer ms on a grab and on settling back
constexpr int PULLED_INTERVAL = 80;  // timer ms on every pulled tick

// An action switch made by the tick: the slot first, then action and state.
// Unlike Decide's switches it plays no sound, keeps stateTicks and sets no
// pacing flag. The caller makes its timer calls and then the re-layout.
void SwitchTo(Pet& p, int newAction) {
  p.currentFrame = &p.actions[newAction];
  p.action = newAction;
  p.state = newAction;
}
}  // namespace

void Pet::Tick(int mode) {
  // A pet that never started (a failed start-up) has nothing to move or draw.
  if (currentFrame == nullptr) return;

  previousInputMode = inputMode;
  inputMode = mode;

  if (mode == INPUT_HELD) {
    PickTarget(INPUT_HELD);
    stepX = targetX - frameWidth / 2 - posX;  // width and position before any switch below

    if (previousInputMode == INPUT_FREE) {  // grab
      SetTickInterval(baseInterval);
      SwitchTo(*this, SHACK);
      dragTicks = DRAG_SETTLED;
      SetTickInterval(HELD_INTERVAL);
      ChangeActionSurfaces();
    }

    if (actions[SK].next != nullptr) {
      if (std::abs(stepX) > PULL_THRESHOLD) {  // pull: play SK toward the pull
        dragTicks = 0;
        SwitchTo(*this, SK);
        frameDirection = stepX > 0 ? STEP_FORWARD : STEP_BACKWARD;
        ChangeActionSurfaces();
      }
      if (dragTicks != DRAG_SETTLED) {  // pulled: bounce between SK's ends
        if (frameDirection == STEP_FORWARD && currentFrame->next == nullptr) {
          frameDirection = STEP_BACKWARD;
        }
        if (frameDirection == STEP_BACKWARD && currentFrame->previous == nullptr) {
          frameDirection = STEP_FORWARD;
        }
        dragTicks += 1;
        SetTickInterval(PULLED_INTERVAL);
      }
      if (dragTicks >= PULL_LENGTH && dragTicks != DRAG_SETTLED) {  // settle; direction kept
        dragTicks = DRAG_SETTLED;
        SwitchTo(*this, SHACK);
        SetTickInterval(HELD_INTERVAL);
        ChangeActionSurfaces();
      }
    }
    stepY = targetY - posY;  // after any re-anchoring, so the sprite's top meets the cursor
  } else {
    frameDirection = STEP_FORWARD;
    Decide();
    stateTicks += 1;
    ComputeStep();
    if (previousInputMode == INPUT_HELD) {  // release: cry, back at the normal pace
      SwitchTo(*this, CRY);
      SetTickInterval(baseInterval);
      ChangeActionSurfaces();
    }
  }

  // Close enough to the target: stand, and draw nothing on this tick.
  if (stepX == STEP_ARRIVED && stepY == STEP_ARRIVED) {
    state = STAND;
    return;
  }

  // One frame along the list; a null end wraps through the slot to the other end.
  if (frameDirection == STEP_FORWARD) {
    if (currentFrame->next == nullptr) currentFrame = &actions[action];
    currentFrame = currentFrame->next;
  } else if (frameDirection == STEP_BACKWARD) {
    if (currentFrame->previous == nullptr) currentFrame = &actions[action];
    currentFrame = currentFrame->previous;
  }
  // Only an action without frames leaves nothing to show; the program never
  // switches to one, but the slot is kept so the next switch finds its way back.
  if (currentFrame == nullptr) {
    currentFrame = &actions[action];
    return;
  }

  ComposeFrame();
}
