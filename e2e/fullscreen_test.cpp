// The release kibbo under fullscreen windows, on Xvfb with openbox managing
// the screen and wmctrl asking it for fullscreen and focus: the pet goes out
// of sight while the active window on its monitor is fullscreen, lives on
// unaware (its trace keeps placing it), and comes back where it now is when
// that window leaves fullscreen, closes or stops being active; a fullscreen
// window on the other monitor leaves it alone. The pictures are kept in
// build/native/e2e-pictures/fullscreen_*.
#include <filesystem>

#include "e2e_desktop.h"

namespace e2e {
namespace {

constexpr uint32_t kFilm = testkit::Rgb(24, 28, 36);  // the fullscreen window's colour
constexpr Rect kFilmPlace = {200, 150, 400, 300};     // where it opens, windowed
constexpr uint32_t kNotes = testkit::Rgb(230, 230, 200);  // another window's
const char* const kFilmName = "kibbo-film";
constexpr int kMonitorW = 512;  // two monitors side by side (the screen is 1024 wide), when there are two
constexpr int kNearEdge = 48;            // a pet centre this near the monitors' edge is not judged

class PetUnderFullscreen : public DesktopTest {
 protected:
  void StartWithPet(const std::string& presentation, bool twoMonitors = false) {
    ASSERT_NO_FATAL_FAILURE(StartBareDesktop(Desktop::Openbox));
    pictures_ = std::string(KIBBO_E2E_PICTURES) + "/fullscreen_" +
                (presentation == "copy" ? "copy" : "see_through") +
                (twoMonitors ? "_two_monitors" : "");
    std::filesystem::remove_all(pictures_);
    if (twoMonitors) {
      // The screen's output goes to the left monitor; the right one has none.
      for (const std::vector<std::string>& args :
           {std::vector<std::string>{"--setmonitor", "left", "512/135x768/203+0+0", "screen"},
            std::vector<std::string>{"--setmonitor", "right", "512/135x768/203+512+0", "none"}})
        ASSERT_NO_FATAL_FAILURE(Xrandr(args));
      const testkit::Output list = testkit::Run({"xrandr", "--listmonitors"},
                                                {"DISPLAY=" + server_->display()});
      ASSERT_NE(list.out.find("Monitors: 2"), std::string::npos) << list.out;
    }
    // Clocks that seed a life which starts walking at once (see desktops_test.cpp).
    pet_ = StartPet(ReleaseProgram(), {"KIBBO_DESKTOP=" + presentation, "KIBBO_X11_TICKCOUNT=5000",
                                       "KIBBO_X11_UTC=2026-01-01T00:07:20Z"});
    ASSERT_TRUE(pet_);
  }
  void Xrandr(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xrandr"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testkit::Output out = testkit::Run(argv, {"DISPLAY=" + server_->display()}, 10000, true);
    ASSERT_EQ(out.exitCode, 0) << (out.exitCode < 0 ? "cannot run xrandr" : out.out);
  }
  void Wm(const std::vector<std::string>& args) {
    std::string error;
    ASSERT_TRUE(server_->Wmctrl(args, &error)) << error;
  }
  // Opens a window and waits until openbox shows it.
  Window Open(const char* name, const Rect& place, uint32_t rgb) {
    Window w = server_->client().OpenManagedWindow(name, place, rgb);
    EXPECT_TRUE(Eventually([&] { return server_->client().FindNamed(name).has_value(); }, 5000))
        << "openbox never showed " << name;
    return w;
  }
  Window OpenFilm(const Rect& place = kFilmPlace) { return Open(kFilmName, place, kFilm); }
  void MakeFilmFullscreenAndActive() {
    ASSERT_NO_FATAL_FAILURE(Wm({"-r", kFilmName, "-b", "add,fullscreen"}));
    ASSERT_NO_FATAL_FAILURE(Wm({"-a", kFilmName}));
  }
  std::optional<Rect> FilmPlace() {
    std::optional<testkit::ClientWindow> c = server_->client().FindNamed(kFilmName);
    return c ? std::optional<Rect>(c->place) : std::nullopt;
  }

  bool Shown() { return server_->client().Geometry(pet_->window).has_value(); }
  int Placements() {
    int n = 0;
    for (const Json& l : pet_->trace->Lines()) n += l.value("ev", "") == "SetWindowPos";
    return n;
  }
  Rect LastPlacement() {
    const std::vector<Json>& lines = pet_->trace->Lines();
    for (size_t i = lines.size(); i-- > 0;)
      if (lines[i].value("ev", "") == "SetWindowPos") return RectOf(lines[i]);
    return {};
  }
  // Shown where the trace last put it (it walks on meanwhile: asked again
  // until the two agree), and above every other window.
  bool ShownWhereLastPut() {
    return Eventually(
        [&] {
          const std::vector<Window> tops = server_->client().TopLevels();
          return Shown() && Geometry(pet_->window) == LastPlacement() && !tops.empty() &&
                 tops.back() == pet_->window;
        },
        5000);
  }
  // Pixels of the pet's sprite that are neither the windows' colours nor the
  // desktop's: the dog.
  int DogPixels(const Picture& p) {
    const Rect sprite = Geometry(pet_->window).Inset(kMargin);
    int n = 0;
    for (int y = std::max(sprite.y, 0); y < std::min(sprite.y + sprite.h, p.height); y++)
      for (int x = std::max(sprite.x, 0); x < std::min(sprite.x + sprite.w, p.width); x++)
        n += p.At(x, y) != kFilm && p.At(x, y) != kNotes && p.At(x, y) != reference_.At(x, y);
    return n;
  }
  // Waits until the dog shows, and keeps the picture.
  ::testing::AssertionResult DogShows(const std::string& name) {
    Picture p;
    if (!Eventually([&] { return DogPixels(p = Capture()) >= 100; }, 5000))
      return ::testing::AssertionFailure() << "no dog at " << Geometry(pet_->window);
    Keep(p, name);
    return ::testing::AssertionSuccess();
  }
  // Hidden, it stays hidden while the program places it ten times more, and
  // the screen shows the film alone.
  ::testing::AssertionResult HiddenWhileItLivesOn(const std::string& name) {
    if (!Eventually([&] { return !Shown(); }, 5000))
      return ::testing::AssertionFailure() << "the pet stayed over the fullscreen window";
    const int from = Placements();
    bool stayed = true;
    const bool lived = Eventually(
        [&] {
          stayed &= !Shown();
          return !stayed || Placements() >= from + 10;
        },
        15000);
    if (!stayed) return ::testing::AssertionFailure() << "shown again while fullscreen";
    if (!lived || !pet_->process.Running())
      return ::testing::AssertionFailure() << "the program stopped placing its pet: "
                                           << Placements() - from << " placements";
    const Picture p = Capture();
    Keep(p, name);
    const Rect film = FilmPlace().value_or(Rect{});
    const int filmPixels = testkit::FindColour(p, kFilm, 0, film).count;
    if (film.Empty() || filmPixels != film.w * film.h)
      return ::testing::AssertionFailure()
             << "the fullscreen window at " << film << " shows " << filmPixels << " of its pixels";
    return ::testing::AssertionSuccess();
  }
  void Keep(const Picture& p, const std::string& name) {
    std::filesystem::create_directories(pictures_);
    EXPECT_TRUE(p.SavePng(pictures_ + "/" + name + ".png")) << "cannot write " << pictures_;
  }

  Pet* pet_ = nullptr;
  std::string pictures_;
};

class OnOneMonitor : public PetUnderFullscreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(OnOneMonitor, HidesUnderAFullscreenWindowAndComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartWithPet(GetParam()));
  Window film = OpenFilm();
  ASSERT_TRUE(DogShows("1-windowed"));

  // Fullscreen and active: out of sight; back when it leaves fullscreen.
  ASSERT_NO_FATAL_FAILURE(MakeFilmFullscreenAndActive());
  ASSERT_TRUE(HiddenWhileItLivesOn("2-fullscreen"));
  EXPECT_EQ(FilmPlace().value_or(Rect{}), (Rect{0, 0, kWidth, kHeight}));
  ASSERT_NO_FATAL_FAILURE(Wm({"-r", kFilmName, "-b", "remove,fullscreen"}));
  EXPECT_TRUE(ShownWhereLastPut()) << "after fullscreen ended";
  EXPECT_TRUE(DogShows("3-left-fullscreen"));

  // Fullscreen again, then closed.
  ASSERT_NO_FATAL_FAILURE(MakeFilmFullscreenAndActive());
  ASSERT_TRUE(HiddenWhileItLivesOn("4-fullscreen-again"));
  XDestroyWindow(server_->client().dpy(), film);
  XSync(server_->client().dpy(), False);
  EXPECT_TRUE(ShownWhereLastPut()) << "after the fullscreen window closed";
  EXPECT_TRUE(DogShows("5-closed"));

  // Fullscreen once more, then another window becomes the active one.
  OpenFilm();
  ASSERT_NO_FATAL_FAILURE(MakeFilmFullscreenAndActive());
  ASSERT_TRUE(HiddenWhileItLivesOn("6-fullscreen-once-more"));
  Open("kibbo-notes", {60, 60, 200, 120}, kNotes);
  ASSERT_NO_FATAL_FAILURE(Wm({"-a", "kibbo-notes"}));
  EXPECT_TRUE(ShownWhereLastPut()) << "after another window became active";
  EXPECT_TRUE(DogShows("7-other-window-active"));
}

INSTANTIATE_TEST_SUITE_P(Presentations, OnOneMonitor, ::testing::Values("see-through", "copy"),
                         [](const auto& info) {
                           return std::string(info.param) == "copy" ? "copy" : "see_through";
                         });

// Two monitors: a fullscreen window on the other one leaves the pet in
// sight wherever it walks on its own; on its own monitor it hides it.
TEST_F(PetUnderFullscreen, AFullscreenWindowOnTheOtherMonitorLeavesThePetAlone) {
  ASSERT_NO_FATAL_FAILURE(StartWithPet("see-through", true));
  const Rect start = LastPlacement();
  const bool ownLeft = start.x + start.w / 2 < kMonitorW;
  const Rect own = {ownLeft ? 0 : kMonitorW, 0, kMonitorW, kHeight};
  const Rect other = {ownLeft ? kMonitorW : 0, 0, kMonitorW, kHeight};
  OpenFilm({other.x + 100, 200, 300, 200});
  ASSERT_NO_FATAL_FAILURE(MakeFilmFullscreenAndActive());
  ASSERT_TRUE(Eventually([&] { return FilmPlace() == other; }, 5000))
      << "openbox made the film fullscreen at " << FilmPlace().value_or(Rect{}) << ", not on "
      << other;

  // Judged while the pet's centre is well inside its own monitor.
  const int from = Placements();
  int judged = 0;
  bool lived = Eventually(
      [&] {
        const bool shown = Shown();
        const Rect at = LastPlacement();
        const int cx = at.x + at.w / 2;
        if (own.Contains(cx, at.y + at.h / 2) && std::abs(cx - kMonitorW) >= kNearEdge) {
          judged++;
          EXPECT_TRUE(shown) << "hidden at " << at << " on its own monitor " << own;
        }
        return Placements() >= from + 15 && judged >= 5;
      },
      20000);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(lived) << judged << " samples with the pet on its own monitor";
  Keep(Capture(), "1-other-monitor");

  // The film goes fullscreen on the pet's monitor: now it hides.
  ASSERT_NO_FATAL_FAILURE(Wm({"-r", kFilmName, "-b", "remove,fullscreen"}));
  ASSERT_NO_FATAL_FAILURE(Wm({"-r", kFilmName, "-e",
                              "0," + Str(own.x + 100) + ",200,300,200"}));
  ASSERT_TRUE(Eventually([&] {
    const std::optional<Rect> p = FilmPlace();
    return p && own.Contains(p->x, p->y);
  }, 5000)) << "the film never moved to " << own;
  ASSERT_NO_FATAL_FAILURE(MakeFilmFullscreenAndActive());
  ASSERT_TRUE(Eventually([&] { return FilmPlace() == own; }, 5000));
  const Rect at = LastPlacement();
  if (own.Contains(at.x + at.w / 2, at.y + at.h / 2))
    EXPECT_TRUE(HiddenWhileItLivesOn("2-own-monitor"));
  else
    ADD_FAILURE() << "the pet walked to the other monitor, at " << at << ": nothing to judge";
}

}  // namespace
}  // namespace e2e
