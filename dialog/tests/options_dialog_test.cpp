// The options dialog in the running program: a right click on the pet opens
// MYDIALOG with the current switches; the mute and topmost boxes act on the
// pet through its setters; Continue closes it and a later opening shows the
// new values; Escape and WM_CLOSE leave it open; Quit ends the program once;
// while it shows, a right click opens nothing and the pet ticks on and can be
// dragged; the logo starts one launch per press.
#include "dialog/tests/program_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>

#include "dialog/dialog.h"

namespace {

using namespace dialogtest;

// The virtual time, in ms, at which Opened presses the right button on the pet; probes at kOpen +
// 100 look once the press and its release 30 ms later have been handled.
constexpr uint64_t kOpen = 1000;  // the right click on the pet

// Builds a scenario that runs to `until` and holds only the right click at kOpen. ClickPet first
// runs the program up to that time to find where the pet stands, so the press lands on it.
json Opened(uint64_t until = 4000) {
  json s = {{"until", until}, {"events", json::array()}};
  ClickPet(s, kOpen);
  return s;
}

TEST(OptionsDialog, OpensOnARightClickWithMuteClearAndTopmostChecked) {
  json s = Opened();
  // Continue at 3000 closes the dialog, so the trace ends with an endDialog whose result can be
  // checked.
  Click(s, 3000, CONTINUE_BUTTON);
  bool looked = false;
  RunScenario(s, [&] {
    At(kOpen + 100, [&] {
      looked = true;
      HWND dialog = ShowingDialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(IsWindowVisible(dialog));
      EXPECT_EQ(dialogOpen, 1);
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), CONTINUE_BUTTON) << "the first tab stop has the focus";
      EXPECT_EQ(Check(MUTE_BOX), BST_UNCHECKED);
      EXPECT_EQ(Check(TOPMOST_BOX), BST_CHECKED);
      EXPECT_NE(SendMessageA(GetDlgItem(dialog, LOGO_BUTTON), BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "the logo";
    });
  });
  // Shows the probe really ran; if the run ended before kOpen + 100, the expectations inside would
  // silently never be checked.
  EXPECT_TRUE(looked);
  ASSERT_EQ(Trace("dialog").size(), 1u);
  EXPECT_EQ(Trace("dialog")[0], json({{"t", kOpen}, {"ev", "dialog"}, {"name", "MYDIALOG"}}));
  // at(0) throws when there is no endDialog, which fails the test rather than reading past the
  // end.
  EXPECT_EQ(Trace("endDialog").at(0), json({{"t", 3000}, {"ev", "endDialog"}, {"result", 1}}));
  EXPECT_EQ(dialogOpen, 0);
}

TEST(OptionsDialog, TheSwitchesActOnThePetThroughItsSetters) {
  json s = Opened(5000);
  // Each switch is clicked twice: mute on at 1200 and off at 1400, topmost off at 1600 and on
  // again at 2600. Each look falls 100 ms after a click.
  Click(s, 1200, MUTE_BOX);
  Click(s, 1400, MUTE_BOX);
  Click(s, 1600, TOPMOST_BOX);
  Click(s, 2600, TOPMOST_BOX);
  // One expected state: the option globals, what the pet itself holds, and both boxes. At 1300,
  // after the first mute click, sound is OPTION_OFF on both sides and the mute box is checked.
  struct Look {
    uint64_t t;
    int sound, petSound, topmost;
    HWND after;
    UINT muteBox, topmostBox;
  } looks[] = {
      {1300, OPTION_OFF, OPTION_OFF, OPTION_ON, HWND_TOPMOST, BST_CHECKED, BST_CHECKED},
      {1500, OPTION_ON, OPTION_ON, OPTION_ON, HWND_TOPMOST, BST_UNCHECKED, BST_CHECKED},
      {1700, OPTION_ON, OPTION_ON, OPTION_OFF, HWND_BOTTOM, BST_UNCHECKED, BST_UNCHECKED},
      {2700, OPTION_ON, OPTION_ON, OPTION_ON, HWND_TOPMOST, BST_UNCHECKED, BST_CHECKED},
  };
  int looked = 0;
  RunScenario(s, [&] {
    for (const Look& l : looks)
      At(l.t, [&] {
        SCOPED_TRACE("at " + std::to_string(l.t));
        ++looked;
        EXPECT_EQ(soundOption, l.sound);
        EXPECT_EQ(pet.soundMode, l.petSound);
        EXPECT_EQ(topmostOption, l.topmost);
        EXPECT_EQ(pet.zOrderAfter, l.after);
        EXPECT_EQ(Check(MUTE_BOX), l.muteBox);
        EXPECT_EQ(Check(TOPMOST_BOX), l.topmostBox);
      });
  });
  // One for each entry of looks, so every probe fired.
  EXPECT_EQ(looked, 4);
  // Every placement stacks by the switch as it stood: topmost, then from
  // the next drawn tick after 1600 the bottom, then from 2600 topmost again.
  auto afters = [](uint64_t from, uint64_t to) {
    std::set<std::string> seen;
    for (const json& j : Between("SetWindowPos", from, to)) seen.insert(j["after"].get<std::string>());
    return seen;
  };
  // Between takes the half-open range [from, to), so a placement at exactly 1600 counts with the
  // later range.
  EXPECT_EQ(afters(0, 1600), std::set<std::string>{"TOPMOST"});
  EXPECT_EQ(afters(1600, 2600), std::set<std::string>{"BOTTOM"});
  EXPECT_EQ(afters(2600, 5000), std::set<std::string>{"TOPMOST"});
  // Without this, an empty 1600–2600 set would not show the switch was applied; a placement must
  // come within 300 ms.
  EXPECT_FALSE(Between("SetWindowPos", 1600, 1900).empty()) << "the next drawn tick places the pet";
}

TEST(OptionsDialog, ContinueClosesItAndTheNextOpeningShowsTheCurrentValues) {
  json s = Opened(5000);
  Click(s, 1200, MUTE_BOX);
  Click(s, 1300, TOPMOST_BOX);
  Click(s, 1400, CONTINUE_BUTTON);
  // PetAt replays the events so far, including Continue at 1400, so this aims at where the pet is
  // after the dialog closed.
  ClickPet(s, 3000);
  Click(s, 4000, CONTINUE_BUTTON);
  bool closed = false, reopened = false;
  RunScenario(s, [&] {
    At(1500, [&] {
      closed = true;
      EXPECT_EQ(dialogOpen, 0);
      EXPECT_EQ(ShowingDialog(), nullptr);
    });
    At(3100, [&] {
      reopened = true;
      EXPECT_EQ(dialogOpen, 1);
      EXPECT_EQ(Check(MUTE_BOX), BST_CHECKED) << "muted since the last opening";
      EXPECT_EQ(Check(TOPMOST_BOX), BST_UNCHECKED);
    });
  });
  EXPECT_TRUE(closed && reopened);
  EXPECT_EQ(Trace("dialog").size(), 2u);
  std::vector<uint64_t> ends;
  for (const json& j : Trace("endDialog")) ends.push_back(j["t"]);
  // Only Continue ends the dialog: once at 1400 and once at 4000.
  EXPECT_EQ(ends, (std::vector<uint64_t>{1400, 4000}));
}

TEST(OptionsDialog, EscapeAndCloseLeaveItOpen) {
  json s = Opened();
  // Escape at 1200, then WM_CLOSE posted by the probe at 1300; the look at 1400 comes after both.
  s["events"].push_back({{"t", 1200}, {"key", "Escape"}});
  Click(s, 1500, CONTINUE_BUTTON);
  bool looked = false;
  RunScenario(s, [&] {
    At(1300, [] { PostMessageA(ShowingDialog(), WM_CLOSE, 0, 0); });
    At(1400, [&] {
      looked = true;
      EXPECT_NE(ShowingDialog(), nullptr);
      EXPECT_TRUE(IsWindowVisible(ShowingDialog()));
      EXPECT_EQ(dialogOpen, 1);
    });
  });
  EXPECT_TRUE(looked);
  // The single endDialog is Continue's at 1500, so neither Escape nor WM_CLOSE ended the dialog.
  ASSERT_EQ(Trace("endDialog").size(), 1u);
  EXPECT_EQ(Trace("endDialog")[0]["t"], 1500);
}

TEST(OptionsDialog, QuitEndsTheProgramWithOneQuitMessage) {
  json s = Opened(10000);
  Click(s, 1200, QUIT_BUTTON);
  EXPECT_EQ(RunScenario(s), 0);
  // Now stopping at 1200 shows the run ended at the Quit click instead of running on to `until` at
  // 10000.
  EXPECT_EQ(sim::Now(), 1200u) << "the program ended at once, long before the desktop's end";
  EXPECT_EQ(dialogOpen, 0);
  ASSERT_EQ(Trace("quit").size(), 1u);
  EXPECT_EQ(Trace("quit")[0], json({{"t", 1200}, {"ev", "quit"}, {"code", 0}}));
  EXPECT_EQ(Trace("endDialog").at(0)["result"], 1);
  // Nothing is placed once Quit has been handled.
  EXPECT_TRUE(Between("SetWindowPos", 1201, 10000).empty());
}

// Runs the built program as its own process through the shell, with the scenario file and a trace
// path. It then reads the exit status and the trace lines it wrote.
TEST(OptionsDialog, QuitEndsTheProcessWithExitCodeZero) {
  namespace fs = std::filesystem;
  const fs::path program = fs::path(KIBBO_BINARY_DIR) / "kibbo-sim";
  ASSERT_TRUE(fs::exists(program)) << program << " is not built (building dialog_tests builds it)";
  json s = Opened(10000);
  Click(s, 1200, QUIT_BUTTON);
  const fs::path dir = fs::path(KIBBO_BINARY_DIR) / "test-runs";
  fs::create_directories(dir);
  std::ofstream(dir / "dialog-quit.json") << s.dump();
  // Each path is single-quoted so spaces in the build directory reach the program as one argument.
  const std::string command = "'" + program.string() + "' '" + (dir / "dialog-quit.json").string() + "' '" +
                              (dir / "dialog-quit.jsonl").string() + "'";
  int status = std::system(command.c_str());
  // WIFEXITED fails when the process ended by a signal instead of exiting.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(dir / "dialog-quit.jsonl");
  std::vector<json> quits, exits;
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line);
    if (j["ev"] == "quit") quits.push_back(j);
    if (j["ev"] == "exit") exits.push_back(j);
  }
  EXPECT_EQ(quits.size(), 1u);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]["code"], 0);
  EXPECT_EQ(exits[0]["t"], 1200);
}

TEST(OptionsDialog, WhileItShowsARightClickOpensNothingAndThePetLivesOn) {
  json s = Opened(4000);
  ClickPet(s, 2000);                       // a second right click on the pet
  // The left press at 2500 is held 600 ms, so it is released at 3100.
  ClickPet(s, 2500, "left", 600);          // and a grab, held until 3100
  RunScenario(s);
  EXPECT_EQ(Trace("dialog").size(), 1u);
  // With `until` at 4000 and no Continue, the dialog is still open when the run ends.
  EXPECT_TRUE(Trace("endDialog").empty()) << "the dialog showed to the end";
  EXPECT_GE(Between("SetWindowPos", kOpen, 2500).size(), 10u) << "the pet goes on being placed";
  EXPECT_GE(Between("frame", kOpen, 2500).size(), 10u) << "and drawn";
  auto framesOf = [](const std::string& action, uint64_t from, uint64_t to) {
    int n = 0;
    // rfind(action, 0) == 0 tests that the frame name starts with `action`.
    for (const json& j : Between("frame", from, to)) n += j["name"].get<std::string>().rfind(action, 0) == 0;
    return n;
  };
  EXPECT_GT(framesOf("SHACK", 2500, 3100) + framesOf("SK", 2500, 3100), 0) << "grabbed: it hangs from the cursor";
  // The first SHACK frame must come within 20 ms of the press.
  EXPECT_GT(framesOf("SHACK", 2500, 2520), 0) << "the grab switches to SHACK at once";
  EXPECT_GT(framesOf("CRY", 3100, 4000), 0) << "let go: it cries";
}

TEST(OptionsDialog, EachPressOfTheLogoStartsOneLaunch) {
  json s = Opened();
  // An open command for .htm, so OpenHomePage has a program to launch.
  s["registry"] = {{".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "\"C:\\b\\web.exe\" \"%1\""}};
  Click(s, 1200, LOGO_BUTTON);
  Click(s, 1300, LOGO_BUTTON);
  const std::string host = KIBBO_CONFIGURED_HOMEPAGE;
  bool open = false;
  RunScenario(s, [&] { At(1400, [&] { open = ShowingDialog() != nullptr && dialogOpen == 1; }); });
  EXPECT_TRUE(open) << "the dialog stays open";
  std::vector<json> launched = Trace("exec");
  ASSERT_EQ(launched.size(), 2u);
  for (const json& j : launched)
    EXPECT_EQ(j["command"], "\"C:\\b\\web.exe\"   " + host);
  EXPECT_EQ(launched[0]["t"], 1200);
  EXPECT_EQ(launched[1]["t"], 1300);
}

}  // namespace
