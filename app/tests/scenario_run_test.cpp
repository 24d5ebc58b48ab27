// Whole runs of the real program (kibbo-sim) to the end of its process: the
// trace opens with start and closes with exit, the loop ends on WM_DESTROY
// (from the system or from the dialog's Quit button), WinMain's 0 is the exit
// code, and Pet::Shutdown runs exactly once, leaving the screen as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/sim_run.h"
#include "testkit/pet_facts.h"

namespace {

namespace fs = std::filesystem;

// The generator's rule, to know the timer id and the start position.
using Rule = testkit::GeneratorRule;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What every clean end looks like: the quit message is posted once, the exit
// handler's Shutdown stops the pet's timer once after it, the process exits
// with WinMain's 0, and the only GDI object left is the logical palette, which
// lives until the process ends.
void ExpectCleanEnd(const simrun::Run& run, int timerId) {
  ASSERT_TRUE(run.error.empty()) << run.error;
  ASSERT_GE(run.trace.size(), 2u);
  EXPECT_EQ(run.trace.front()["ev"], "start");
  EXPECT_EQ(run.trace.back()["ev"], "exit");
  EXPECT_EQ(run.trace.back()["code"], 0);
  EXPECT_EQ(run.trace.back()["gdiObjects"], 1);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.Of("quit").size(), 1u);
  EXPECT_EQ(run.Of("quit")[0]["code"], 0);
  int stopsAfterQuit = 0;
  for (size_t i = run.First("quit"); i < run.trace.size(); ++i) {
    if (run.trace[i]["ev"] == "KillTimer") {
      ++stopsAfterQuit;
      EXPECT_EQ(run.trace[i]["id"], timerId);
    }
    EXPECT_NE(run.trace[i]["ev"], "frame") << "the pet drew after the quit message";
  }
  EXPECT_EQ(stopsAfterQuit, 1) << "Pet::Shutdown must run exactly once, at exit";
}

class ScenarioRun : public ::testing::Test {
 protected:
  fs::path SnapshotDir(const std::string& name) {
    fs::path dir = fs::path(KIBBO_BINARY_DIR) / "test-runs" / name;
    fs::remove_all(dir);
    return dir;
  }
};

TEST_F(ScenarioRun, LivesUntilTheSystemEndsItThenLeavesTheScreenAsItWas) {
  const fs::path dir = SnapshotDir("until");
  const simrun::Run run = simrun::RunKibboSim(
      "until", R"({"tickCount": 4242, "until": 20000, "snapshots": {"dir": ")" + dir.string() +
                   R"(", "at": ["start", "exit"]}})");
  Rule rule{4242};
  rule.Next(), rule.Next();
  ExpectCleanEnd(run, rule.Next() % 1024);
  EXPECT_GT(run.Of("frame").size(), 100u) << "the pet should have lived for 20 s";
  EXPECT_EQ(run.Of("quit")[0]["t"], 20000);
  const std::string start = ReadFile(dir / "start.png");
  ASSERT_FALSE(start.empty());
  EXPECT_TRUE(start == ReadFile(dir / "exit.png")) << "the screen at exit differs from the start";
}

// A right click on the pet opens the options dialog; its Quit button sends
// WM_DESTROY, and the program ends as cleanly as when the system ends it.
TEST_F(ScenarioRun, QuitButtonEndsTheProgram) {
  // Where the pet starts on a 1024 x 768 desktop with tick count 5000.
  Rule rule{5000};
  rule.Next(), rule.Next();
  const int timerId = rule.Next() % 1024;
  const int x = rule.Next() % (1024 - 160) + 80 + 24;
  const int y = rule.Next() % (768 - 160) + 80 + 16;
  const fs::path dir = SnapshotDir("quit-button");
  const simrun::Run run = simrun::RunKibboSim(
      "quit-button", R"({"until": 60000, "events": [
          {"t": 0, "cursor": [)" + std::to_string(x) + ", " + std::to_string(y) + R"(]},
          {"t": 0, "press": "right"}, {"t": 20, "release": "right"},
          {"t": 1500, "click": 102}],
        "snapshots": {"dir": ")" + dir.string() + R"(", "at": ["start", "exit"]}})");
  ExpectCleanEnd(run, timerId);
  ASSERT_EQ(run.Of("dialog").size(), 1u);
  EXPECT_EQ(run.Of("dialog")[0]["name"], "MYDIALOG");
  EXPECT_EQ(run.Of("quit")[0]["t"], 1500);
  EXPECT_TRUE(ReadFile(dir / "start.png") == ReadFile(dir / "exit.png"))
      << "the screen at exit differs from the start";
}

// Two pets started in the same second: beside another pet the process id
// parts their ways (different places over the run), while a lone pet's life
// does not depend on its process id at all.
TEST_F(ScenarioRun, PetsStartedTogetherPartWaysAndALonePetKeepsItsSeed) {
  auto places = [](const simrun::Run& run) {
    std::vector<std::pair<int, int>> out;
    for (const nlohmann::json& e : run.Of("SetWindowPos")) out.emplace_back(e["x"], e["y"]);
    return out;
  };
  auto run = [&](const char* name, const std::string& windows, int processId) {
    simrun::Run r = simrun::RunKibboSim(
        name, R"({"utc": "2026-12-12T12:34:56Z", "until": 20000, "windows": )" + windows +
                  R"(, "processId": )" + std::to_string(processId) + "}");
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.exitCode, 0) << name;
    return places(r);
  };
  const std::string other = R"([{"x": 960, "y": 720, "w": 56, "h": 40, "classWord": 78}])";
  const auto a = run("together-a", other, 4000), b = run("together-b", other, 4001);
  ASSERT_GT(a.size(), 10u);
  ASSERT_GT(b.size(), 10u);
  size_t same = 0;
  for (size_t i = 1; i < std::min(a.size(), b.size()); ++i) same += a[i] == b[i];
  EXPECT_LT(same, std::min(a.size(), b.size()) / 2) << "the two pets kept to the same places";

  EXPECT_EQ(run("alone-a", "[]", 4000), run("alone-b", "[]", 4001));
}

}  // namespace
