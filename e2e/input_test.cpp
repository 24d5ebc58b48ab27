// The mouse on a real X desktop: a dragged pet hangs from the cursor and cries
// when let go; a right click opens the options dialog, whose mute box toggles
// its mark and whose Quit button ends the program and gives the desktop back.
#include "e2e_desktop.h"

#include <fstream>

namespace e2e {
namespace {

// Whether a process has a shared library of this name mapped.
bool Maps(pid_t pid, const std::string& library) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/" + library) != std::string::npos) return true;
  return false;
}

TEST_F(DesktopTest, DraggedPetFollowsTheCursorAndCriesWhenLetGo) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  Pet* pet = StartPet();
  ASSERT_TRUE(pet);
  ASSERT_TRUE(Grab(*pet)) << "pressing on the pet never showed SHACK";
  const size_t grabbed = pet->trace->Lines().size();

  // Pulled 12 pixels a step: sideways enough to be a pull.
  EXPECT_TRUE(PullAndHang(*pet, 12));
  EXPECT_GE(pet->trace->FindIf([](const Json& l) { return IsFrame(l, "SK"); }, grabbed), 0)
      << "pulled sideways, the pet never switched to SK";

  const size_t released = pet->trace->Lines().size();
  Xdo({"mouseup", "1"});
  int cry = -1, timer = -1;
  bool cried = Eventually(
      [&] {
        cry = pet->trace->FindIf([](const Json& l) { return IsFrame(l, "CRY"); }, released);
        timer = pet->trace->Find("SetTimer", {{"ms", 110}}, released);
        return cry >= 0 && timer >= 0;
      },
      3000);
  ASSERT_TRUE(cried) << "after the release: CRY frame at " << cry << ", 110 ms timer at "
                     << timer;
  EXPECT_LT(timer, cry) << "the interval goes back to 110 ms before the first CRY frame";
}

TEST_F(DesktopTest, DialogMutesAndQuitEndsTheProgramCleanly) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  Pet* pet = StartPet();
  ASSERT_TRUE(pet);

  // The text libraries are opened with the first text: a pet that shows no
  // dialog does without them.
  EXPECT_FALSE(Maps(pet->process.pid(), "libfreetype.so"));
  EXPECT_FALSE(Maps(pet->process.pid(), "libfontconfig.so"));

  bool opened = false;
  for (int attempt = 0; attempt < 4 && !opened; attempt++) {
    Rect r = Geometry(pet->window);
    Xdo({"mousemove", Str(r.x + r.w / 2), Str(r.y + r.h / 2), "click", "3"});
    opened = Eventually([&] { return pet->trace->Find("dialog") >= 0; }, 3000);
  }
  ASSERT_TRUE(opened) << "a right click on the pet opened no dialog";
  EXPECT_EQ(pet->trace->Lines()[size_t(pet->trace->Find("dialog"))].value("name", ""),
            "MYDIALOG");
  Window dialog = 0;
  ASSERT_TRUE(Eventually([&] { return (dialog = DialogWindow()) != 0; }, 3000))
      << "the dialog's window never showed";
  const Rect d = Geometry(dialog);
  EXPECT_TRUE(Eventually([&] { return Maps(pet->process.pid(), "libfreetype.so"); }, 3000))
      << "the dialog's texts are drawn with FreeType";

  // The mute box: its square is at the control's left end. The pet never
  // comes over the dialog, so only a click changes what shows there.
  const Rect mute = OnScreen(d, kMuteUnits);
  const Rect square = {mute.x, mute.y, std::min(mute.w, mute.h + 6), mute.h};
  auto settled = [&](const Picture& before, Picture& now) {
    return Eventually(
        [&] {
          now = Capture();
          return testkit::Compare(now, before, square).count > 0;
        },
        2000);
  };
  Picture clear;
  Eventually(
      [&] {  // the dialog has painted itself: two looks agree
        Picture a = Capture();
        SleepMs(150);
        clear = Capture();
        return testkit::Compare(clear, a, d).count == 0;
      },
      3000, 0);
  const std::string clickX = Str(mute.x + mute.h / 2), clickY = Str(mute.y + mute.h / 2);
  Picture marked, unmarked;
  Xdo({"mousemove", clickX, clickY, "click", "1"});
  ASSERT_TRUE(settled(clear, marked)) << "a click on the mute box " << mute << " changed nothing";
  Xdo({"click", "1"});
  ASSERT_TRUE(settled(marked, unmarked)) << "a second click left the mute box as it was";
  EXPECT_EQ(testkit::Compare(unmarked, clear, square).count, 0) << "two clicks bring the box back";

  const Rect quit = OnScreen(d, kQuitUnits);
  Xdo({"mousemove", Str(quit.x + quit.w / 2), Str(quit.y + quit.h / 2), "click", "1"});
  const std::optional<int> code = pet->process.Wait(10000);
  ASSERT_TRUE(code) << "Quit did not end the program";
  EXPECT_EQ(*code, 0) << "(128 + n: ended by signal n)";
  int endDialog = pet->trace->Find("endDialog"), quitLine = pet->trace->Find("quit");
  int exitLine = pet->trace->Find("exit");
  ASSERT_GE(endDialog, 0);
  ASSERT_GE(quitLine, 0);
  ASSERT_GE(exitLine, 0);
  EXPECT_EQ(pet->trace->Lines()[size_t(quitLine)].value("code", -1), 0);
  EXPECT_EQ(pet->trace->Lines()[size_t(exitLine)].value("code", -1), 0);

  int differing = 0;
  EXPECT_TRUE(ScreenBecomesReference(3000, differing))
      << differing << " pixels differ from the desktop after the pet has gone";
}

}  // namespace
}  // namespace e2e
