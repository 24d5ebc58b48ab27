// The X11 host at a scale: how the scale is chosen (asked, the desktop's
// Xft.dpi, bounded by the screen), nearest-neighbour enlarging and reducing,
// and on a real server at scales 1, 2 and 3 in both presentations: windows
// placed and sized, paints drawn as blocks, screen reads and writes, and the
// pointer, buttons and WindowAt in the program's coordinates.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "x11_fixture.h"

namespace winapi {
namespace {

TEST(X11ScaleChoice, AskedThenTheDesktopsDpiThenOneAndNeverTooBig) {
  struct Case {
    const char* asked;
    const char* resources;
    int width, height;
    int scale;
    const char* message;  // "" for none, else a part of it
  } cases[] = {
      {nullptr, nullptr, 3840, 2160, 1, ""},
      {"", "", 3840, 2160, 1, ""},
      {"2", nullptr, 3840, 2160, 2, ""},
      {"16", nullptr, 3840, 2160, 16, ""},
      {nullptr, "Xft.dpi:\t192\n", 3840, 2160, 2, ""},
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t144\nXcursor.size:\t48\n", 3840, 2160, 2, ""},
      {nullptr, "Xft.dpi: 120\n", 3840, 2160, 1, ""},
      {nullptr, "Xft.dpi:\t288\n", 3840, 2160, 3, ""},
      {nullptr, "Xft.dpi:\t96.5\n", 3840, 2160, 1, ""},
      {nullptr, "*dpi:\t192\n", 3840, 2160, 2, ""},  // a wildcard names it too
      {nullptr, "Xft.dpi:\tlots\n", 3840, 2160, 1, ""},
      {nullptr, "Xft.dpi:\t-192\n", 3840, 2160, 1, ""},
      {nullptr, "Xft.dpi:\t1e400\n", 3840, 2160, 1, ""},
      {nullptr, "Xft.dpi\n:::\n", 3840, 2160, 1, ""},
      {"1", "Xft.dpi:\t192\n", 3840, 2160, 1, ""},  // asked wins
      {"3", "Xft.dpi:\t192\n", 3840, 2160, 3, ""},
      {"0", nullptr, 3840, 2160, 1, "KIBBO_SCALE=0 is not a scale (a whole number from 1 to 16); using scale 1"},
      {"-2", "Xft.dpi:\t192\n", 3840, 2160, 2, "KIBBO_SCALE=-2 is not a scale"},
      {"two", nullptr, 3840, 2160, 1, "KIBBO_SCALE=two is not a scale"},
      {"2x", nullptr, 3840, 2160, 1, "KIBBO_SCALE=2x is not a scale"},
      {" 2", nullptr, 3840, 2160, 1, "is not a scale"},
      {"17", nullptr, 3840, 2160, 1, "KIBBO_SCALE=17 is not a scale"},
      {"99999999999999999999", nullptr, 3840, 2160, 1, "is not a scale"},
      // Too big for the monitor: the largest that leaves the dog's window room.
      {"16", nullptr, 800, 600, 11, "scale 16 would leave a screen of 50x37 on this 800x600 monitor, too small for the dog; using scale 11"},
      {"3", nullptr, 200, 100, 2, "using scale 2"},
      {nullptr, "Xft.dpi:\t1536\n", 640, 480, 8, "scale 16 (from Xft.dpi 1536) would leave"},
      {"2", nullptr, 50, 30, 1, "using scale 1"},  // a monitor smaller than the dog: 1
      {nullptr, nullptr, 1, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asked ? c.asked : "(unset)") + " / " +
                 (c.resources ? c.resources : "(none)") + " / " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    std::string message;
    EXPECT_EQ(x11ChooseScale(c.asked, c.resources, c.width, c.height, message), c.scale);
    if (!*c.message)
      EXPECT_EQ(message, "");
    else
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

// Every pixel becomes a block of its own value, and reducing the enlarged
// picture gives the picture back, at every depth and with padded rows.
TEST(X11ScalePixels, EnlargedPixelsAreBlocksAndReduceBack) {
  std::mt19937 random(11);
  for (int bytes : {2, 3, 4})
    for (int s : {1, 2, 3, 5}) {
      SCOPED_TRACE("bytes " + std::to_string(bytes) + ", scale " + std::to_string(s));
      const int w = 7, h = 5, stride = w * bytes + 3, bigStride = w * s * bytes + 5;
      std::vector<uint8_t> src(size_t(stride) * h);
      for (auto& b : src) b = uint8_t(random());
      std::vector<uint8_t> big(size_t(bigStride) * h * s, 0xEE);
      x11Enlarge(src.data(), stride, w, h, bytes, s, big.data(), bigStride);
      for (int y = 0; y < h * s; y++)
        for (int x = 0; x < w * s; x++)
          for (int b = 0; b < bytes; b++)
            ASSERT_EQ(big[size_t(y) * bigStride + size_t(x) * bytes + b],
                      src[size_t(y / s) * stride + size_t(x / s) * bytes + b])
                << x << "," << y;
      for (int y = 0; y < h * s; y++)  // nothing written past a row's pixels
        for (int x = w * s * bytes; x < bigStride; x++) ASSERT_EQ(big[size_t(y) * bigStride + x], 0xEE);
      std::vector<uint8_t> back(src.size(), 0);
      x11Reduce(big.data(), bigStride, w, h, bytes, s, back.data(), stride);
      for (int y = 0; y < h; y++)
        ASSERT_TRUE(std::equal(back.begin() + y * stride, back.begin() + y * stride + w * bytes,
                               src.begin() + y * stride));
    }
}

// --- On a real server ------------------------------------------------------------------

struct ScaleCase {
  int scale;
  const char* presentation;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "scale " << c.scale << " " << c.presentation; }

class X11ScaleTest : public X11Test, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  void SetUp() override {
    setenv("KIBBO_SCALE", std::to_string(GetParam().scale).c_str(), 1);
    Start(24, GetParam().presentation);
    s_ = GetParam().scale;
  }
  void TearDown() override {
    unsetenv("KIBBO_SCALE");
    X11Test::TearDown();
  }
  bool Copying() const { return std::string(GetParam().presentation) == "copy"; }
  std::optional<testkit::Rect> Geometry(HostWindowId id) {
    return server_->client().Geometry(Window(id));
  }
  // Whether the root shows `p` at (x, y) of the program, every pixel an s x s block.
  ::testing::AssertionResult ShowsBlocks(const Picture& root, int x, int y, const Picture& p) {
    for (int py = 0; py < p.height * s_; py++)
      for (int px = 0; px < p.width * s_; px++) {
        const uint32_t want = p.At(px / s_, py / s_), got = root.At(x * s_ + px, y * s_ + py);
        if (got != want)
          return ::testing::AssertionFailure()
                 << "root pixel " << x * s_ + px << "," << y * s_ + py << " is " << std::hex << got
                 << ", the program's " << std::dec << px / s_ << "," << py / s_ << " is "
                 << std::hex << want;
      }
    return ::testing::AssertionSuccess();
  }
  int s_ = 1;
};

TEST_P(X11ScaleTest, WindowsArePlacedSizedAndPaintedInBlocks) {
  EXPECT_EQ(host().ScreenWidth(), 800 / s_);
  EXPECT_EQ(host().ScreenHeight(), 600 / s_);
  PaintRootBackground();

  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 30, 20, 56, 40);
  host().ShowWindow(pet, true);
  host().PlaceWindow(pet, 40, 25, 72, 48, Stacking::Topmost);
  Pump();
  EXPECT_EQ(Geometry(pet), (testkit::Rect{40 * s_, 25 * s_, 72 * s_, 48 * s_}));
  const Picture frame = Pattern(72, 48, 3);
  Paint(pet, frame);
  Pump();
  EXPECT_TRUE(ShowsBlocks(server_->client().ReadRoot(), 40, 25, frame));

  // A paint of a part, and one that reaches past the window, are clipped to it.
  const Picture part = Pattern(20, 30, 4);
  std::vector<uint8_t> b = LayerBytes(part, Bpp());
  host().PaintWindow(pet, 60, 30, 20, 30, b.data(), 20 * Bpp());
  Pump();
  Picture expected = frame;
  for (int y = 30; y < 48; y++)
    for (int x = 60; x < 72; x++) expected.Set(x, y, part.At(x - 60, y - 30));
  EXPECT_TRUE(ShowsBlocks(server_->client().ReadRoot(), 40, 25, expected));

  // A dialog is sized and painted the same way.
  HostWindowId dialog = host().CreateWindow(WindowRole::Dialog, 150, 60, 90, 70);
  host().ShowWindow(dialog, true);
  const Picture face = Pattern(90, 70, 5);
  Paint(dialog, face);
  Pump();
  EXPECT_EQ(Geometry(dialog), (testkit::Rect{150 * s_, 60 * s_, 90 * s_, 70 * s_}));
  EXPECT_TRUE(ShowsBlocks(server_->client().ReadRoot(), 150, 60, face));
}

TEST_P(X11ScaleTest, ScreenReadsTakeOnePixelOfEachBlockAndWritesEnlarge) {
  PaintRootBackground();
  const Picture root = server_->client().ReadRoot();
  const Picture read = Read(5, 7, 30, 20);
  const Picture backdrop = Read(0, 0, 1, 1);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 30; x++)
      ASSERT_EQ(read.At(x, y), Copying() ? root.At((5 + x) * s_, (7 + y) * s_) : backdrop.At(0, 0))
          << x << "," << y;
  // Past the right and bottom edges the program reads 0.
  const Picture edge = Read(800 / s_ - 2, 600 / s_ - 1, 4, 3);
  if (Copying()) {
    EXPECT_EQ(edge.At(1, 0), root.At((800 / s_ - 1) * s_, (600 / s_ - 1) * s_));
    EXPECT_EQ(edge.At(3, 0), 0u);
    EXPECT_EQ(edge.At(0, 2), 0u);
  }

  const Picture p = Pattern(12, 9, 6);
  Write(100, 90, p);
  Write(-3, -2, p);  // partly off the screen
  const Picture after = server_->client().ReadRoot();
  if (Copying()) {
    EXPECT_TRUE(ShowsBlocks(after, 100, 90, p));
    EXPECT_EQ(after.At(0, 0), p.At(3, 2));
    EXPECT_EQ(Read(100, 90, 12, 9), p);
  } else {
    EXPECT_EQ(after, root) << "see-through never writes the screen";
  }
}

TEST_P(X11ScaleTest, PointerButtonsAndWindowAtAreInTheProgramsPixels) {
  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 50, 40, 60, 40);
  host().ShowWindow(pet, true);
  Paint(pet, Pattern(60, 40, 7));
  Pump();
  // The last root pixel of the program's pixel (70, 55), and the first of (71, 56).
  const int rx = 70 * s_ + s_ - 1, ry = 55 * s_ + s_ - 1;
  Xdo({"mousemove", std::to_string(rx), std::to_string(ry)});
  int x = -1, y = -1;
  host().CursorPos(x, y);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 55);
  Xdo({"mousemove", std::to_string(rx + 1), std::to_string(ry + 1), "click", "3"});
  InputEvent e;
  bool down = false;
  const uint32_t deadline = host().TickCount() + 3000;
  while (!down && host().WaitEvent(true, deadline, e)) down = e.type == InputEvent::ButtonDown;
  ASSERT_TRUE(down);
  EXPECT_EQ(e.button, 1);
  EXPECT_EQ(e.x, 71);
  EXPECT_EQ(e.y, 56);
  host().MessageCursorPos(x, y);
  EXPECT_EQ(x, 71);
  EXPECT_EQ(y, 56);

  EXPECT_EQ(host().WindowAt(50, 40), pet);
  EXPECT_EQ(host().WindowAt(109, 79), pet);
  EXPECT_EQ(host().WindowAt(110, 60), 0u);
  EXPECT_EQ(host().WindowAt(80, 80), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scales, X11ScaleTest,
                         ::testing::Values(ScaleCase{1, "copy"}, ScaleCase{2, "copy"},
                                           ScaleCase{3, "copy"}, ScaleCase{1, "see-through"},
                                           ScaleCase{2, "see-through"}, ScaleCase{3, "see-through"}),
                         [](const auto& info) {
                           return "scale" + std::to_string(info.param.scale) +
                                  (std::string(info.param.presentation) == "copy" ? "Copy" : "SeeThrough");
                         });

// The desktop's Xft.dpi, read from the root's RESOURCE_MANAGER when the host
// opens, sets the scale; KIBBO_SCALE wins over it; a bad value is told.
TEST_F(X11Test, TheDesktopsDpiSetsTheScaleUnlessAsked) {
  Start();
  host_.reset();
  const char* resources = "Xft.antialias:\t1\nXft.dpi:\t192\n";
  XChangeProperty(other_, DefaultRootWindow(other_), XInternAtom(other_, "RESOURCE_MANAGER", False),
                  XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
  XSync(other_, False);
  struct Case {
    const char* asked;
    int width;
    const char* message;
  } cases[] = {{nullptr, 400, ""}, {"1", 800, ""}, {"3", 266, ""},
               {"zero", 400, "kibbo: KIBBO_SCALE=zero is not a scale (a whole number from 1 to 16); using scale 2\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked ? c.asked : "(unset)");
    if (c.asked)
      setenv("KIBBO_SCALE", c.asked, 1);
    else
      unsetenv("KIBBO_SCALE");
    ::testing::internal::CaptureStderr();
    host_ = x11OpenHost(server_->display().c_str());
    const std::string told = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(host_);
    EXPECT_EQ(host().ScreenWidth(), c.width);
    EXPECT_EQ(told, c.message);
    host_.reset();
  }
  unsetenv("KIBBO_SCALE");
}

}  // namespace
}  // namespace winapi
