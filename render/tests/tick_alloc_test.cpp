// A tick allocates nothing: a thousand free ticks of a walking, resting pet
// beside another pet, counted with the replaced operator new, allocate only in
// the ticks that change the action (whose re-layout makes five bitmaps). The
// trace kept in memory has reached its size in a first, identical run.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/counting_new.h"
#include "app/tests/program_fixture.h"

namespace {

TEST(TickAllocations, PlainTicksAllocateNothing) {
  const std::string scenario =
      R"({"width": 800, "height": 600, "bitsPerPixel": 32, "tickCount": 987654,
          "windows": [{"x": 300, "y": 250, "w": 56, "h": 40, "classWord": 78}]})";
  int plainTicks = 0, allocatingTicks = 0;
  for (int run = 0; run < 2; ++run) {
    program::StartFresh(scenario);
    ASSERT_NE(pet.currentFrame, nullptr);
    // The layer makes the desktop window and the handle of another program's
    // window the first time a probe meets them: once, not per tick.
    WindowFromPoint(POINT{310, 260});
    WindowFromPoint(POINT{5, 5});
    for (int tick = 0; tick < 1000; ++tick) {
      const HBITMAP sprite = pet.spriteBitmap;
      counting::Tally tally;
      {
        counting::CountingScope scope;
        pet.Tick(INPUT_FREE);
        tally = scope.Now();
      }
      if (run == 0) continue;  // the first run only grows the trace to its size
      if (pet.spriteBitmap != sprite) continue;  // a re-layout: new surfaces
      ++plainTicks;
      if (tally.news != 0) {
        ++allocatingTicks;
        ADD_FAILURE() << "tick " << tick << " (action " << pet.action << ") allocated " << tally.news
                      << " times";
        if (allocatingTicks > 5) return;
      }
    }
  }
  // Most ticks draw without a change of action.
  EXPECT_GT(plainTicks, 500);
}

}  // namespace
