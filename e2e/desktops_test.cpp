// The release kibbo that users run, on real desktops: Xvfb alone in both
// presentations; Xvfb under picom, xcompmgr and mutter with shadows on; Weston
// with Xwayland, looked at where a person looks (its output window on a
// private Xvfb). One script for all: the pet appears and stands, a window
// under it moves away, it runs, is dragged, opens and closes its dialog with
// a right click and quits through the dialog. Every picture must show the
// desktop beneath everywhere but on the dog, and never the key colour nor the
// backdrop colour. The pictures are kept in build/native/e2e-pictures.
#include <filesystem>
#include <optional>

#include "e2e_desktop.h"

namespace e2e {
namespace {

constexpr uint32_t kKey = testkit::Rgb(0, 159, 91);  // the frames' colour key
constexpr int kColourTolerance = 8;  // how near a pixel must come to count as one of them

// Another program's window that the pet starts above: it covers the band in
// which the pet appears.
constexpr Rect kUnder = {40, 40, 944, 688};

struct Case {
  Desktop desktop;
  const char* presentation;  // KIBBO_DESKTOP
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << testkit::NameOf(c.desktop) << ", " << c.presentation;
}
std::string NameOf(const Case& c) {
  return testkit::NameOf(c.desktop) + (std::string(c.presentation) == "copy" ? "_copy" : "_see_through");
}

class PetOnRealDesktop : public DesktopTest, public ::testing::WithParamInterface<Case> {
 protected:
  bool SeeThrough() const { return std::string(GetParam().presentation) == "see-through"; }
  int Tolerance() const { return server_->Tolerance(); }

  // The pictures of this case, from this run only.
  std::string PicturesDir() const {
    return std::string(KIBBO_E2E_PICTURES) + "/" + NameOf(GetParam());
  }
  void SetUp() override { std::filesystem::remove_all(PicturesDir()); }
  void Keep(const Picture& p, const std::string& name) {
    std::filesystem::create_directories(PicturesDir());
    EXPECT_TRUE(p.SavePng(PicturesDir() + "/" + name + ".png")) << "cannot write " << PicturesDir();
  }

  // Every rectangle the pet has asked for so far.
  const std::vector<Rect>& Asked() {
    const std::vector<Json>& lines = pet_->trace->Lines();
    for (; seen_ < lines.size(); seen_++)
      if (lines[seen_].value("ev", "") == "SetWindowPos") asked_.push_back(RectOf(lines[seen_]));
    return asked_;
  }
  // The latest frame the pet drew.
  std::string LastFrame() {
    const std::vector<Json>& lines = pet_->trace->Lines();
    for (size_t i = lines.size(); i-- > 0;)
      if (lines[i].value("ev", "") == "frame") return lines[i].value("name", "");
    return "";
  }

  // What every picture with the pet on it must show: the desktop `beneath`
  // everywhere but inside the sprite of one rectangle the pet asked for
  // (its window less the margin: the ring around the dog is the desktop too),
  // and neither the key colour nor the backdrop colour anywhere. A failing
  // picture is kept as failure.png. `dog` tells whether the dog showed.
  ::testing::AssertionResult ShowsOnlyTheDog(const Picture& p, const Picture& beneath,
                                             bool* dog = nullptr) {
    ::testing::AssertionResult result = Check(p, beneath, dog);
    if (!result) Keep(p, "failure");
    return result;
  }
  ::testing::AssertionResult Check(const Picture& p, const Picture& beneath, bool* dog) {
    if (p.Empty()) return ::testing::AssertionFailure() << "no picture of the screen";
    const testkit::Difference key = testkit::FindColour(p, kKey, kColourTolerance + Tolerance());
    if (key.count > 0)
      return ::testing::AssertionFailure() << "the key colour shows: " << ToString(key);
    if (backdrop_) {
      const testkit::Difference b = testkit::FindColour(p, *backdrop_, kColourTolerance + Tolerance());
      if (b.count > 0)
        return ::testing::AssertionFailure() << "the backdrop colour shows: " << ToString(b);
    }
    const testkit::Difference d = testkit::Compare(p, beneath, Tolerance());
    if (dog) *dog = d.count > 0;
    if (d.count == 0) return ::testing::AssertionSuccess();
    for (const Rect& r : Asked())
      if (r.Inset(kMargin).Contains(d.box)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the screen differs from the desktop beneath outside the dog: " << ToString(d)
           << "; the pet last asked for " << (asked_.empty() ? Rect{} : asked_.back());
  }

  // Right-clicks the pet until its dialog shows; the dialog's place, or unset.
  std::optional<Rect> OpenDialog() {
    for (int attempt = 0; attempt < 4; attempt++) {
      const size_t from = pet_->trace->Lines().size();
      const Rect r = Geometry(pet_->window);
      Xdo({"mousemove", Str(r.x + r.w / 2), Str(r.y + r.h / 2), "click", "3"});
      if (!Eventually([&] { return pet_->trace->Find("dialog", {}, from) >= 0; }, 3000)) continue;
      Window dialog = 0;
      Rect place;
      // Shown, and standing still where a window manager put it.
      if (Eventually(
              [&] {
                const Rect before = place;
                dialog = DialogWindow();
                place = dialog ? Geometry(dialog) : Rect{};
                return dialog && !place.Empty() && place == before;
              },
              5000, 200))
        return place;
    }
    return std::nullopt;
  }
  // Clicks the middle of a dialog button.
  void Click(const Rect& button) {
    Xdo({"mousemove", Str(button.x + button.w / 2), Str(button.y + button.h / 2), "click", "1"});
  }

  Pet* pet_ = nullptr;
  std::optional<uint32_t> backdrop_;

 private:
  size_t seen_ = 0;
  std::vector<Rect> asked_;
};

TEST_P(PetOnRealDesktop, StandsRunsIsDraggedOpensItsDialogAndQuits) {
  ASSERT_NO_FATAL_FAILURE(StartBareDesktop(GetParam().desktop));
  const Picture desktop = reference_;
  Keep(desktop, "desktop");
  ASSERT_EQ(testkit::FindColour(desktop, kKey, kColourTolerance + Tolerance()).count, 0)
      << "the desktop itself shows the key colour: the checks could not tell";

  // See-through: another program's window lies under the pet as it starts.
  Window under = 0;
  Picture withWindow = desktop;
  if (SeeThrough()) {
    under = server_->client().OpenWindow(kUnder, testkit::StripesPattern(kUnder.w, kUnder.h));
    ASSERT_TRUE(Eventually(
        [&] {
          withWindow = Capture();
          return testkit::Compare(withWindow, desktop, kUnder.Inset(40), {}, Tolerance()).count ==
                 (kUnder.w - 80) * (kUnder.h - 80);
        },
        5000, 100))
        << "the window under the pet never showed";
  }

  // The pet's random life is seeded from its clocks: these set them so it
  // starts walking within two seconds (at 00:07:20 and, should the start
  // cross a second, at 00:07:21 too), not after a long sit that would leave
  // nothing moving to look at.
  pet_ = StartPet(ReleaseProgram(), {std::string("KIBBO_DESKTOP=") + GetParam().presentation,
                                     "KIBBO_X11_TICKCOUNT=5000",
                                     "KIBBO_X11_UTC=2026-01-01T00:07:20Z"});
  ASSERT_TRUE(pet_);
  const std::optional<std::string> presentation =
      server_->client().Text(pet_->window, "_KIBBO_PRESENTATION");
  ASSERT_TRUE(presentation) << "the pet window does not say how it is presented";
  if (SeeThrough()) {
    const std::string prefix = "see-through #";
    const std::string hex = presentation->substr(std::min(prefix.size(), presentation->size()));
    ASSERT_TRUE(presentation->rfind(prefix, 0) == 0 && hex.size() == 6 &&
                hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        << *presentation;
    backdrop_ = uint32_t(std::stoul(hex, nullptr, 16));
    ASSERT_EQ(testkit::FindColour(withWindow, *backdrop_, kColourTolerance + Tolerance()).count, 0)
        << "the desktop itself shows the backdrop colour: the checks could not tell";
  } else {
    ASSERT_EQ(*presentation, "copy");
  }
  const Rect start = RectOf(pet_->trace->Lines()[size_t(pet_->trace->Find("SetWindowPos"))]);

  // Standing where it appeared, over the other window, once it has drawn itself.
  Picture standing;
  ASSERT_TRUE(Eventually(
      [&] {
        standing = Capture();
        return testkit::Compare(standing, withWindow, start, {}, Tolerance()).count >= 100;
      },
      5000, 50))
      << "the dog never showed at " << start;
  ASSERT_TRUE(ShowsOnlyTheDog(standing, withWindow)) << "standing at " << start;
  Keep(standing.Cropped(start.Grown(60), 3), "standing");

  // The window goes from under the standing pet: where it was, the desktop
  // shows at once, in the holes around the dog too, before the pet's next tick.
  if (under) {
    const Rect far = Rect{kUnder.x, kUnder.y, 40, 40};  // a corner of it, away from the pet
    ASSERT_FALSE(far.Intersects(Geometry(pet_->window)));
    std::string error;
    ASSERT_TRUE(server_->Xdo({"windowmove", Str(int(under)), Str(kWidth + 100), "0"}, &error))
        << error;
    Picture moved;
    ASSERT_TRUE(Eventually(
        [&] {
          moved = Capture();
          return testkit::Compare(moved, desktop, far, {}, Tolerance()).count == 0;
        },
        5000, 0))
        << "the window never went";
    EXPECT_TRUE(ShowsOnlyTheDog(moved, desktop)) << "right after the window went";
    Keep(moved.Cropped(Geometry(pet_->window).Grown(60), 3), "window-gone");
    XDestroyWindow(server_->client().dpy(), under);
    XSync(server_->client().dpy(), False);
  }

  // Running about: every sample shows the dog over the desktop and nothing
  // else, until the pet has gone a good way while walking or running. (A
  // compositor may catch the moment between a move and the next picture,
  // when the window is all holes.)
  int samples = 0, movingSamples = 0;
  bool far = false, kept = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  while ((!far || movingSamples < 5) && std::chrono::steady_clock::now() < until) {
    const std::string frame = LastFrame();
    const Rect at = Geometry(pet_->window);
    Picture now = Capture();
    samples++;
    bool dog = false;
    ASSERT_TRUE(ShowsOnlyTheDog(now, desktop, &dog)) << "sample " << samples << ", frame " << frame;
    const bool moving = dog && (frame.rfind("WALK", 0) == 0 || frame.rfind("RUN", 0) == 0);
    movingSamples += moving;
    far |= std::abs(at.x - start.x) + std::abs(at.y - start.y) >= 40;
    if (moving && (!kept || frame.rfind("RUN", 0) == 0) && !at.Empty()) {
      Keep(now.Cropped(at.Grown(60), 3), "running");
      kept = frame.rfind("RUN", 0) == 0;  // a running picture is kept once seen
    }
    SleepMs(100);
  }
  ASSERT_TRUE(far && movingSamples >= 5)
      << "in 45 s the pet went " << (far ? "far" : "nowhere") << "; " << movingSamples
      << " of " << samples << " samples showed it walking or running";

  // Dragged: it hangs from the cursor, follows it, and cries when let go.
  ASSERT_TRUE(Grab(*pet_)) << "pressing on the pet never showed SHACK";
  EXPECT_TRUE(PullAndHang(*pet_, 8));
  const size_t released = pet_->trace->Lines().size();
  Xdo({"mouseup", "1"});
  EXPECT_TRUE(Eventually(
      [&] { return pet_->trace->FindIf([](const Json& l) { return IsFrame(l, "CRY"); }, released) >= 0; },
      3000))
      << "let go, the pet never cried";

  // The dialog opens with a right click and closes with its Continue button.
  std::optional<Rect> dialog = OpenDialog();
  ASSERT_TRUE(dialog) << "a right click on the pet opened no dialog";
  Picture withDialog;
  EXPECT_TRUE(Eventually(
      [&] {
        withDialog = Capture();
        return testkit::Compare(withDialog, desktop, *dialog, {}, Tolerance()).count >
               dialog->w * dialog->h / 2;
      },
      3000))
      << "the dialog at " << *dialog << " is not on the screen";
  EXPECT_EQ(testkit::FindColour(withDialog, kKey, kColourTolerance + Tolerance()).count, 0);
  Keep(withDialog.Cropped(dialog->Grown(40)), "dialog");
  size_t from = pet_->trace->Lines().size();
  Click(OnScreen(*dialog, kContinueUnits));
  EXPECT_TRUE(Eventually([&] { return pet_->trace->Find("endDialog", {}, from) >= 0 && !DialogWindow(); }, 5000))
      << "Continue did not close the dialog";
  EXPECT_TRUE(pet_->process.Running()) << "the pet went with the dialog";

  // And Quit ends the program and gives the desktop back.
  dialog = OpenDialog();
  ASSERT_TRUE(dialog) << "the dialog did not open a second time";
  Click(OnScreen(*dialog, kQuitUnits));
  const std::optional<int> code = pet_->process.Wait(10000);
  ASSERT_TRUE(code) << "Quit did not end the program";
  EXPECT_EQ(*code, 0) << "(128 + n: ended by signal n)";
  EXPECT_GE(pet_->trace->Find("quit", {{"code", 0}}), 0);
  EXPECT_GE(pet_->trace->Find("exit", {{"code", 0}}), 0);
  int differing = 0;
  EXPECT_TRUE(ScreenBecomesReference(5000, differing))
      << differing << " pixels differ from the desktop after the pet has gone";
  Keep(Capture(), "after-quit");
}

INSTANTIATE_TEST_SUITE_P(Desktops, PetOnRealDesktop,
                         ::testing::Values(Case{Desktop::Xvfb, "copy"},
                                           Case{Desktop::Xvfb, "see-through"},
                                           Case{Desktop::Picom, "see-through"},
                                           Case{Desktop::Xcompmgr, "see-through"},
                                           Case{Desktop::Mutter, "see-through"},
                                           Case{Desktop::Weston, "see-through"}),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace e2e
