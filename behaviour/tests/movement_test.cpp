// Neighbours and pace on the simulated desktop: Pet::AvoidNeighbours for each
// probe that can hit, and Pet::SetTickInterval. The steps and targets that
// both builds check are in movement_suite.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "behaviour/tests/pet_driver.h"

namespace {

using namespace petdrive;

// A pet record of its own on a fresh desktop: these operations need no window.
struct LoosePet {
  explicit LoosePet(const std::string& scenario) {
    std::string error;
    EXPECT_TRUE(sim::Reset(scenario, &error)) << error;
  }
  Pet p{4, INPUT_FREE, 110};
};

// --- AvoidNeighbours ------------------------------------------------------------

// The pet: 48 x 32 sprite at (300, 250), margin 4, so the gap G is 18 and the
// reach S is 56. Its four probe points, in the order they are tried:
constexpr int PROBES[4][2] = {
    {300, 232},  // above the top-left corner: (posX, posY - G)
    {366, 250},  // right of the top-right corner: (posX + w + G, posY)
    {348, 300},  // below the bottom-right corner: (posX + w, posY + h + G)
    {278, 282},  // left of the bottom-left corner: (posX - margin - G, posY + h)
};

struct Neighbour {
  int probe;      // 0 .. 3: a 6 x 6 window is centred on that probe point
  int classWord;  // 78 marks a pet window
};

struct AvoidCase {
  const char* what;
  std::vector<Neighbour> neighbours;
  int targetX, targetY;
  std::vector<int> draws;  // two draws
  int probesTried;         // probes traced, the last of them the hit (if any)
  int wantX, wantY;
  int drawsTaken;
  int widthAsks, heightAsks;
};

std::string ScenarioWith(const std::vector<Neighbour>& neighbours) {
  std::string windows;
  for (const Neighbour& n : neighbours) {
    if (!windows.empty()) windows += ",";
    windows += R"({"x": )" + std::to_string(PROBES[n.probe][0] - 3) + R"(, "y": )" +
               std::to_string(PROBES[n.probe][1] - 3) + R"(, "w": 6, "h": 6, "classWord": )" +
               std::to_string(n.classWord) + "}";
  }
  // A plain window under everything, so that no probe finds the bare desktop:
  // asking for the desktop window asks the screen size too, which would blur
  // the count of the sizes that the moves ask.
  if (!windows.empty()) windows += ",";
  windows += R"({"x": 0, "y": 0, "w": 800, "h": 600, "classWord": 0})";
  return R"({"width": 800, "height": 600, "windows": [)" + windows + "]}";
}

TEST(AvoidNeighbours, EachHitThrowsTheTargetAwayFromThatNeighbour) {
  // W 800, H 600, S 56; draws 1234 then 2345 unless said otherwise.
  const AvoidCase cases[] = {
      {"hit 1, above: right and down", {{0, 78}}, 300, 200, {1234, 2345},
       1, 300 + 234 - 56, 200 + 345 - 56, 2, 1, 1},
      {"hit 2, right: left and down", {{1, 78}}, 300, 200, {1234, 2345},
       2, 34 + 56, 200 + 345 - 56, 2, 0, 1},
      {"hit 2 with draws 1000 then 2000", {{1, 78}}, 300, 200, {1000, 2000},
       2, 156, 144, 2, 0, 1},
      {"hit 3, below: left and up", {{2, 78}}, 300, 200, {1234, 2345},
       3, 34 + 56, 145 + 56, 2, 0, 0},
      {"hit 4, left: right and up", {{3, 78}}, 300, 200, {1234, 2345},
       4, 300 + 234 - 56, 145 + 56, 2, 1, 0},
      {"above and right: only probe 1 counts", {{0, 78}, {1, 78}}, 300, 200, {1234, 2345},
       1, 300 + 234 - 56, 200 + 345 - 56, 2, 1, 1},
      {"a window without the mark is no hit", {{0, 77}, {1, 0}, {2, 78}}, 300, 200, {1234, 2345},
       3, 34 + 56, 145 + 56, 2, 0, 0},
      {"no window: nothing moves, no draw", {}, 300, 200, {1234, 2345},
       4, 300, 200, 0, 0, 0},
      {"a negative divisor gives a remainder from 0 up", {{0, 78}}, 900, 200, {1234, 2345},
       1, 900 + 34 - 56, 200 + 345 - 56, 2, 1, 1},
      // A divisor of 0 leaves its coordinate and takes no draw: the other
      // coordinate takes the first draw.
      {"hit 1, target on the right edge", {{0, 78}}, 800, 200, {1234, 2345},
       1, 800, 200 + 34 - 56, 1, 1, 1},
      {"hit 1, target on the bottom edge", {{0, 78}}, 300, 600, {1234, 2345},
       1, 300 + 234 - 56, 600, 1, 1, 1},
      {"hit 3, target x 0", {{2, 78}}, 0, 200, {1234, 2345},
       3, 0, 34 + 56, 1, 0, 0},
      {"hit 2, target x 0", {{1, 78}}, 0, 200, {1234, 2345},
       2, 0, 200 + 34 - 56, 1, 0, 1},
      {"hit 4, target y 0", {{3, 78}}, 0, 0, {1234, 2345},
       4, 0 + 434 - 56, 0, 1, 1, 0},
      {"hit 3, target at the origin: no draw", {{2, 78}}, 0, 0, {1234, 2345},
       3, 0, 0, 0, 0, 0},
  };
  for (const AvoidCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoosePet loose(ScenarioWith(c.neighbours));
    Pet& p = loose.p;
    p.frameWidth = 48;
    p.frameHeight = 32;
    p.posX = 300;
    p.posY = 250;
    p.targetX = c.targetX;
    p.targetY = c.targetY;
    const uint32_t seed = SeedDraws({c.draws[0], c.draws[1]});
    const size_t mark = Mark();
    const long widthAsks = sim::Host().WidthAsks(), heightAsks = sim::Host().HeightAsks();
    p.AvoidNeighbours();
    const long askedW = sim::Host().WidthAsks() - widthAsks;
    const long askedH = sim::Host().HeightAsks() - heightAsks;

    EXPECT_EQ(p.targetX, c.wantX);
    EXPECT_EQ(p.targetY, c.wantY);
    EXPECT_EQ(DrawsSince(seed), c.drawsTaken);
    EXPECT_EQ(askedW, c.widthAsks);
    EXPECT_EQ(askedH, c.heightAsks);
    const std::vector<nlohmann::json> probes = Since(mark, "probe");
    ASSERT_EQ(probes.size(), static_cast<size_t>(c.probesTried));
    for (int i = 0; i < c.probesTried; ++i) {
      int classWord = 0;  // what lies at this probe point
      for (const Neighbour& n : c.neighbours)
        if (n.probe == i) classWord = n.classWord;
      EXPECT_EQ(probes[i]["x"], PROBES[i][0]) << "probe " << i + 1;
      EXPECT_EQ(probes[i]["y"], PROBES[i][1]) << "probe " << i + 1;
      EXPECT_EQ(probes[i]["hit"], classWord) << "probe " << i + 1;
    }
  }
}

// --- SetTickInterval ------------------------------------------------------------

TEST(SetTickInterval, ReArmsUnderTheSameIdentifierFromTheMomentOfTheCall) {
  StartPet();
  const int id = pet.timerId;
  const size_t mark = Mark();
  pet.SetTickInterval(55);
  EXPECT_EQ(pet.timerId, id);
  const std::vector<nlohmann::json> kills = Since(mark, "KillTimer");
  const std::vector<nlohmann::json> arms = Since(mark, "SetTimer");
  ASSERT_EQ(kills.size(), 1u);
  ASSERT_EQ(arms.size(), 1u);
  EXPECT_EQ(kills[0]["id"], id);
  EXPECT_EQ(arms[0]["id"], id);
  EXPECT_EQ(arms[0]["ms"], 55);
  EXPECT_EQ(arms[0]["ok"], 1);

  // The next timer message comes 55 ms after the call, for the pet timer.
  const uint64_t calledAt = sim::Now();
  MSG msg{};
  ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.hwnd, pet.window);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(id));
  EXPECT_EQ(sim::Now() - calledAt, 55u);
}

TEST(SetTickInterval, AFailedReArmSaysSoAndEndsTheProgram) {
  // Start-up arms the timer once; every later SetTimer fails.
  StartPet(R"({"setTimerFailsAfter": 1})");
  ASSERT_TRUE(sim::MessageBoxes().empty());
  const size_t mark = Mark();
  pet.SetTickInterval(440);
  ASSERT_EQ(sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "沒時間和你玩");
  EXPECT_EQ(sim::MessageBoxes()[0].caption, "Tibba對Rusko說");
  // The box first, then the window's WM_DESTROY posts the quit message.
  const std::vector<nlohmann::json> events = Since(mark);
  size_t box = events.size(), quit = events.size();
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i]["ev"] == "messageBox" && box == events.size()) box = i;
    if (events[i]["ev"] == "quit" && quit == events.size()) quit = i;
  }
  ASSERT_LT(box, events.size());
  ASSERT_LT(quit, events.size());
  EXPECT_LT(box, quit);
  EXPECT_EQ(events[quit]["code"], 0);
  // The message loop ends at its next look.
  MSG msg{};
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
}

}  // namespace
