// BitBlt with SRCCOPY: clipping against both surfaces (memory bitmaps, the
// screen, windows), copies within one bitmap, and no allocation per call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host.h"
#include "support.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

using gditest::UseDisplay;

// A memory DC with its own bitmap, restored and freed on destruction.
struct Surface {
  // Memory DC made compatible with the screen DC passed in; it owns the bitmap selected into it
  // for the Surface's whole life.
  HDC dc;
  HBITMAP bitmap;
  // The bitmap the fresh DC held before; the destructor selects it back so that DeleteObject is
  // not given a bitmap still selected.
  HGDIOBJ old;
  int width, height, bpp, stride;
  Surface(HDC screen, int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(dc, bitmap);
    BITMAP info;
    GetObjectA(bitmap, sizeof info, &info);
    // Bytes per pixel, so 8, 24 and 32-bit displays give 1, 3 and 4; stride is the row length
    // GetObjectA reports, which can exceed width times bpp.
    bpp = info.bmBitsPixel / 8;
    stride = info.bmWidthBytes;
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Reads the whole bitmap as stride-byte rows, the layout Expected indexes with Y * stride + X *
  // bpp.
  std::vector<uint8_t> Bits() const {
    std::vector<uint8_t> bits(size_t(stride) * height);
    GetBitmapBits(bitmap, LONG(bits.size()), bits.data());
    return bits;
  }
  void Set(const std::vector<uint8_t>& bits) { SetBitmapBits(bitmap, DWORD(bits.size()), bits.data()); }
  void Fill(uint8_t value) { Set(std::vector<uint8_t>(size_t(stride) * height, value)); }
  void Pattern() {
    std::vector<uint8_t> bits(size_t(stride) * height);
    // Byte i gets (i * 13 + 5) mod 256, so bytes 0, 1, 2 hold 5, 18, 31; 13 is odd, so any 256
    // bytes in a row all differ and a misplaced pixel shows.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 13 + 5);
    Set(bits);
  }
};

// What the destination should hold after a copy of (w x h) from (sx, sy) to
// (x, y), pixel by pixel: source pixels that exist land where they belong,
// everything else stays.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& before, const Surface& dst,
                              const std::vector<uint8_t>& src, const Surface& s, int x, int y,
                              int w, int h, int sx, int sy) {
  // Starts from the destination's old bytes, so every pixel the loop skips is expected to stay
  // unchanged.
  std::vector<uint8_t> out = before;
  for (int Y = 0; Y < dst.height; ++Y)
    for (int X = 0; X < dst.width; ++X) {
      // (i, j) is the pixel's offset inside the blit rectangle. A zero or negative w or h fails
      // this test for every pixel, so nothing is expected to change.
      int i = X - x, j = Y - y;
      if (i < 0 || j < 0 || i >= w || j >= h) continue;
      int SX = sx + i, SY = sy + j;
      // Worked case "negative source": destination (0, 0) maps to source (-1, -2), which does not
      // exist, so that pixel keeps 0xEE.
      if (SX < 0 || SY < 0 || SX >= s.width || SY >= s.height) continue;
      // Copies one whole pixel of dst.bpp bytes; both surfaces come from the same screen, so their
      // bpp values match.
      std::memcpy(&out[size_t(Y * dst.stride + X * dst.bpp)], &src[size_t(SY * s.stride + SX * s.bpp)],
                  size_t(dst.bpp));
    }
  return out;
}

struct Blit {
  const char* what;
  int x, y, w, h, sx, sy;
};
// Each case is (x, y, w, h, sx, sy) against a 4x3 source and a 5x4 destination. In "far away", i
// is at least 100000 for every destination pixel, so it fails i >= w and sx + i is never computed.
const Blit kBlits[] = {
    {"inside", 1, 1, 3, 2, 0, 0},
    {"negative destination", -2, -1, 4, 3, 0, 0},
    {"negative source", 0, 0, 4, 3, -1, -2},
    {"both negative", -1, 2, 4, 3, -2, -1},
    {"partly outside right and bottom", 3, 2, 4, 3, 1, 1},
    {"larger than both", -1, -1, 10, 10, -1, -1},
    {"wholly outside the destination", 6, 0, 2, 2, 0, 0},
    {"wholly outside the source", 0, 0, 2, 2, 4, 0},
    {"far away", -100000, 5, 3, 3, 2147483000, 0},
    {"empty", 0, 0, 0, 2, 0, 0},
    {"negative size", 0, 0, -2, 2, 0, 0},
};

TEST(gdiBitBlt, ClipsToSourceAndDestination) {
  // UseDisplay runs before CreateDCA so that the screen DC, and every bitmap made compatible with
  // it, take this depth.
  for (int depth : {8, 24, 32}) {
    UseDisplay(64, 48, depth);
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    Surface src(screen, 4, 3), dst(screen, 5, 4);
    src.Pattern();
    // Taken once per depth: the blits only read src, so its bytes stay the same for all cases.
    const std::vector<uint8_t> source = src.Bits();
    for (const Blit& b : kBlits) {
      SCOPED_TRACE(testing::Message() << depth << " bits: " << b.what);
      // Refilled before each case so that what one case writes cannot make the next one pass.
      dst.Fill(0xEE);
      const std::vector<uint8_t> before = dst.Bits();
      // TRUE is expected even for the empty, negative-size and wholly outside cases, where nothing
      // is copied.
      EXPECT_TRUE(BitBlt(dst.dc, b.x, b.y, b.w, b.h, src.dc, b.sx, b.sy, SRCCOPY));
      EXPECT_EQ(dst.Bits(), Expected(before, dst, source, src, b.x, b.y, b.w, b.h, b.sx, b.sy));
    }
    DeleteDC(screen);
  }
}

// Source and destination are one DC with overlapping rectangles. Expected reads every source pixel
// from the bytes before the copy, so a copy that overwrites source rows before reading them fails,
// for example "down and right" copying top to bottom.
TEST(gdiBitBlt, CopiesWithinOneBitmap) {
  UseDisplay(64, 48, 24);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Surface s(screen, 6, 5);
  const Blit moves[] = {{"down and right", 1, 1, 5, 4, 0, 0}, {"up and left", 0, 0, 5, 4, 1, 1},
                        {"down only", 0, 2, 6, 3, 0, 0}};
  for (const Blit& m : moves) {
    SCOPED_TRACE(m.what);
    s.Pattern();
    const std::vector<uint8_t> before = s.Bits();
    EXPECT_TRUE(BitBlt(s.dc, m.x, m.y, m.w, m.h, s.dc, m.sx, m.sy, SRCCOPY));
    EXPECT_EQ(s.Bits(), Expected(before, s, before, s, m.x, m.y, m.w, m.h, m.sx, m.sy));
  }
  DeleteDC(screen);
}

// Any raster operation other than SRCCOPY is refused, and so is a null source DC.
TEST(gdiBitBlt, OnlySourceCopyIsOffered) {
  UseDisplay(64, 48, 32);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Surface a(screen, 2, 2), b(screen, 2, 2);
  EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, SRCINVERT));
  EXPECT_FALSE(BitBlt(a.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  DeleteDC(screen);
}

// The screen as the host shows it, as bytes of `bpp` per pixel.
std::vector<uint8_t> ReadHostScreen(int x, int y, int w, int h, int bpp) {
  // Rows are packed at w * bpp bytes with no padding, unlike a bitmap's stride.
  std::vector<uint8_t> out(size_t(w * h * bpp));
  winapi::TheHost().ReadScreen(x, y, w, h, out.data(), w * bpp);
  return out;
}

TEST(gdiScreen, DisplayDcReadsAndPaintsTheScreenClipped) {
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    const int W = 64, H = 48, bpp = depth / 8;
    UseDisplay(W, H, depth);
    std::vector<uint8_t> pattern(size_t(W * H * bpp));
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 29 + i / 7);
    winapi::TheHost().WriteScreen(0, 0, W, H, pattern.data(), W * bpp);
    // ASSERT ends this test if the host does not give back what was written, since every later
    // check depends on that.
    ASSERT_EQ(ReadHostScreen(0, 0, W, H, bpp), pattern) << "the host keeps what it is given";

    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), depth);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    Surface mem(screen, 8, 6);

    // Reading across the bottom-left corner: only on-screen pixels arrive.
    mem.Fill(0xEE);
    const std::vector<uint8_t> before = mem.Bits();
    // The source rectangle spans x -3..4 and y H-4..H+1. Only screen columns 0..4 and rows 44..47
    // exist, so mem columns 0..2 and rows 4..5 keep 0xEE.
    EXPECT_TRUE(BitBlt(mem.dc, 0, 0, 8, 6, screen, -3, H - 4, SRCCOPY));
    std::vector<uint8_t> want = before;
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 8; ++i) {
        int X = i - 3, Y = H - 4 + j;
        if (X < 0 || Y >= H) continue;
        // The host screen rows are W * bpp bytes, so the pattern is indexed by (Y * W + X) * bpp.
        std::memcpy(&want[size_t(j * mem.stride + i * bpp)], &pattern[size_t((Y * W + X) * bpp)], size_t(bpp));
      }
    EXPECT_EQ(mem.Bits(), want);

    // Painting across the top-right corner: the rest of the screen stays.
    mem.Pattern();
    const std::vector<uint8_t> bits = mem.Bits();
    // The destination spans x 60..67 and y -2..3. Only mem columns 0..3 and rows 2..5 land, and
    // they land on screen rows 0..3.
    EXPECT_TRUE(BitBlt(screen, W - 4, -2, 8, 6, mem.dc, 0, 0, SRCCOPY));
    std::vector<uint8_t> screenWant = pattern;
    for (int j = 2; j < 6; ++j)
      for (int i = 0; i < 4; ++i)
        std::memcpy(&screenWant[size_t(((j - 2) * W + W - 4 + i) * bpp)], &bits[size_t(j * mem.stride + i * bpp)],
                    size_t(bpp));
    EXPECT_EQ(ReadHostScreen(0, 0, W, H, bpp), screenWant);

    // Screen to screen goes through the layer's own staging rows.
    EXPECT_TRUE(BitBlt(screen, 0, 0, 4, 4, screen, W - 4, 0, SRCCOPY));
    EXPECT_EQ(ReadHostScreen(0, 0, 4, 4, bpp), ReadHostScreen(W - 4, 0, 4, 4, bpp));
    DeleteDC(screen);
  }
}

TEST(gdiScreen, WindowDcPaintsTheWindowInClientCoordinates) {
  UseDisplay(64, 48, 32);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Surface mem(screen, 6, 4);
  mem.Pattern();
  // The window's client area is placed at (10, 12) with size 20x16; blits through its DC use
  // client coordinates.
  HWND window = gditest::MakeWindow(10, 12, 20, 16);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  // Destination x is -2, so mem columns 2..5 land at client x 0..3, on client rows 3..6.
  EXPECT_TRUE(BitBlt(dc, -2, 3, 6, 4, mem.dc, 0, 0, SRCCOPY));
  // Reading from a window DC is refused.
  EXPECT_FALSE(BitBlt(mem.dc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY)) << "windows are not read back";
  EXPECT_EQ(ReleaseDC(window, dc), 1);

  const std::vector<uint8_t> bits = mem.Bits();
  std::vector<uint8_t> shown(4 * 4 * 4);
  gditest::ReadWindow(window, 0, 3, 4, 4, shown.data(), 4);
  // Each row of shown is 16 bytes, which is four 32-bit pixels. It is compared with mem starting
  // at column 2, the first column that lands on client x 0.
  for (int j = 0; j < 4; ++j)
    EXPECT_EQ(0, std::memcmp(&shown[size_t(j * 16)], &bits[size_t(j * mem.stride + 2 * 4)], 16)) << "row " << j;
  DeleteDC(screen);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's hooks cannot be removed again: install them once and count
// only while asked.
bool counting = false;
// Counts only while counting is true; frees are ignored, so only new allocations count.
int allocations = 0;
void CountAllocation(const volatile void*, size_t) {
  if (counting) ++allocations;
}
void IgnoreFree(const volatile void*) {}

TEST(gdiBitBlt, ATickAllocatesNothing) {
  UseDisplay(320, 240, 32);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Surface capture(screen, 56, 40), sprite(screen, 48, 32);
  HWND window = gditest::MakeWindow(100, 100, 56, 40);
  std::vector<uint8_t> buffer(size_t(sprite.stride) * sprite.height);
  // One tick covers a screen read, bitmap-to-bitmap blits both ways, a Get/SetBitmapBits round
  // trip, and a paint through a fresh window DC. Offsets vary with i so that different clipping
  // paths run.
  auto tick = [&](int i) {
    BitBlt(capture.dc, 0, 0, 56, 40, screen, 100 + i % 7, 100, SRCCOPY);
    BitBlt(capture.dc, 4 - i % 3, 4, 48, 32, sprite.dc, 0, 0, SRCCOPY);
    BitBlt(sprite.dc, 0, 0, 48, 32, capture.dc, 4, 4, SRCCOPY);
    GetBitmapBits(sprite.bitmap, LONG(buffer.size()), buffer.data());
    SetBitmapBits(sprite.bitmap, DWORD(buffer.size()), buffer.data());
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, 56, 40, capture.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
  };
  // Runs before the hooks go in, so one-time setup on first use is not counted.
  tick(0);  // first use may set things up
  // A static local is set up once per process, so under repeated test runs the hooks are installed
  // only once.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
  ASSERT_TRUE(installed);
  allocations = 0;
  counting = true;
  for (int i = 1; i <= 1000; ++i) tick(i);
  counting = false;
  // Any allocation during the 1000 ticks fails this check.
  EXPECT_EQ(allocations, 0);
  DeleteDC(screen);
}
#endif

}  // namespace
