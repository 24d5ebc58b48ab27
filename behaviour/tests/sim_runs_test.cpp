// Whole runs of kibbo-sim, each in a process of its own: an hour of virtual
// time (scenarios/hour.json) shows every action, every pace, both sounds,
// grabs and pulls; and the same scenario run twice gives the same trace,
// byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "testkit/pet_facts.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs kibbo-sim on a scenario file; returns its exit code (-1 when it did not
// exit normally) and leaves the trace in `trace`.
int RunKibboSim(const fs::path& scenario, const fs::path& trace) {
  const fs::path program = fs::path(KIBBO_BINARY_DIR) / "kibbo-sim";
  if (!fs::exists(program)) {
    ADD_FAILURE() << program << " is not built (it is part of the default build)";
    return -1;
  }
  fs::remove(trace);
  const std::string command = "'" + program.string() + "' '" + scenario.string() + "' '" +
                              trace.string() + "' 2>'" + trace.string() + ".err'";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path RunDir() {
  const fs::path dir = fs::path(KIBBO_BINARY_DIR) / "behaviour-runs";
  fs::create_directories(dir);
  return dir;
}

// "WALK3" -> "WALK"
std::string BaseName(const std::string& frame) {
  size_t end = frame.size();
  while (end > 0 && frame[end - 1] >= '0' && frame[end - 1] <= '9') --end;
  return frame.substr(0, end);
}

// The value of one field of a trace line as text, quotes removed: the trace
// writes flat objects, and an hour of it is too long to parse line by line
// with a general JSON reader in the sanitized build.
std::string Field(const std::string& line, const std::string& key) {
  const std::string marker = "\"" + key + "\":";
  const size_t at = line.find(marker);
  if (at == std::string::npos) return "";
  size_t from = at + marker.size();
  if (from < line.size() && line[from] == '"') {
    ++from;
    return line.substr(from, line.find('"', from) - from);
  }
  return line.substr(from, line.find_first_of(",}", from) - from);
}

// The hour's drags come in its first seconds, while the pet is still where it
// started (at the tick count 5000 on 1024 x 768, its sprite's top-left corner is
// (109, 111)) or crying where it was let go: the presses land on it.
TEST(HourRun, AnHourShowsEveryActionPaceAndSoundWithGrabsAndPulls) {
  const fs::path trace = RunDir() / "hour.jsonl";
  ASSERT_EQ(RunKibboSim(fs::path(KIBBO_SOURCE_DIR) / "scenarios" / "hour.json", trace), 0);

  std::set<std::string> actions, sounds, paces;
  int petHits = 0;
  std::string first, last;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    if (first.empty()) first = line;
    last = line;
    const std::string ev = Field(line, "ev");
    if (ev == "frame") actions.insert(BaseName(Field(line, "name")));
    if (ev == "sound") sounds.insert(Field(line, "name"));
    if (ev == "SetTimer" && Field(line, "ok") == "1") paces.insert(Field(line, "ms"));
    if (ev == "probe" && Field(line, "hit") == "78") ++petHits;
  }
  EXPECT_EQ(Field(first, "ev"), "start");
  EXPECT_EQ(Field(last, "ev"), "exit");
  EXPECT_EQ(Field(last, "t"), "3600000") << "the system ends it after an hour";
  std::set<std::string> every;
  for (const testkit::ActionFacts& a : testkit::kActionFacts) every.insert(a.base);
  EXPECT_EQ(actions, every);
  EXPECT_EQ(sounds, (std::set<std::string>{"IDR_WAVE1", "IDR_WAVE2"}));
  for (const char* pace : {"55", "110", "220", "440"}) EXPECT_EQ(paces.count(pace), 1u) << pace << " ms";
  for (const char* held : {"100", "80"}) EXPECT_EQ(paces.count(held), 1u) << "held: " << held << " ms";
  EXPECT_GT(petHits, 0) << "the foreign pet windows were found beside the pet";
}

TEST(Determinism, TheSameScenarioGivesTheSameTraceByteForByte) {
  // The hour's first ten minutes: grabs, pulls, releases and neighbours.
  nlohmann::json scenario = nlohmann::json::parse(ReadFile(fs::path(KIBBO_SOURCE_DIR) / "scenarios" / "hour.json"));
  scenario["until"] = 600000;
  const fs::path file = RunDir() / "ten-minutes.json";
  std::ofstream(file) << scenario.dump(2);

  const fs::path once = RunDir() / "ten-minutes-1.jsonl", twice = RunDir() / "ten-minutes-2.jsonl";
  ASSERT_EQ(RunKibboSim(file, once), 0);
  ASSERT_EQ(RunKibboSim(file, twice), 0);
  const std::string a = ReadFile(once), b = ReadFile(twice);
  EXPECT_GT(a.size(), 100000u);
  EXPECT_TRUE(a == b) << "the two traces differ";
}

}  // namespace
