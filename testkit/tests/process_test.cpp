// The test kit's child processes: exit codes and signals, bounded waits, the
// output of a command run to its end, and stops that reach everything a
// process started, even what left its process group.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "testkit/process.h"

namespace testkit {
namespace {

// Whether a process still runs (a zombie waiting for a reaper does not).
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(TestkitProcess, WaitGivesTheExitCodeOrTheSignalOrNothingInTime) {
  const struct {
    const char* script;
    std::optional<int> code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"kill -TERM $$", 128 + SIGTERM},
      {"sleep 30", std::nullopt},
  };
  for (const auto& c : cases) {
    Process p;
    ASSERT_TRUE(p.Start({"sh", "-c", c.script}));
    EXPECT_EQ(p.Wait(c.code ? 10000 : 200), c.code) << c.script;
  }
  Process missing;
  EXPECT_FALSE(missing.Start({"/nonexistent/program"}));
}

TEST(TestkitProcess, RunReadsTheOutputWithOurEnvironmentAndEndsWhatHangs) {
  Output out = testkit::Run({"sh", "-c", "echo \"$KIT_A-$HOME\"; echo err >&2"}, {"KIT_A=a", "HOME=h"});
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, "a-h\n");
  out = testkit::Run({"sh", "-c", "echo err >&2"}, {}, 10000, true);
  EXPECT_EQ(out.out, "err\n") << "errors too when asked";
  out = testkit::Run({"sleep", "30"}, {}, 200);
  EXPECT_TRUE(out.timedOut);
  EXPECT_EQ(out.exitCode, -1);
}

TEST(TestkitProcess, StopEndsTheGroupAndWhatLeftIt) {
  const std::string pids = testing::TempDir() + "/testkit-pids";
  Process p;
  // One child in our group, one in a session of its own (as dbus-run-session's daemon).
  ASSERT_TRUE(p.Start({"sh", "-c",
                       "sleep 60 & echo $! > " + pids + "; setsid sleep 61 & echo $! >> " + pids +
                           "; wait"}));
  std::vector<pid_t> children;
  ASSERT_TRUE(Eventually(
      [&] {
        children.clear();
        std::ifstream f(pids);
        for (pid_t pid; f >> pid;) children.push_back(pid);
        return children.size() == 2 && Alive(children[0]) && Alive(children[1]);
      },
      5000));
  p.Stop();
  for (pid_t child : children)
    EXPECT_TRUE(Eventually([&] { return !Alive(child); }, 3000)) << "child " << child << " lives on";
}

}  // namespace
}  // namespace testkit
