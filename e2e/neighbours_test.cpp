// Two kibbo processes on one X desktop find each other: with one pet held just
// above the other, the walking one's probe hits the pet mark (78) and its
// target is thrown away from its neighbour, which its trace shows as a turn:
// the step it takes on the tick of a hit is not the step of the tick before.
#include "e2e_desktop.h"

namespace e2e {
namespace {

constexpr int kHeldAbove = 42;  // cursor this far above the other sprite's top
constexpr size_t kHitsToJudge = 8;

// One place of a pet's window, as its trace asked for it.
struct Place {
  int x, y;
  size_t line;  // index of the SetWindowPos line
};

// The window's places in the order asked for, each differing from the one
// before (a re-layout in place or a tick spent standing adds none).
std::vector<Place> Places(const std::vector<Json>& lines) {
  std::vector<Place> places;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].value("ev", "") != "SetWindowPos") continue;
    const Rect r = RectOf(lines[i]);
    if (places.empty() || places.back().x != r.x || places.back().y != r.y)
      places.push_back({r.x, r.y, i});
  }
  return places;
}

// Whether the walker turned on the tick of the probe at `hit`: the move that
// follows the hit (made toward the target the tick ended with) differs from
// the move before it (toward the target the tick began with).
enum class Turn { kNotYet, kUnknown, kKept, kTurned };
Turn TurnAt(const std::vector<Json>& lines, size_t hit) {
  const std::vector<Place> places = Places(lines);
  size_t k = 0;
  while (k < places.size() && places[k].line < hit) k++;
  if (k >= places.size()) return Turn::kNotYet;  // its next move is not in the trace yet
  if (k < 2) return Turn::kUnknown;              // it had not moved twice before the hit
  const int beforeX = places[k - 1].x - places[k - 2].x, beforeY = places[k - 1].y - places[k - 2].y;
  const int afterX = places[k].x - places[k - 1].x, afterY = places[k].y - places[k - 1].y;
  return beforeX != afterX || beforeY != afterY ? Turn::kTurned : Turn::kKept;
}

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
  // within a few seconds of standing. Each hit throws its target away, so
  // within a few hits it turns; a walker that kept its target would not (a
  // new target keeps the same step about one time in six).
  std::vector<size_t> hits;
  size_t next = 0, judged = 0, scanned = 0;
  bool turned = false;
  Rect w;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!turned && judged < kHitsToJudge && std::chrono::steady_clock::now() < until) {
    w = Geometry(walker->window);
    const int spriteX = w.x + kMargin, spriteY = w.y + kMargin;
    const int cy = std::max(spriteY - kHeldAbove, 5);
    Xdo({"mousemove", std::to_string(spriteX), std::to_string(cy)});
    // Follow again once the walker has been placed anew (or has stood a while).
    const size_t seen = walker->trace->Lines().size();
    Eventually([&] { return walker->trace->Find("SetWindowPos", Json::object(), seen) >= 0; }, 2000);
    for (int at; (at = walker->trace->Find("probe", {{"hit", kPetMark}}, scanned)) >= 0;) {
      hits.push_back(size_t(at));
      scanned = size_t(at) + 1;
    }
    for (; next < hits.size() && !turned; next++) {
      const Turn turn = TurnAt(walker->trace->Lines(), hits[next]);
      if (turn == Turn::kNotYet) break;
      judged += turn != Turn::kUnknown;
      turned = turn == Turn::kTurned;
    }
  }
  Xdo({"mouseup", "1"});
  ASSERT_FALSE(hits.empty()) << "no probe of the walking pet hit the held one within 90 s (walker at "
                             << w << ")";
  EXPECT_TRUE(turned) << "the walker kept its step through " << judged
                      << " hits on the held pet: its target was never thrown away";

  // The hit is a probe point just outside the walker's sprite, on the other
  // pet's window; the walker itself never counts as its own neighbour.
  const Json& probe = walker->trace->Lines()[hits[0]];
  const int px = probe.value("x", 0), py = probe.value("y", 0);
  int before = -1;
  for (int i = int(hits[0]); i >= 0 && before < 0; i--) {  // the walker's window at the probe
    const Json& l = walker->trace->Lines()[size_t(i)];
    if (l.value("ev", "") == "SetWindowPos") before = i;
  }
  ASSERT_GE(before, 0);
  const Rect own = RectOf(walker->trace->Lines()[size_t(before)]);
  EXPECT_FALSE(own.Contains(px, py))
      << "probe at " << px << "," << py << " lies in the walker's own window " << own;
}

}  // namespace
}  // namespace e2e
