// Targets, steps, neighbour avoidance and pace: Pet::PickTarget, Pet::ComputeStep,
// Pet::AvoidNeighbours and Pet::SetTickInterval. Decide and Tick call them at
// fixed points of a tick; start with PickTarget.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "behaviour/pet.h"
#include "behaviour/random.h"

namespace {
constexpr int LEAST_X_DISTANCE = 100;  // a free target x nearer than this to posX is drawn again
constexpr int LEAST_Y_DISTANCE = 50;   // a free target y nearer than this to posY is drawn again
constexpr int PROBE_GAP_EXTRA = 10;    // probe points lie border + 10 beyond the sprite

// Whether the band [80, extent - 81] holds a coordinate at least least pixels
// from pos. Only screens below 360 x 260 can lack one; the free choice then gives
// up instead of drawing for ever.
bool BandHoldsFarValue(int pos, int extent, int least) {
  const long long low = BAND_INSET;
  const long long high = static_cast<long long>(extent) - BAND_INSET - 1;
  if (high < low) return false;
  return static_cast<long long>(pos) - least >= low || static_cast<long long>(pos) + least <= high;
}

// A new coordinate that lies mostly toward the far side: c + (draw mod (extent - c)) - reach.
// The screen size has already been asked. A zero divisor (c exactly on the far
// edge) leaves c unchanged and takes no draw.
int TowardFarSide(int c, int extent, int reach) {
  const int span = extent - c;
  if (span == 0) return c;
  return c + RandomNext() % span - reach;
}

// A new coordinate that lies mostly toward the near side: (draw mod c) + reach.
// c exactly 0 leaves it unchanged and takes no draw.
int TowardNearSide(int c, int reach) {
  if (c == 0) return c;
  return RandomNext() % c + reach;
}

// A probe hits when the top window at the point is a pet window. No window
// there reads as class word 0, which is no hit.
bool PetWindowAt(int x, int y) {
  POINT point{x, y};
  return (GetClassWord(WindowFromPoint(point), 0) & 0xFFFF) == PET_CLASS_MARK;
}

// The step is defined in IEEE double precision. Where the FPU computes with
// more precision in its registers (x87 on 32-bit x86), storing each result once
// as a double rounds it as a double: 49 * (4 / 49) must stay just below 4.
double AsDouble(double value) {
  volatile double stored = value;
  return stored;
}

// |step| > limit becomes limit with the step's sign.
int Clamp(int step, int limit) {
  if (std::abs(step) <= limit) return step;
  return step > 0 ? limit : -limit;
}
}  // namespace

void Pet::PickTarget(int mode) {
  if (mode == INPUT_HELD) {
    POINT cursor{};
    GetCursorPos(&cursor);
    targetX = cursor.x;
    targetY = cursor.y;
    return;
  }
  // Each loop takes its draw before it asks the screen size.
  while (std::abs(targetX - posX) < LEAST_X_DISTANCE) {
    const int draw = RandomNext();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    if (!BandHoldsFarValue(posX, width, LEAST_X_DISTANCE)) break;
    targetX = draw % (width - BAND_REDUCTION) + BAND_INSET;
  }
  while (std::abs(targetY - posY) < LEAST_Y_DISTANCE) {
    const int draw = RandomNext();
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (!BandHoldsFarValue(posY, height, LEAST_Y_DISTANCE)) break;
    targetY = draw % (height - BAND_REDUCTION) + BAND_INSET;
  }
}

void Pet::ComputeStep() {
  if (moveMode == MOVE_TRAVEL) {
    const int dx = targetX - posX;
    const int dy = targetY - posY;
    const int ax = dx == 0 ? 1 : std::abs(dx);
    const int ay = dy == 0 ? 1 : std::abs(dy);
    // The geometric mean of the two distances sets the scale, not the straight line.
    const double s = AsDouble(std::sqrt(static_cast<double>(ax) * static_cast<double>(ay)));
    if (s <= margin) {
      stepX = STEP_ARRIVED;
      stepY = STEP_ARRIVED;
      return;
    }
    const double k = AsDouble(margin / s);
    stepX = Clamp(static_cast<int>(AsDouble(dx * k)), margin);
    stepY = Clamp(static_cast<int>(AsDouble(dy * k)), margin);
  } else if (moveMode == MOVE_STAY) {
    stepX = 0;
    stepY = 0;
  }
}

// The four probes are tried in order and the first hit moves the target away
// from that neighbour: x first, then y. The screen size a move needs is asked
// right before its draw, also when its divisor turns out to be 0.
void Pet::AvoidNeighbours() {
  const int gap = border + PROBE_GAP_EXTRA;
  const int reach = std::max(frameWidth, frameHeight) + border;

  if (PetWindowAt(posX, posY - gap)) {  // above: go right and down
    targetX = TowardFarSide(targetX, GetSystemMetrics(SM_CXSCREEN), reach);
    targetY = TowardFarSide(targetY, GetSystemMetrics(SM_CYSCREEN), reach);
  } else if (PetWindowAt(posX + frameWidth + gap, posY)) {  // right: go left and down
    targetX = TowardNearSide(targetX, reach);
    targetY = TowardFarSide(targetY, GetSystemMetrics(SM_CYSCREEN), reach);
  } else if (PetWindowAt(posX + frameWidth, posY + frameHeight + gap)) {  // below: go left and up
    targetX = TowardNearSide(targetX, reach);
    targetY = TowardNearSide(targetY, reach);
  } else if (PetWindowAt(posX - margin - gap, posY + frameHeight)) {  // left: go right and up
    targetX = TowardFarSide(targetX, GetSystemMetrics(SM_CXSCREEN), reach);
    targetY = TowardNearSide(targetY, reach);
  }
}

void Pet::SetTickInterval(int interval) {
  KillTimer(window, static_cast<UINT_PTR>(timerId));
  if (SetTimer(window, static_cast<UINT_PTR>(timerId), static_cast<UINT>(interval), nullptr) == 0) {
    MessageBoxA(window, "沒時間和你玩", "Tibba對Rusko說", MB_OK);
    SendMessageA(window, WM_DESTROY, 0, 0);
  }
}
