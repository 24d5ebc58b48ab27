// kibbo at a scale (KIBBO_SCALE) on Xvfb, see-through: the program sees a
// screen that many times smaller, its window is that many times the size it
// asks for (the frame and a margin of 4 around it), the dog's pixels are
// blocks of the frame's own colours, and a right click or a drag on the drawn
// dog reaches the program where it drew the dog.
#include <dirent.h>

#include <fstream>

#include "e2e_desktop.h"

namespace e2e {
namespace {

constexpr uint32_t kKey = testkit::Rgb(0, 159, 91);  // the frames' colour key
const std::vector<std::string> kWalkingSoon = {"KIBBO_X11_TICKCOUNT=5000",
                                               "KIBBO_X11_UTC=2026-01-01T00:07:20Z"};

// A frame of the program's art as its bitmap file holds it (8 bits a pixel,
// uncompressed, as every frame is); empty when the file is not such a bitmap.
Picture ReadFrame(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 8 || u32(30) != 0)
    return {};
  const int w = int(u32(18)), h = int(u32(22));
  const uint32_t colours = u32(46) ? u32(46) : 256, table = 14 + u32(14), bits = u32(10);
  const size_t stride = (size_t(w) + 3) / 4 * 4;
  if (w <= 0 || h <= 0 || w > 1000 || h > 1000 || colours > 256 || bits + stride * size_t(h) > b.size())
    return {};
  Picture p(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint8_t i = b[bits + size_t(h - 1 - y) * stride + size_t(x)];
      if (i >= colours) return {};
      const size_t q = table + 4u * i;
      p.Set(x, y, testkit::Rgb(b[q + 2], b[q + 1], b[q]));
    }
  return p;
}

// Every frame, and each mirrored: the dog faces either way.
std::vector<Picture> ReadFrames() {
  std::vector<Picture> frames;
  if (DIR* d = opendir(KIBBO_E2E_FRAMES)) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp")
        if (Picture p = ReadFrame(std::string(KIBBO_E2E_FRAMES) + "/" + name); !p.Empty()) {
          Picture mirrored = p;
          for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) mirrored.Set(x, y, p.At(p.width - 1 - x, y));
          frames.push_back(std::move(p));
          frames.push_back(std::move(mirrored));
        }
    }
    closedir(d);
  }
  return frames;
}

class PetAtAScale : public DesktopTest, public ::testing::WithParamInterface<int> {
 protected:
  // The blocks of a sample's pet window that show the dog (any pixel other
  // than the desktop's), in the program's pixels inside the window. Blocks
  // off the screen are left out: running, the program lets its window reach
  // past its screen's edge.
  std::vector<std::pair<int, int>> DogBlocks(const Sample& smp) {
    std::vector<std::pair<int, int>> dog;
    const int s = scale_;
    for (int by = 0; by < smp.pet.h / s; by++)
      for (int bx = 0; bx < smp.pet.w / s; bx++) {
        if (!smp.screen.Whole().Contains(Rect{smp.pet.x + bx * s, smp.pet.y + by * s, s, s})) continue;
        bool differs = false;
        for (int k = 0; k < s * s && !differs; k++) {
          const int x = smp.pet.x + bx * s + k % s, y = smp.pet.y + by * s + k / s;
          differs = smp.screen.At(x, y) != reference_.At(x, y);
        }
        if (differs) dog.push_back({bx, by});
      }
    return dog;
  }
  uint32_t BlockColour(const Sample& smp, std::pair<int, int> b) {
    return smp.screen.At(smp.pet.x + b.first * scale_, smp.pet.y + b.second * scale_);
  }
  // Where the dog is drawn: a block near the middle of its blocks, as the root's point.
  std::pair<int, int> PointOnTheDog(const Sample& smp) {
    std::vector<std::pair<int, int>> dog = DogBlocks(smp);
    if (dog.empty()) return {smp.pet.x + smp.pet.w / 2, smp.pet.y + smp.pet.h / 2};
    const auto b = dog[dog.size() / 2];
    return {smp.pet.x + b.first * scale_ + scale_ / 2, smp.pet.y + b.second * scale_ + scale_ / 2};
  }
  Pet* Start() {
    scale_ = GetParam();
    std::vector<std::string> env = kWalkingSoon;
    env.push_back("KIBBO_SCALE=" + Str(scale_));
    return StartPet(SanitizedProgram(), env);
  }
};

TEST_P(PetAtAScale, TheWindowIsScaleTimesItsSizeAndTheDogBlocksOfTheFramesColours) {
  const std::vector<Picture> frames = ReadFrames();
  ASSERT_GE(frames.size(), 80u) << "the frames in " << KIBBO_E2E_FRAMES;
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  Pet* pet = Start();
  ASSERT_TRUE(pet);
  const int s = scale_;
  const Json& start = pet->trace->Lines().at(0);
  EXPECT_EQ(start.value("width", 0), kWidth / s);
  EXPECT_EQ(start.value("height", 0), kHeight / s);
  const int first = pet->trace->Find("SetWindowPos");
  ASSERT_GE(first, 0);
  const Rect asked = RectOf(pet->trace->Lines()[size_t(first)]);
  EXPECT_EQ(asked.w, 48 + 2 * kMargin) << "STAND is 48 wide";
  EXPECT_EQ(asked.h, 32 + 2 * kMargin) << "STAND is 32 high";

  int checked = 0;
  for (int n = 0; n < 200 && checked < 12; n++) {
    if (n > 0) SleepMs(100);
    const Sample smp = Take(pet->window);
    ASSERT_TRUE(smp.petShown);
    const bool placedAsAsked = pet->trace->FindIf([&](const Json& l) {
      return l.value("ev", "") == "SetWindowPos" && ToRoot(RectOf(l)) == smp.pet;
    }) >= 0;
    ASSERT_TRUE(placedAsAsked) << "the window at " << smp.pet << " is no place the program asked for, "
                               << s << " times";
    const std::vector<std::pair<int, int>> dog = DogBlocks(smp);
    if (dog.size() < 100) continue;  // between two pictures
    // Each block of the dog is one colour.
    for (auto b : dog)
      for (int k = 0; k < s * s; k++) {
        const int x = smp.pet.x + b.first * s + k % s, y = smp.pet.y + b.second * s + k / s;
        ASSERT_EQ(smp.screen.At(x, y), BlockColour(smp, b))
            << "block " << b.first << "," << b.second << " of the window at " << smp.pet
            << " is not one colour at " << x << "," << y;
      }
    // ... and the dog is one frame of the art, at the margin inside the window.
    bool matched = false;
    for (const Picture& f : frames) {
      if (f.width != smp.pet.w / s - 2 * kMargin || f.height != smp.pet.h / s - 2 * kMargin) continue;
      matched = std::all_of(dog.begin(), dog.end(), [&](std::pair<int, int> b) {
        const int fx = b.first - kMargin, fy = b.second - kMargin;
        return fx >= 0 && fy >= 0 && fx < f.width && fy < f.height && f.At(fx, fy) != kKey &&
               f.At(fx, fy) == BlockColour(smp, b);
      });
      if (matched) break;
    }
    if (!matched) {
      const std::string path = dir() + "/unmatched.png";
      smp.screen.Cropped(smp.pet.Grown(8)).SavePng(path);
      FAIL() << "the dog in the window at " << smp.pet << " is no frame of the art (" << path << ")";
    }
    checked++;
  }
  EXPECT_GE(checked, 12) << "the dog showed in too few pictures";
}

// A right click on a pixel of the drawn dog opens the dialog, placed and
// sized at the scale; a drag on the dog carries it.
TEST_P(PetAtAScale, ClicksAndDragsLandOnTheDrawnDog) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop());
  Pet* pet = Start();
  ASSERT_TRUE(pet);
  const int s = scale_;
  bool opened = false;
  for (int attempt = 0; attempt < 12 && !opened; attempt++) {  // a running dog may slip away
    const auto [x, y] = PointOnTheDog(Take(pet->window));
    Xdo({"mousemove", Str(x), Str(y), "click", "3"});
    opened = Eventually([&] { return pet->trace->Find("dialog") >= 0; }, 3000);
  }
  ASSERT_TRUE(opened) << "a right click on the dog opened no dialog";
  Window dialog = 0;
  ASSERT_TRUE(Eventually([&] { return (dialog = DialogWindow()) != 0; }, 3000));
  Rect d;
  ASSERT_TRUE(Eventually([&] {
    d = Geometry(dialog);
    return !d.Empty();
  }, 3000));
  EXPECT_EQ(d.w % s, 0) << d;
  EXPECT_EQ(d.h % s, 0) << d;
  // Centred on the program's screen, as far as it fits.
  const Rect program = {std::max(0, (kWidth / s - d.w / s) / 2), std::max(0, (kHeight / s - d.h / s) / 2),
                        d.w / s, d.h / s};
  EXPECT_EQ(d, ToRoot(program));
  const Rect keepPlaying = OnScreen(d, kContinueUnits);
  Xdo({"mousemove", Str(keepPlaying.x + keepPlaying.w / 2), Str(keepPlaying.y + keepPlaying.h / 2),
       "click", "1"});
  ASSERT_TRUE(Eventually([&] { return pet->trace->Find("endDialog") >= 0; }, 3000))
      << "the dialog's Keep playing button was not hit at " << keepPlaying;

  ASSERT_TRUE(Grab(*pet)) << "pressing on the pet never showed SHACK";
  const Rect before = Geometry(pet->window);
  EXPECT_TRUE(PullAndHang(*pet, 12));
  const Rect after = Geometry(pet->window);
  EXPECT_GE(std::abs(after.x - before.x), 100) << before << " to " << after;
  Xdo({"mouseup", "1"});
}

INSTANTIATE_TEST_SUITE_P(Scales, PetAtAScale, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
