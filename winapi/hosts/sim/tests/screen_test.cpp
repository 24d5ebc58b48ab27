// The simulated screen: SetWindowPos with SWP_NOCOPYBITS leaves the screen
// under the new rectangle as it was, uncovered areas repaint from what lies
// beneath (wallpaper, lower windows), reads include our windows, and the
// same holds at every depth.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "hosts/sim/sim.h"

namespace {

using Pixels = std::vector<uint8_t>;

int Bytes() { return sim::Host().BitsPerPixel() / 8; }

Pixels Read(int x, int y, int w, int h) {
  Pixels p(static_cast<size_t>(w) * h * Bytes());
  sim::Host().ReadScreen(x, y, w, h, p.data(), w * Bytes());
  return p;
}

// A picture of one repeated value, different from anything on the wallpaper
// at 16 bits and more (at 8 bits: palette index 3).
Pixels Solid(int w, int h, uint8_t v) {
  return Pixels(static_cast<size_t>(w) * h * Bytes(), v);
}

HWND MakeWindow() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Plain";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "Plain", "", WS_POPUP | WS_VISIBLE, 100, 100, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

const UINT kPlace = SWP_NOCOPYBITS | SWP_NOACTIVATE;

class Screen : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string scenario = R"({"width": 320, "height": 240, "bitsPerPixel": )" + std::to_string(GetParam()) +
                           R"(, "windows": [{"x": 200, "y": 50, "w": 60, "h": 60, "classWord": 1}]})";
    ASSERT_TRUE(sim::Reset(scenario));
    wallpaper_ = Read(0, 0, 320, 240);
  }
  Pixels WallpaperAt(int x, int y, int w, int h) {
    Pixels p;
    for (int row = 0; row < h; ++row)
      p.insert(p.end(), wallpaper_.begin() + ((y + row) * 320 + x) * Bytes(),
               wallpaper_.begin() + ((y + row) * 320 + x + w) * Bytes());
    return p;
  }
  Pixels wallpaper_;  // with the foreign window on it
};

TEST_P(Screen, NoCopyBitsLeavesTheScreenAndTheWindowShowsIt) {
  HWND w = MakeWindow();
  Pixels before = Read(10, 10, 40, 30);
  SetWindowPos(w, HWND_TOPMOST, 10, 10, 40, 30, kPlace);
  EXPECT_EQ(Read(10, 10, 40, 30), before) << "placing a window that never paints changes nothing";
  // Paint, move by a few pixels: the new rectangle keeps showing what the
  // screen showed there (old picture included), nothing is carried along.
  HDC unused = nullptr;
  (void)unused;
  Pixels solid = Solid(40, 30, 3);
  sim::Host().PaintWindow(sim::Host().WindowAt(15, 15), 0, 0, 40, 30, solid.data(), 40 * Bytes());
  EXPECT_EQ(Read(10, 10, 40, 30), solid) << "reads include our own window";
  Pixels whatShowed = Read(14, 12, 40, 30);
  SetWindowPos(w, HWND_TOPMOST, 14, 12, 40, 30, kPlace);
  EXPECT_EQ(Read(14, 12, 40, 30), whatShowed);
  // The strips that the move uncovered show the wallpaper again.
  EXPECT_EQ(Read(10, 10, 4, 30), WallpaperAt(10, 10, 4, 30));
  EXPECT_EQ(Read(10, 10, 40, 2), WallpaperAt(10, 10, 40, 2));
}

TEST_P(Screen, UncoveredAreasRepaintFromTheWindowsBeneath) {
  HWND w = MakeWindow();
  // Over the foreign window's corner, then away: its picture comes back.
  SetWindowPos(w, HWND_TOPMOST, 180, 30, 40, 40, kPlace);
  Pixels solid = Solid(40, 40, 3);
  sim::Host().PaintWindow(sim::Host().WindowAt(190, 40), 0, 0, 40, 40, solid.data(), 40 * Bytes());
  SetWindowPos(w, HWND_TOPMOST, 20, 150, 40, 40, kPlace);
  EXPECT_EQ(Read(180, 30, 80, 80), WallpaperAt(180, 30, 80, 80));
}

TEST_P(Screen, GoingToTheBottomShowsTheWindowsAboveAgain) {
  HWND w = MakeWindow();
  SetWindowPos(w, HWND_TOPMOST, 190, 40, 40, 40, kPlace);
  Pixels solid = Solid(40, 40, 3);
  sim::Host().PaintWindow(sim::Host().WindowAt(195, 45), 0, 0, 40, 40, solid.data(), 40 * Bytes());
  SetWindowPos(w, HWND_BOTTOM, 190, 40, 40, 40, kPlace);
  // Where the foreign window lies it shows again; elsewhere our picture stays.
  EXPECT_EQ(Read(200, 50, 30, 30), WallpaperAt(200, 50, 30, 30));
  EXPECT_EQ(Read(190, 40, 10, 40), Solid(10, 40, 3));
  EXPECT_NE(sim::Host().WindowAt(205, 55), sim::Host().WindowAt(192, 42));
}

TEST_P(Screen, ScreenWritesPaintOverEverythingAndReadsClipToZero) {
  HWND w = MakeWindow();
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 20, 20, kPlace);
  Pixels solid = Solid(10, 10, 5);
  sim::Host().WriteScreen(-5, -5, 10, 10, solid.data(), 10 * Bytes());
  EXPECT_EQ(Read(0, 0, 5, 5), Solid(5, 5, 5));
  Pixels edge = Read(315, 235, 10, 10);
  for (int row = 5; row < 10; ++row)
    for (int b = 0; b < 10 * Bytes(); ++b) ASSERT_EQ(edge[row * 10 * Bytes() + b], 0) << "below the screen";
}

TEST_P(Screen, HidingAndDestroyingUncoverToo) {
  HWND w = MakeWindow();
  SetWindowPos(w, HWND_TOPMOST, 40, 40, 30, 30, kPlace);
  Pixels solid = Solid(30, 30, 3);
  sim::Host().PaintWindow(sim::Host().WindowAt(45, 45), 0, 0, 30, 30, solid.data(), 30 * Bytes());
  ShowWindow(w, SW_HIDE);
  EXPECT_EQ(Read(40, 40, 30, 30), WallpaperAt(40, 40, 30, 30));
  ShowWindow(w, SW_SHOW);
  EXPECT_EQ(Read(40, 40, 30, 30), WallpaperAt(40, 40, 30, 30)) << "shown again, it shows what was there";
  sim::Host().PaintWindow(sim::Host().WindowAt(45, 45), 0, 0, 30, 30, solid.data(), 30 * Bytes());
  DestroyWindow(w);
  EXPECT_EQ(Read(40, 40, 30, 30), WallpaperAt(40, 40, 30, 30));
  EXPECT_EQ(sim::Host().WindowAt(45, 45), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, Screen, ::testing::Values(8, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bpp"; });

TEST(Wallpaper, NeighbouringPixelsDiffer) {
  // A pixel copied one place off must show: most horizontal neighbours differ.
  for (int depth : {16, 24, 32}) {
    ASSERT_TRUE(sim::Reset(R"({"width": 200, "height": 100, "bitsPerPixel": )" + std::to_string(depth) + "}"));
    Pixels all = Read(0, 0, 200, 100);
    int bytes = depth / 8, same = 0;
    for (int i = 0; i + 1 < 200 * 100; ++i)
      same += std::memcmp(&all[i * bytes], &all[(i + 1) * bytes], bytes) == 0;
    EXPECT_LT(same, 200 * 100 / 4) << depth;
  }
}

}  // namespace
