// kibbo.exe for real, under Wine on the session's Xvfb, looked at and driven the
// way a person and another program would: screenshots, xdotool clicks and
// probe.exe. Each test starts a pet of its own and ends it, so none depends on
// what another left behind (Quit included). Start with PetSession, then PetOnWine.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "testkit/xclient.h"
#include "wine/e2e/paths.h"
#include "wine/e2e/probe_client.h"
#include "wine/e2e/windows_programs.h"

namespace wine_e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;
using testkit::Picture;

constexpr char kPetWindow[] = "Zibbert";
constexpr uint32_t kKeyColour = testkit::Rgb(0, 159, 91);
constexpr int kMargin = 4;                 // the window is the frame plus 4 pixels on every side

// Dialog control ids of the options dialog.
constexpr int kMuteBox = 100, kContinue = 101, kQuit = 102, kLogo = 103, kTopmostBox = 104;

void Pause(milliseconds time) { std::this_thread::sleep_for(time); }

// What the screen showed at one moment, with the place of one window.
struct Snapshot {
  Picture screen;
  std::optional<Rect> window;  // unset when no mapped window has that name
};

// The screen with the mapped window called `windowName`, read while no
// other client can draw or move anything.
Snapshot Grab(testkit::XClient& x, const std::string& windowName) {
  Snapshot shot;
  shot.screen = x.ReadRootGrabbed([&] {
    if (std::optional<testkit::ClientWindow> w = x.FindNamed(windowName)) shot.window = w->place;
  });
  return shot;
}

// The session's screen, with the desktop as it was before any pet started.
struct PetSession {
  std::unique_ptr<testkit::XClient> screen;  // the session's Xvfb
  Picture desktop;
  std::string error;  // why the session could not start

  static PetSession& Get() {
    static PetSession session = Start();
    return session;
  }

 private:
  static PetSession Start() {
    PetSession s;
    std::filesystem::create_directories(ShotsDir());
    for (const char* stale : {"after-quit.png", "desktop-under-pet.png"})  // a past failure's
      std::filesystem::remove(ShotsDir() + "/" + stale);
    if (!std::filesystem::exists(KibboExe())) {
      s.error = KibboExe() + " is missing: build the windows preset first (make test does)";
      return s;
    }
    // Our connection stays open to the end, so the server keeps its state.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      s.error = "DISPLAY is not set: run the checks through wine/run-in-session.sh";
      return s;
    }
    s.screen = testkit::XClient::Open(display, s.error);
    if (!s.screen) return s;
    // Our desktop picture on the root, which the server repaints wherever a
    // window uncovers it, as a desktop would; then what the server made of it.
    s.screen->ShowDesktop(testkit::DesktopPattern(s.screen->Width(), s.screen->Height()));
    s.desktop = s.screen->ReadRoot();
    return s;
  }
};

// Where the pet window is, as Windows sees it.
std::optional<Rect> PetPlace(int waitMs = 0) {
  ProbeAnswer answer = Probe("pet", waitMs);
  return answer.found ? answer.RectOf("rect") : std::nullopt;
}

void Click(int x, int y, int button) {
  testkit::Output out = testkit::Run({"xdotool", "mousemove", std::to_string(x),
                                      std::to_string(y), "click", std::to_string(button)},
                                     {}, 10000);
  ASSERT_EQ(out.exitCode, 0) << "xdotool failed";
}

// Clicks the middle of a dialog control with the left button, once the pet
// (topmost, and walking about) is not over it.
void ClickControl(const Control& control) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::optional<Rect> pet = PetPlace();
    if (!pet || !pet->Grown(40).Intersects(control.rect)) break;
    Pause(milliseconds(250));
  }
  Click(control.rect.x + control.rect.w / 2, control.rect.y + control.rect.h / 2, 1);
}

// The pet's options dialog, once `ready` holds for it (up to `waitMs`).
template <typename Ready>
ProbeAnswer DialogWhen(Ready ready, int waitMs) {
  const auto deadline = Clock::now() + milliseconds(waitMs);
  ProbeAnswer answer = Probe("dialog");
  while (!ready(answer) && Clock::now() < deadline) {
    Pause(milliseconds(100));
    answer = Probe("dialog");
  }
  return answer;
}

// The mark of the dialog's box `id`: 0 clear, 1 checked, -2 no such box.
int MarkOf(const ProbeAnswer& dialog, int id) {
  const Control* box = dialog.ControlById(id);
  return box != nullptr ? box->check : -2;
}

// Holds once the dialog's box `id` shows the mark `want`.
auto Marked(int id, int want) {
  return [id, want](const ProbeAnswer& a) { return MarkOf(a, id) == want; };
}

// Right-clicks the pet until its dialog shows: the pet may walk off between
// finding it and the click.
ProbeAnswer OpenDialog() {
  ProbeAnswer dialog = Probe("dialog");
  for (int attempt = 0; attempt < 5 && !dialog.found; ++attempt) {
    std::optional<Rect> pet = PetPlace(5000);
    if (!pet) break;
    Click(pet->x + pet->w / 2, pet->y + pet->h / 2, 3);
    dialog = Probe("dialog", 3000);
  }
  return dialog;
}

// Each test's own pet: started before it, shown (the first probe that found
// it is `first`), and ended after it, until no pet window is left.
class PetOnWine : public ::testing::Test {
 protected:
  void SetUp() override {
    PetSession& s = PetSession::Get();
    ASSERT_TRUE(s.error.empty()) << s.error;
    log = ShotsDir() + "/kibbo-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    std::filesystem::remove(log);
    ASSERT_TRUE(StartWindows(pet, KibboExe(), log)) << "cannot start wine " << KibboExe();
    first = Probe("pet", 30000);
    ASSERT_TRUE(first.found) << "no visible Zibbert window within 30 s; see " << log << "\n"
                             << first.raw;
  }
  void TearDown() override {
    pet.Stop();
    ProbeAnswer left = Probe("pet");
    for (int i = 0; i < 50 && left.found; ++i) {
      Pause(milliseconds(200));
      left = Probe("pet");
    }
    EXPECT_FALSE(left.found) << "a pet window outlived its process:\n" << left.raw;
  }
  PetSession& session() { return PetSession::Get(); }

  testkit::Process pet;
  std::string log;
  ProbeAnswer first;
};

TEST(WineLocale, AnsiCodePageIs950AndTheDialogFaceIsSubstituted) {
  ProbeAnswer answer = Probe("locale");
  EXPECT_EQ(answer.Value("acp"), "950") << answer.raw;
  EXPECT_EQ(answer.Value("face"), "AR PL UMing TW") << "細明體 is not substituted:\n" << answer.raw;
}

TEST_F(PetOnWine, StartsAsOneZibbertWindowMarked78OfFrameSizePlus8) {
  const ProbeAnswer& pet = first;
  EXPECT_EQ(pet.Value("class"), "Zibbert");
  EXPECT_EQ(pet.Value("classword"), "78") << "class word 0 carries the pet mark";
  EXPECT_EQ(pet.Value("count"), "1");
  EXPECT_EQ(pet.Value("topmost"), "1") << "a new pet stays above other windows";
  std::optional<Rect> place = pet.RectOf("rect");
  ASSERT_TRUE(place);
  // STAND's 48 x 32 frame with 4 pixels all round; STAND lasts over a second.
  EXPECT_EQ(place->w, 56) << ToString(*place);
  EXPECT_EQ(place->h, 40) << ToString(*place);
}

TEST_F(PetOnWine, ShowsTheDogOverACopyOfTheDesktopWithNoKeyColour) {
  PetSession& s = session();
  // Two grabs with the window in the same place: the second shows a picture
  // composed for that place, not one the server carried along with a move.
  std::optional<Snapshot> steady;
  const auto deadline = Clock::now() + seconds(15);
  while (!steady && Clock::now() < deadline) {
    Snapshot first = Grab(*s.screen, kPetWindow);
    Pause(milliseconds(250));
    Snapshot second = Grab(*s.screen, kPetWindow);
    for (const Snapshot* shot : {&first, &second}) {
      const testkit::Difference key = testkit::FindColour(shot->screen, kKeyColour);
      ASSERT_EQ(key.count, 0) << "the key colour shows on screen: " << ToString(key);
    }
    if (first.window && second.window && *first.window == *second.window) steady = second;
  }
  ASSERT_TRUE(steady) << "the pet's X window never stood still for 250 ms in 15 s";

  const Rect window = *steady->window;
  const Rect sprite = window.Inset(kMargin);
  const Picture& now = steady->screen;
  const int spriteChanged = testkit::Compare(now, s.desktop, sprite).count;
  const int ringChanged = testkit::Compare(now, s.desktop, window, {sprite}).count;
  const int outsideChanged = testkit::Compare(now, s.desktop, now.Whole(), {window}).count;
  const int spriteArea = sprite.w * sprite.h;
  EXPECT_GE(spriteChanged, spriteArea / 8) << "too little of a dog on " << ToString(window);
  EXPECT_GE(spriteArea - spriteChanged, spriteArea / 8)
      << "the frame's key pixels do not let the desktop through";
  EXPECT_EQ(outsideChanged, 0) << "the screen changed outside the pet window";
  // Wine starts a new window's picture black; the pet paints its desktop copy
  // into the window at start, so the ring around the sprite shows the desktop.
  EXPECT_EQ(ringChanged, 0) << "margin pixels of " << ToString(window)
                            << " differ from the desktop";

  steady->screen.Cropped(window.Grown(28), 3).SavePng(ShotsDir() + "/wine-pet.png");
  if (HasFailure()) s.desktop.Cropped(window.Grown(28), 3).SavePng(ShotsDir() + "/desktop-under-pet.png");
}

TEST_F(PetOnWine, WalksOffByItselfWithinHalfAMinute) {
  std::optional<Rect> start = PetPlace(5000);
  ASSERT_TRUE(start);
  const auto began = Clock::now();
  std::optional<Rect> now = start;
  while (now && now->x == start->x && now->y == start->y && Clock::now() - began < seconds(30)) {
    Pause(milliseconds(300));
    now = PetPlace();
  }
  ASSERT_TRUE(now) << "the pet window went away";
  EXPECT_FALSE(now->x == start->x && now->y == start->y)
      << "the pet stayed at " << ToString(*start) << " for 30 s";
}

TEST_F(PetOnWine, RightClickOpensTheDialogWithReadableChineseTexts) {
  ProbeAnswer dialog = OpenDialog();
  ASSERT_TRUE(dialog.found) << "no options dialog after right clicks on the pet";

  // The texts are the template's, as the controls hold them.
  const struct {
    int id;
    const char* text;
  } buttons[] = {{kContinue, "繼續亂跑"}, {kQuit, "不玩了"}, {kMuteBox, "靜音"}, {kTopmostBox, "最上層顯示"}};
  for (const auto& b : buttons) {
    const Control* control = dialog.ControlById(b.id);
    ASSERT_NE(control, nullptr) << "no control " << b.id << "\n" << dialog.raw;
    EXPECT_EQ(control->text, b.text) << "control " << b.id;
  }
  EXPECT_NE(dialog.ControlById(kLogo), nullptr);
  EXPECT_NE(dialog.ControlByText("嗨，"), nullptr) << dialog.raw;
  EXPECT_NE(dialog.ControlByText("   我就是鎮上那個最帥的Kibbo！"), nullptr) << dialog.raw;
  // Readable: the face that stands in for 細明體 has every character.
  EXPECT_EQ(dialog.Value("face"), "AR PL UMing TW");
  EXPECT_EQ(dialog.Value("missing_glyphs"), "0");
  // A fresh pet is loud and on top.
  EXPECT_EQ(MarkOf(dialog, kMuteBox), 0);
  EXPECT_EQ(MarkOf(dialog, kTopmostBox), 1);

  std::optional<Rect> box = dialog.RectOf("rect");
  ASSERT_TRUE(box);
  Snapshot shot = Grab(*session().screen, kPetWindow);
  const testkit::Difference drawn = testkit::Compare(session().desktop, shot.screen, *box);
  EXPECT_GT(drawn.count, box->w * box->h / 2) << "the dialog is not on the screen";
  shot.screen.Cropped(box->Grown(12)).SavePng(ShotsDir() + "/wine-dialog.png");
}

TEST_F(PetOnWine, MuteAndTopmostBoxesToggleAndKeepTheirMarksAfterContinue) {
  ProbeAnswer dialog = OpenDialog();
  ASSERT_TRUE(dialog.found);

  // Each click flips the mark: mute on, off, on again.
  for (int want : {1, 0, 1}) {
    const int had = MarkOf(dialog, kMuteBox);
    ASSERT_NE(had, -2) << dialog.raw;
    ClickControl(*dialog.ControlById(kMuteBox));
    dialog = DialogWhen(Marked(kMuteBox, want), 3000);
    ASSERT_EQ(MarkOf(dialog, kMuteBox), want) << "the mute box stayed " << had;
    EXPECT_EQ(MarkOf(dialog, kTopmostBox), 1) << "the mute box moved the topmost box";
  }

  ASSERT_NE(dialog.ControlById(kTopmostBox), nullptr);
  ClickControl(*dialog.ControlById(kTopmostBox));
  dialog = DialogWhen(Marked(kTopmostBox, 0), 3000);
  ASSERT_EQ(MarkOf(dialog, kTopmostBox), 0) << "the topmost box did not clear";
  EXPECT_EQ(MarkOf(dialog, kMuteBox), 1) << "the topmost box moved the mute box";
  // The pet goes below other windows at its next placement.
  ProbeAnswer pet = Probe("pet");
  for (int i = 0; i < 30 && pet.Value("topmost") != "0"; ++i) {
    Pause(milliseconds(100));
    pet = Probe("pet");
  }
  EXPECT_EQ(pet.Value("topmost"), "0") << "the pet window is still topmost";

  // Continue closes the dialog; the pet lives on, and the next dialog shows
  // the switches as they were left.
  ASSERT_NE(dialog.ControlById(kContinue), nullptr);
  ClickControl(*dialog.ControlById(kContinue));
  dialog = DialogWhen([](const ProbeAnswer& a) { return !a.found; }, 3000);
  ASSERT_FALSE(dialog.found) << "Continue did not close the dialog";
  ASSERT_TRUE(PetPlace()) << "the pet went away with the dialog";

  dialog = OpenDialog();
  ASSERT_TRUE(dialog.found) << "the dialog did not open a second time";
  EXPECT_EQ(MarkOf(dialog, kMuteBox), 1);
  EXPECT_EQ(MarkOf(dialog, kTopmostBox), 0);
}

TEST_F(PetOnWine, QuitEndsWithExitCodeZeroAndRestoresTheDesktop) {
  PetSession& s = session();
  ProbeAnswer dialog = OpenDialog();
  ASSERT_TRUE(dialog.found);
  std::optional<Rect> lastPlace = PetPlace();
  ASSERT_TRUE(lastPlace);
  ASSERT_NE(dialog.ControlById(kQuit), nullptr) << dialog.raw;

  ClickControl(*dialog.ControlById(kQuit));
  std::optional<int> exitCode = pet.Wait(15000);
  ASSERT_TRUE(exitCode) << "kibbo.exe still runs 15 s after Quit";
  EXPECT_EQ(*exitCode, 0);

  // Give the last paint a moment, then the screen is the desktop again. Where
  // the window stood the X server repaints the desktop as the window goes, as
  // Windows would; what stays wrong is anything else the pet left behind.
  testkit::Difference left;
  for (int i = 0; i < 30; ++i) {
    left = testkit::Compare(s.desktop, Grab(*s.screen, kPetWindow).screen);
    if (left.count == 0) break;
    Pause(milliseconds(100));
  }
  if (left.count > 0) Grab(*s.screen, kPetWindow).screen.SavePng(ShotsDir() + "/after-quit.png");
  EXPECT_EQ(left.count, 0) << "pixels differ from the desktop in " << ToString(left.box)
                           << "; the pet last stood at " << ToString(*lastPlace);
}

}  // namespace
}  // namespace wine_e2e
