// The pet photographed through a life of still and moving phases, every
// picture of its window judged against the desktop with the current frame
// blended over it by its key (pet_frames.h): kibbo.exe under Wine, and beside
// it, on the same kind of server, the Linux kibbo copying the screen the same
// way, which must be exact. Start with PetPictures, then the two tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "testkit/xclient.h"
#include "wine/e2e/paths.h"
#include "wine/e2e/pet_frames.h"
#include "wine/e2e/windows_programs.h"

namespace wine_e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr int kSampleGapMs = 300;               // between two pictures
constexpr auto kLeast = seconds(40);            // the pet lives at least this long under the camera
constexpr auto kMost = seconds(120);            // and at most this long, waiting for both phases
constexpr int kWantStill = 4, kWantMoving = 4;  // pictures of each phase before the end
constexpr long kPetMark = 78;                   // the Linux pet's class word, on its X window

// One picture: where the window stood and how it compared.
struct Sample {
  double at = 0;  // seconds since the first picture
  Rect window;
  Judgement judgement;
  bool still = false;  // the window stood at this place in the pictures before and after
};

// What a run of pictures came to.
struct Tally {
  int still = 0, moving = 0, stillExact = 0, movingExact = 0;
  int worstStill = 0, worstMoving = 0;
  int shifted = 0;    // most of the background is the desktop from one place off
  int withFrame = 0;  // a frame of the pet shows, all its own pixels right
  std::string Summary() const {
    return "still: " + std::to_string(stillExact) + " of " + std::to_string(still) +
           " exact (worst " + std::to_string(worstStill) + " wrong); moving: " +
           std::to_string(movingExact) + " of " + std::to_string(moving) + " exact (worst " +
           std::to_string(worstMoving) + " wrong); " + std::to_string(shifted) +
           " with the desktop shifted; " + std::to_string(withFrame) + " show a frame";
  }
};

// Marks the pictures of a still pet: those with the window at the same place
// in the pictures before and after. Returns how many there are.
int MarkStill(std::vector<Sample>& samples) {
  int still = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i].still = i > 0 && i + 1 < samples.size() && samples[i - 1].window == samples[i].window &&
                       samples[i + 1].window == samples[i].window;
    still += samples[i].still;
  }
  return still;
}

class PetPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "DISPLAY is not set: run through wine/run-in-session.sh";
    std::string error;
    frames_ = LoadFrames(KIBBO_SOURCE_DIR, error);
    ASSERT_FALSE(frames_.empty()) << error;
    screen_ = testkit::XClient::Open(display, error);
    ASSERT_TRUE(screen_) << error;
    screen_->ShowDesktop(testkit::DesktopPattern(screen_->Width(), screen_->Height()));
    desktop_ = screen_->ReadRoot();
  }

  // Starts the pet with its log and a folder for the pictures that are not exact.
  void Start(const std::string& name, const std::function<bool(const std::string&)>& start) {
    shots_ = ShotsDir() + "/pictures-" + name;
    std::filesystem::remove_all(shots_);
    std::filesystem::create_directories(shots_);
    log_ = shots_ + "/pet.log";
    ASSERT_TRUE(start(log_)) << "cannot start the pet; see " << log_;
  }

  // The screen and the place of the window that `isPet` picks, read under one
  // server grab.
  std::optional<Rect> Shoot(Picture& screen, const std::function<bool(Window)>& isPet) {
    std::optional<Rect> window;
    screen = screen_->ReadRootGrabbed([&] {
      for (Window w : screen_->TopLevels())
        if (isPet(w)) window = screen_->Geometry(w);
    });
    return window;
  }

  // Photographs the pet until it has been seen both standing and moving (and
  // for kLeast at least); pictures that are not exact go to shots_ as PNGs.
  std::vector<Sample> Watch(const std::function<bool(Window)>& isPet) {
    std::vector<Sample> samples;
    const auto begin = Clock::now();
    int still = 0;
    while (pet_.Running() && Clock::now() - begin < kMost &&
           (Clock::now() - begin < kLeast || still < kWantStill ||
            int(samples.size()) - still < kWantMoving)) {
      Picture screen;
      // Wine shows the window at 1 x 1 before the pet first places it.
      std::optional<Rect> window = Shoot(screen, isPet);
      if (window && !window->Inset(kPetMargin).Empty()) {
        Sample s;
        s.at = std::chrono::duration<double>(Clock::now() - begin).count();
        s.window = *window;
        s.judgement = Judge(screen, desktop_, *window, frames_);
        if (!s.judgement.Exact())
          SideBySide(screen, desktop_, *window, frames_, s.judgement, 4)
              .SavePng(shots_ + "/" + std::to_string(samples.size()) + ".png");
        samples.push_back(s);
        still = MarkStill(samples);
      }
      std::this_thread::sleep_for(milliseconds(kSampleGapMs));
    }
    return samples;
  }

  // Counts the pictures, prints one line for each, and checks what every run
  // must show: both phases, and the dog in nearly every picture.
  Tally Count(const std::vector<Sample>& samples) {
    Tally t;
    for (size_t i = 0; i < samples.size(); ++i) {
      const Sample& s = samples[i];
      const Judgement& j = s.judgement;
      const int wrong = j.dogWrong + j.backgroundWrong + j.aroundWrong;
      ++(s.still ? t.still : t.moving);
      if (j.Exact()) ++(s.still ? t.stillExact : t.movingExact);
      int& worst = s.still ? t.worstStill : t.worstMoving;
      worst = std::max(worst, wrong);
      if (j.backgroundWrong > 0 && 2 * j.shiftMatched > j.backgroundWrong) ++t.shifted;
      if (!j.frame.empty() && j.dogWrong == 0) ++t.withFrame;
      EXPECT_TRUE(j.fitted) << "picture " << i << ": no frame is " << ToString(s.window.Inset(kPetMargin));
      std::cout << "picture " << i << " at " << s.at << " s, " << (s.still ? "still " : "moving ")
                << ToString(s.window) << ": " << ToString(j) << "\n";
    }
    std::cout << t.Summary() << "\n";
    EXPECT_TRUE(pet_.Running()) << "the pet ended; see " << log_;
    EXPECT_GE(t.still, kWantStill) << "the pet hardly stood still";
    EXPECT_GE(t.moving, kWantMoving) << "the pet hardly moved";
    // Only the start (before the first frame) and the tick after a change of
    // action may show the desktop alone.
    EXPECT_GE(10 * t.withFrame, 9 * int(samples.size())) << "the dog is missing from pictures";
    return t;
  }

  std::vector<Frame> frames_;
  std::unique_ptr<testkit::XClient> screen_;
  Picture desktop_;
  testkit::Process pet_;
  std::string shots_, log_;
};

// The control: the Linux pet in its copying presentation reads the screen
// and paints its window as the program expects, so every picture is exact.
// It shows that the judgement asks for nothing a right pet does not show.
TEST_F(PetPictures, TheLinuxPetCopyingTheScreenIsExactInEveryPicture) {
  ASSERT_TRUE(std::filesystem::exists(KIBBO_NATIVE_PET))
      << KIBBO_NATIVE_PET << " is missing: build the release preset first (make test does)";
  ASSERT_NO_FATAL_FAILURE(Start("linux", [&](const std::string& log) {
    // Clocks pinned to a life that stands about half of its first 40 s and
    // walks the rest (so kibbo-sim shows), so the run has both kinds of picture.
    return pet_.Start({KIBBO_NATIVE_PET, "--desktop=copy"},
                      {"KIBBO_X11_TICKCOUNT=5000", "KIBBO_X11_UTC=2026-01-01T00:00:10Z"}, log);
  }));
  const Tally t = Count(Watch([&](Window w) {
    return screen_->Cardinal(w, "_KIBBO_CLASS_WORD") == kPetMark;
  }));
  EXPECT_EQ(t.stillExact, t.still) << t.Summary() << "; pictures are in " << shots_;
  EXPECT_EQ(t.movingExact, t.moving) << t.Summary() << "; pictures are in " << shots_;
}

// kibbo.exe under Wine: known to leave traces in its box. Wine draws a window
// into a surface of its own that reaches the X server only when the thread
// next waits for messages (not when GetMessageA finds one already waiting),
// and the X server carries a window's picture along when it moves or grows
// (wine/tests/window_surface_test.cpp shows both). So the compose step's
// screen reads return the window's older pictures: after a change of action
// (which paints, moves and reads in one go) and when a tick's timer is due
// before the last paint went out, the background the pet keeps takes in
// earlier frames (a second head, the dance's notes twice) and the desktop
// from one step or anchor shift away, and keeps them while the pet stands.
// Measured on Wine 8.0 in three runs of 40 s: 3 of 64, 3 of 44 and 2 of 13
// still pictures exact, 16 of 33, 33 of 50 and 72 of 93 moving ones, up to
// 2,013 wrong pixels in a 64 x 40 box, while the Linux pet above is exact in
// every picture of its runs. What still holds is checked strictly: the frame
// itself is drawn right, in its place, the right way round, nothing changes
// around the window, and every wrong pixel inside it is one of those traces:
// the desktop from at most kReach pixels away, a colour of the pet's frames,
// or the black Wine shows in a window's new part before its surface arrives
// (in the picture right after a change of size, the old frame too).
TEST_F(PetPictures, KibboExeUnderWineDrawsEachFrameRightOverTracesOfEarlierPictures) {
  ASSERT_TRUE(std::filesystem::exists(KibboExe()))
      << KibboExe() << " is missing: build the windows preset first (make test does)";
  ASSERT_NO_FATAL_FAILURE(Start("wine", [&](const std::string& log) {
    return StartWindows(pet_, KibboExe(), log);
  }));
  const std::vector<Sample> samples = Watch([&](Window w) {
    std::optional<std::string> name = screen_->Text(w, "WM_NAME");
    return name && *name == "Zibbert";
  });
  const Tally t = Count(samples);
  for (size_t i = 0; i < samples.size(); ++i) {
    const Judgement& j = samples[i].judgement;
    // A window that has just changed its size shows its old picture and
    // black until its new surface arrives (slower on a loaded machine), so
    // only there may the frame itself be off.
    const bool resized = i > 0 && (samples[i - 1].window.w != samples[i].window.w ||
                                   samples[i - 1].window.h != samples[i].window.h);
    if (!resized) {
      EXPECT_EQ(j.dogWrong, 0) << "picture " << i << ": " << ToString(j);
    }
    EXPECT_EQ(j.aroundWrong, 0) << "picture " << i << ": " << ToString(j);
    EXPECT_EQ(j.unexplained, 0) << "picture " << i << ": " << ToString(j);
  }
  if (t.stillExact == t.still && t.movingExact == t.moving)
    std::cout << "every picture was exact: the known fault under Wine is gone, so this check "
                 "can ask for exact pictures as the Linux pet's does\n";
  if (HasFailure()) std::cout << "pictures are in " << shots_ << "\n";
}

}  // namespace
}  // namespace wine_e2e
