// The judgement of pictures of the pet's window (pet_frames.h) on pictures
// made here: a right picture passes, and each kind of fault shows where it
// belongs. No X server or Wine needed. Start with the Pictures fixture.
#include "wine/e2e/pet_frames.h"

#include <gtest/gtest.h>

#include <functional>

#include "testkit/xclient.h"
#include "testkit/pet_facts.h"

namespace wine_e2e {
namespace {

constexpr uint32_t kKey = testkit::Rgb(0, 159, 91);  // every frame's key

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    frames_ = LoadFrames(KIBBO_SOURCE_DIR, error);
    ASSERT_FALSE(frames_.empty()) << error;
    desktop_ = testkit::DesktopPattern(400, 300);
  }
  const Frame& Named(const std::string& name) {
    for (const Frame& f : frames_)
      if (f.name == name) return f;
    ADD_FAILURE() << "no frame " << name;
    return frames_.front();
  }
  // The window placed for `f` at (x, y), the frame's own pixels over
  // `background(x, y)` (the desktop when unset), drawn facing right when
  // `mirrored`, `offset` pixels to the right of its place.
  Picture Draw(const Frame& f, const Rect& window, bool mirrored = false,
               std::function<uint32_t(int, int)> background = {}, int offset = 0) {
    Picture p = desktop_;
    for (int y = window.y; y < window.y + window.h; ++y)
      for (int x = window.x; x < window.x + window.w; ++x)
        if (background) p.Set(x, y, background(x, y));
    for (int fy = 0; fy < f.picture.height; ++fy)
      for (int fx = 0; fx < f.picture.width; ++fx) {
        const uint32_t v = f.picture.At(mirrored ? f.picture.width - 1 - fx : fx, fy);
        if (v != f.key) p.Set(window.x + kPetMargin + fx + offset, window.y + kPetMargin + fy, v);
      }
    return p;
  }
  static Rect WindowFor(const Frame& f) {
    return {120, 90, f.picture.width + 2 * kPetMargin, f.picture.height + 2 * kPetMargin};
  }

  std::vector<Frame> frames_;
  Picture desktop_;
};

TEST_F(Pictures, EveryFrameOfTheScriptIsReadWithTheKeyInItsCorner) {
  size_t want = 0;
  for (const testkit::ActionFacts& a : testkit::kActionFacts) want += size_t(a.frames);
  ASSERT_EQ(frames_.size(), want);
  for (const Frame& f : frames_) {
    EXPECT_EQ(f.key, kKey) << f.name;
    int dog = 0;
    for (uint32_t v : f.picture.pixels) dog += v != f.key;
    EXPECT_GT(dog, 0) << f.name << " is all key";
  }
  EXPECT_EQ(Named("STAND1").picture.width, 48);
  EXPECT_EQ(Named("STAND1").picture.height, 32);
  EXPECT_EQ(Named("SK1").picture.width, 64);
}

TEST_F(Pictures, RightPicturesAreExactWithTheirFrameAndSide) {
  const struct {
    const char* frame;
    bool mirrored;
  } cases[] = {{"STAND1", false}, {"WALK4", true}, {"DANCE2", false}, {"SIT1", true}, {"SK3", false}};
  for (const auto& c : cases) {
    const Frame& f = Named(c.frame);
    const Judgement j = Judge(Draw(f, WindowFor(f), c.mirrored), desktop_, WindowFor(f), frames_);
    EXPECT_TRUE(j.Exact()) << c.frame << ": " << ToString(j);
    EXPECT_EQ(j.frame, c.frame);
    EXPECT_EQ(j.mirrored, c.mirrored) << c.frame;
  }
  // The window before its first frame shows the desktop alone.
  const Rect window = WindowFor(Named("STAND1"));
  const Judgement empty = Judge(desktop_, desktop_, window, frames_);
  EXPECT_TRUE(empty.Exact()) << ToString(empty);
  EXPECT_EQ(empty.frame, "");
}

TEST_F(Pictures, FaultsShowWhereTheyBelong) {
  const Frame& stand = Named("STAND1");
  const Frame& ghost = Named("STAND3");
  const Rect window = WindowFor(stand);
  const Picture& d = desktop_;
  // An earlier frame two pixels up and six to the left, under the current one.
  const Picture withGhost = Draw(ghost, window.Moved(-6, -2));
  auto ghostly = [&](int x, int y) { return withGhost.At(x, y); };
  const struct {
    const char* what;
    std::function<uint32_t(int, int)> background;
    int offset;          // the frame drawn this far off its place
    bool dogWrong, unexplained;
    int shiftX, shiftY;  // the desktop's offset that must account for most wrong pixels
  } cases[] = {
      {"a ghost of an earlier frame", ghostly, 0, false, false, 0, 0},
      {"the desktop from one step away", [&](int x, int y) { return d.At(x + 4, y - 3); }, 0, false, false, 4, -3},
      {"a copy from far away", [&](int x, int y) { return d.At(x - 90, y + 70); }, 0, false, true, 0, 0},
      {"the key", [](int, int) { return kKey; }, 0, false, true, 0, 0},
      {"the frame one pixel off", {}, 1, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    const Judgement j = Judge(Draw(stand, window, false, c.background, c.offset), desktop_, window, frames_);
    EXPECT_FALSE(j.Exact()) << c.what;
    EXPECT_EQ(j.dogWrong > 0, c.dogWrong) << c.what << ": " << ToString(j);
    EXPECT_EQ(j.unexplained > 0, c.unexplained) << c.what << ": " << ToString(j);
    EXPECT_EQ(j.aroundWrong, 0) << c.what;
    if (c.shiftX != 0 || c.shiftY != 0) {
      EXPECT_EQ(j.shiftX, c.shiftX) << c.what;
      EXPECT_EQ(j.shiftY, c.shiftY) << c.what;
      EXPECT_EQ(j.shiftMatched, j.backgroundWrong) << c.what;
    }
  }
  // A pixel changed just outside the window.
  Picture outside = Draw(stand, window);
  outside.Set(window.x - 3, window.y + 5, kKey);
  const Judgement j = Judge(outside, desktop_, window, frames_);
  EXPECT_EQ(j.aroundWrong, 1) << ToString(j);
  EXPECT_EQ(j.dogWrong + j.backgroundWrong, 0) << ToString(j);
}

}  // namespace
}  // namespace wine_e2e
