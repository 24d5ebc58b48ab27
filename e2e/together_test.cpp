// Two kibbo started together: with the same tick count and the same time of
// day they would draw the same numbers and walk one on top of the other for
// good. The second finds the first's window at start-up and takes its process
// id into its seed, so they part ways.
#include "e2e_desktop.h"

namespace e2e {
namespace {

// The clocks both pets see: the first pet's life starts walking at once.
const std::vector<std::string> kSameClocks = {"KIBBO_X11_TICKCOUNT=5000",
                                              "KIBBO_X11_UTC=2026-01-01T00:07:20Z"};

TEST_F(DesktopTest, PetsStartedTogetherPartWaysAndStayApart) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  Pet* first = StartPet(ReleaseProgram(), kSameClocks);
  ASSERT_TRUE(first);
  Pet* second = StartPet(ReleaseProgram(), kSameClocks);
  ASSERT_TRUE(second);
  // Their first places come from the tick count at construction, which a
  // loaded machine may let drift by a millisecond: they may start together or
  // apart. After the re-seed the same numbers would draw them to the same
  // targets, one on top of the other.

  // Sample both windows for 25 s. They must come apart (no overlap) and then
  // keep apart most of the time: pets in lockstep overlap all the time, while
  // two that walk their own ways cross only now and then.
  int samples = 0, overlapping = 0, firstApart = -1;
  for (int i = 0; i < 125; i++) {
    SleepMs(200);
    const Rect a = Geometry(first->window), b = Geometry(second->window);
    const bool overlap = a.Intersects(b);
    if (!overlap && firstApart < 0) firstApart = i;
    if (firstApart >= 0) {
      samples++;
      overlapping += overlap;
    }
  }
  ASSERT_GE(firstApart, 0) << "the two pets never came apart in 25 s";
  EXPECT_LT(firstApart, 50) << "the pets came apart only after " << firstApart * 200 << " ms";
  EXPECT_LT(overlapping * 4, samples) << overlapping << " of " << samples
                                      << " samples after parting show the pets overlapping";
}

}  // namespace
}  // namespace e2e
