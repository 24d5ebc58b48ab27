// Screen reads and writes of the X11 host: round trips at the depths it draws
// (copied as they are, or converted through the visual's masks), with and
// without MIT-SHM, clipping at the screen's edges, and a display it does not draw.
#include <cstdlib>

#include "x11_fixture.h"

namespace winapi {
namespace {

struct ScreenCase {
  int depth;
  bool shm;
  int bitsPerPixel;
  bool fiveBitGreen = false;  // 5-5-5 keeps five of the layer's six green bits
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << "depth " << c.depth << (c.shm ? " with MIT-SHM" : " without MIT-SHM");
}

class X11ScreenTest : public X11Test, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void SetUp() override {
    if (GetParam().shm)
      unsetenv("KIBBO_X11_NOSHM");
    else
      setenv("KIBBO_X11_NOSHM", "1", 1);
    Start(GetParam().depth);
  }
  void TearDown() override {
    unsetenv("KIBBO_X11_NOSHM");
    X11Test::TearDown();
  }
  // Whether the screen shows the colour written.
  bool Shows(const Picture& got, int x, int y, uint32_t want) {
    const uint32_t have = got.At(x, y);
    if (!GetParam().fiveBitGreen) return have == want;
    auto green6 = [](uint32_t c) { return int((c >> 8 & 0xFF) * 63 + 127) / 255; };
    return (have & 0xFF00FF) == (want & 0xFF00FF) && std::abs(green6(have) - green6(want)) <= 1;
  }
};

TEST_P(X11ScreenTest, WritesReadBackAndClipAtTheEdges) {
  ASSERT_EQ(host().BitsPerPixel(), GetParam().bitsPerPixel);
  EXPECT_EQ(host().ScreenWidth(), 800);
  EXPECT_EQ(host().ScreenHeight(), 600);

  // Every 5-6-5 or B,G,R value is a colour the display shows (but for the
  // lowest green bit at 5-5-5), so nothing else is lost.
  Picture p = Pattern(40, 30, 1);
  Write(100, 50, p);
  Picture back = Read(100, 50, 40, 30);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++) ASSERT_TRUE(Shows(back, x, y, p.At(x, y))) << x << "," << y;

  // Rectangles over the top-left and bottom-right corners: the part on the
  // screen is written and read, the rest reads as 0.
  struct { int x, y; } corners[] = {{-5, -3}, {790, 595}};
  for (auto c : corners) {
    Picture q = Pattern(20, 10, c.x);
    Write(c.x, c.y, q);
    Picture r = Read(c.x, c.y, 20, 10);
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 20; x++) {
        bool on = c.x + x >= 0 && c.y + y >= 0 && c.x + x < 800 && c.y + y < 600;
        if (on) {
          ASSERT_TRUE(Shows(r, x, y, q.At(x, y))) << c.x << ": " << x << "," << y;
        } else {
          ASSERT_EQ(r.At(x, y), 0u) << x << "," << y;
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, X11ScreenTest,
                         ::testing::Values(ScreenCase{24, true, 32}, ScreenCase{24, false, 32},
                                           ScreenCase{16, true, 16}, ScreenCase{16, false, 16},
                                           ScreenCase{15, true, 16, true},
                                           ScreenCase{30, true, 32}),
                         [](const auto& info) {
                           return "depth" + std::to_string(info.param.depth) +
                                  (info.param.shm ? "_shm" : "_plain");
                         });

// A palette display is not drawn: the program is told 4 bits (and shows its
// own message), and every drawing call is harmless.
TEST_F(X11Test, PaletteDisplayReportsFourBitsAndDrawsNothing) {
  Start(8);
  EXPECT_EQ(host().BitsPerPixel(), 4);
  std::vector<uint8_t> buf(10 * 8, 0xAA);  // 10 pixels of 4 bits: 5 bytes a row
  host().ReadScreen(0, 0, 10, 10 - 2, buf.data(), 10);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 10; x++) EXPECT_EQ(buf[y * 10 + x], x < 5 ? 0 : 0xAA);
  host().WriteScreen(0, 0, 10, 8, buf.data(), 10);
  HostWindowId id = host().CreateWindow(WindowRole::Popup, 10, 10, 10, 8);
  ASSERT_NE(id, 0u);
  host().ShowWindow(id, true);
  host().PaintWindow(id, 0, 0, 10, 8, buf.data(), 10);
  host().PlaceWindow(id, 20, 20, 10, 8, Stacking::Topmost);
  EXPECT_EQ(host().WindowAt(25, 25), id);
}

}  // namespace
}  // namespace winapi
