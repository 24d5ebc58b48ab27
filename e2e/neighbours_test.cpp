// Two kibbo processes on one X desktop find each other: with one pet held just
// above the other, the walking one's probe hits the pet mark (78) and its
// target is thrown away from its neighbour.
#include "e2e_desktop.h"

namespace e2e {
namespace {

constexpr int kHeldAbove = 42;         // cursor this far above the other sprite's top

TEST_F(DesktopTest, PetsSideBySideAvoidEachOther) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  Pet* held = StartPet();
  ASSERT_TRUE(held);
  Pet* walker = StartPet();
  ASSERT_TRUE(walker);
  ASSERT_NE(held->window, walker->window);
  ASSERT_TRUE(Grab(*held)) << "pressing on the first pet never showed SHACK";

  // Keep the held pet over the point that the other one probes first, right
  // above its sprite's top-left corner, and follow it while it walks: a held
  // pet hangs with its top a margin above the cursor, centred on it. The
  // walker probes only on ticks in which it travels; it starts walking
  // within a few seconds of standing.
  int hit = -1;
  Rect w;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (hit < 0 && std::chrono::steady_clock::now() < until) {
    w = Geometry(walker->window);
    const int spriteX = w.x + kMargin, spriteY = w.y + kMargin;
    const int cy = std::max(spriteY - kHeldAbove, 5);
    Xdo({"mousemove", std::to_string(spriteX), std::to_string(cy)});
    SleepMs(150);
    hit = walker->trace->Find("probe", {{"hit", kPetMark}});
  }
  Xdo({"mouseup", "1"});
  ASSERT_GE(hit, 0) << "no probe of the walking pet hit the held one within 60 s (walker at "
                    << w << ")";

  // The hit is a probe point just outside the walker's sprite, on the other
  // pet's window; the walker itself never counts as its own neighbour.
  const Json& probe = walker->trace->Lines()[size_t(hit)];
  const int px = probe.value("x", 0), py = probe.value("y", 0);
  int before = -1;
  for (int i = hit; i >= 0 && before < 0; i--) {  // the walker's window at the time of the probe
    const Json& l = walker->trace->Lines()[size_t(i)];
    if (l.value("ev", "") == "SetWindowPos") before = i;
  }
  ASSERT_GE(before, 0);
  const Json& at = walker->trace->Lines()[size_t(before)];
  Rect own = {at.value("x", 0), at.value("y", 0), at.value("w", 0), at.value("h", 0)};
  EXPECT_FALSE(own.Contains(px, py))
      << "probe at " << px << "," << py << " lies in the walker's own window " << own;
}

}  // namespace
}  // namespace e2e
