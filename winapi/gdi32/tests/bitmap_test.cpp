// Device-dependent bitmaps and GDI objects: row padding of Get/SetBitmapBits,
// GetObjectA, the one-DC selection rule, deletion order and object counting.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support.h"

namespace {

using gditest::UseDisplay;

// The process's count of live GDI objects, used to check that creations and deletions balance.
DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// Uses EXPECT rather than ASSERT, so a short GetObjectA return is reported but the test goes on
// with the zeroed BITMAP.
BITMAP InfoOf(HGDIOBJ bitmap) {
  BITMAP info = {};
  EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), int(sizeof info));
  return info;
}

TEST(gdiBitmaps, RowsArePaddedToTwoBytesAndKeepTheirLayout) {
  struct Case {
    int bitsPixel, width, widthBytes;
  };
  // widthBytes is width times bytes per pixel rounded up to even: 8 bits at width 3 gives 3,
  // rounded to 4; 24 bits at width 5 gives 15, rounded to 16; 32 bits at width 3 gives 12, already
  // even.
  const Case cases[] = {{8, 3, 4},  {8, 4, 4},   {16, 3, 6},  {24, 1, 4},
                        {24, 3, 10}, {24, 5, 16}, {32, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitsPixel << " bits, width " << c.width);
    UseDisplay(64, 48, c.bitsPixel);
    const int bpp = c.bitsPixel / 8, height = 3;
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.width, height);
    ASSERT_NE(bitmap, nullptr);
    const BITMAP info = InfoOf(bitmap);
    EXPECT_EQ(info.bmType, 0);
    EXPECT_EQ(info.bmWidth, c.width);
    EXPECT_EQ(info.bmHeight, height);
    EXPECT_EQ(info.bmWidthBytes, c.widthBytes);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, c.bitsPixel);

    const size_t size = size_t(c.widthBytes) * height;
    // The buffer is 8 bytes longer than the bitmap; SetBitmapBits is expected to take only the
    // bitmap's size and to return that size.
    std::vector<uint8_t> bits(size + 8, 0);
    for (size_t i = 0; i < size; ++i) bits[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(SetBitmapBits(bitmap, DWORD(bits.size()), bits.data()), LONG(size));
    // Prefilled with 0xCD, so a write past the bitmap's size shows up at back[size].
    std::vector<uint8_t> back(size + 8, 0xCD);
    EXPECT_EQ(GetBitmapBits(bitmap, LONG(back.size()), back.data()), LONG(size));
    EXPECT_TRUE(std::equal(bits.begin(), bits.begin() + long(size), back.begin()));
    EXPECT_EQ(back[size], 0xCD) << "wrote past the bitmap's size";

    // A short read copies only what was asked for.
    std::vector<uint8_t> part(size, 0xCD);
    EXPECT_EQ(GetBitmapBits(bitmap, 3, part.data()), 3);
    EXPECT_EQ(part[3], 0xCD);

    // BitBlt sees pixel (x, y) at y * widthBytes + x * bytes per pixel.
    HDC source = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
    HBITMAP one = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, one);
    // Probes are the last column of the bottom row, the first column of row 1, and the middle
    // column of row 0. For 24 bits at width 5, probe (4, 2) is expected at byte 2 * 16 + 4 * 3 =
    // 44.
    const int probes[][2] = {{c.width - 1, 2}, {0, 1}, {c.width / 2, 0}};
    for (const auto& p : probes) {
      ASSERT_TRUE(BitBlt(target, 0, 0, 1, 1, source, p[0], p[1], SRCCOPY));
      uint8_t pixel[4] = {};
      GetBitmapBits(one, bpp, pixel);
      EXPECT_EQ(0, std::memcmp(pixel, &bits[size_t(p[1] * c.widthBytes + p[0] * bpp)], size_t(bpp)))
          << "pixel " << p[0] << "," << p[1];
    }
    // Deselects before the deletions, since a bitmap still selected into a DC cannot be deleted.
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    DeleteDC(source);
    DeleteDC(target);
    DeleteObject(bitmap);
    DeleteObject(one);
    DeleteDC(screen);
  }
}

TEST(gdiBitmaps, GetObjectCopiesAtMostTheSizeAsked) {
  UseDisplay(64, 48, 32);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 2);
  uint8_t buffer[64];
  std::memset(buffer, 0xCD, sizeof buffer);
  // The program asks for 24 bytes: the fields up to bmBitsPixel.
  EXPECT_EQ(GetObjectA(bitmap, 24, buffer), 24);
  EXPECT_EQ(buffer[24], 0xCD);
  BITMAP info;
  std::memcpy(&info, buffer, 24);
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // A null buffer returns the full size a BITMAP needs.
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), int(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectA(nullptr, sizeof info, &info), 0);
  DeleteObject(bitmap);
  DeleteDC(screen);
}

TEST(gdiBitmaps, SelectionAndDeletionRules) {
  UseDisplay(64, 48, 16);
  const DWORD base = GdiObjects();
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ASSERT_TRUE(screen && a && b && bitmap);
  // Four new objects: the screen DC, the two memory DCs and the bitmap.
  EXPECT_EQ(GdiObjects(), base + 4);

  // A new memory DC holds a 1x1 monochrome bitmap; the first selection returns it.
  HGDIOBJ stockBitmap = SelectObject(a, bitmap);
  ASSERT_NE(stockBitmap, nullptr);
  const BITMAP stock = InfoOf(stockBitmap);
  EXPECT_EQ(stock.bmWidth, 1);
  EXPECT_EQ(stock.bmHeight, 1);
  EXPECT_EQ(stock.bmBitsPixel, 1);

  EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "a bitmap lives in one DC at a time";
  EXPECT_EQ(SelectObject(screen, bitmap), nullptr) << "only memory DCs take bitmaps";
  EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";
  // The refused selections and the refused deletion leave the count unchanged.
  EXPECT_EQ(GdiObjects(), base + 4);

  EXPECT_EQ(SelectObject(a, stockBitmap), bitmap);
  EXPECT_EQ(SelectObject(b, bitmap), stockBitmap) << "free again once deselected";
  // Deleting b while it still holds bitmap frees the bitmap from selection, so the next
  // DeleteObject succeeds.
  EXPECT_TRUE(DeleteDC(b)) << "deleting the DC releases its bitmap";
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap)) << "already gone";
  // Deleting the stock bitmap returns TRUE but leaves it valid, as the next line reads it.
  EXPECT_TRUE(DeleteObject(stockBitmap)) << "stock objects: harmless, nothing freed";
  EXPECT_EQ(InfoOf(stockBitmap).bmWidth, 1);

  EXPECT_TRUE(DeleteDC(a));
  EXPECT_FALSE(DeleteDC(a));
  EXPECT_TRUE(DeleteDC(screen));
  EXPECT_EQ(GdiObjects(), base);
}

TEST(gdiBitmaps, CompatibleBitmapFollowsTheDc) {
  UseDisplay(64, 48, 24);
  HDC screen = CreateDCA("display", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr) << "the driver name is not case-sensitive";
  // Any driver name other than the display's is refused.
  EXPECT_EQ(CreateDCA("PRINTER", nullptr, nullptr, nullptr), nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // As on Windows: a fresh memory DC holds a monochrome bitmap and makes
  // monochrome bitmaps; one holding a display bitmap makes display bitmaps.
  HBITMAP mono = CreateCompatibleBitmap(memory, 4, 4);
  EXPECT_EQ(InfoOf(mono).bmBitsPixel, 1);
  HBITMAP display = CreateCompatibleBitmap(screen, 4, 4);
  EXPECT_EQ(InfoOf(display).bmBitsPixel, 24);
  // memory still holds its 1-bit stock bitmap, so copying from the 24-bit screen is refused.
  EXPECT_FALSE(BitBlt(memory, 0, 0, 1, 1, screen, 0, 0, SRCCOPY)) << "monochrome from colour";
  HGDIOBJ old = SelectObject(memory, display);
  HBITMAP another = CreateCompatibleBitmap(memory, 2, 2);
  EXPECT_EQ(InfoOf(another).bmBitsPixel, 24);
  // A negative width gives no bitmap.
  EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 4), nullptr);
  SelectObject(memory, old);
  for (HBITMAP b : {mono, display, another}) EXPECT_TRUE(DeleteObject(b));
  DeleteDC(memory);
  DeleteDC(screen);
}

TEST(gdiBitmaps, StockObjectsAndWindowDcsAreNotCounted) {
  UseDisplay(64, 48, 32);
  const DWORD base = GdiObjects();
  const int stockIndices[] = {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, DEFAULT_PALETTE};
  // For each stock object, the same handle comes back every time, and deleting it succeeds without
  // changing that.
  for (int index : stockIndices) {
    HGDIOBJ object = GetStockObject(index);
    ASSERT_NE(object, nullptr) << index;
    EXPECT_EQ(GetStockObject(index), object);
    EXPECT_TRUE(DeleteObject(object));
    EXPECT_EQ(GetStockObject(index), object);
  }
  WORD entries = 0;
  // For a palette, GetObjectA writes a single WORD entry count and returns 2.
  EXPECT_EQ(GetObjectA(GetStockObject(DEFAULT_PALETTE), sizeof entries, &entries), 2);
  EXPECT_EQ(entries, 20);

  HWND window = gditest::MakeWindow(10, 10, 32, 32);
  HDC first = GetDC(window);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(DeleteDC(first)) << "window DCs go back through ReleaseDC";
  EXPECT_EQ(ReleaseDC(window, first), 1);
  // A second release of the same DC returns 0.
  EXPECT_EQ(ReleaseDC(window, first), 0);
  // Each GetDC returns the one cached DC, and no call adds to the object count.
  for (int i = 0; i < 100; ++i) {
    HDC dc = GetDC(window);
    EXPECT_EQ(dc, first) << "the cached DC comes back";
    EXPECT_EQ(GdiObjects(), base);
    ReleaseDC(window, dc);
  }
  EXPECT_EQ(GdiObjects(), base);
}

}  // namespace
