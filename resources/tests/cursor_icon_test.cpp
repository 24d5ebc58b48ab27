// The pointer cursor and the icon: their group directories, the images they
// name by number (cursor 3, icons 1 and 2) and each image's exact layout.
// Start at the Cursor tests; the icon images are checked from kIcons.
#include <gtest/gtest.h>

#include <array>

#include "res_access.h"

namespace {

using namespace restest;

constexpr int kSide = 32;

std::span<const uint8_t> image(uint16_t type, uint16_t number) {
  return bytesOf(resfile::Id::number(type), resfile::Id::number(number));
}

// Bit of a 1 bpp mask of 32 x 32 (4 bytes a row, bottom row first, leftmost
// pixel in the high bit) at display position x, y.
bool maskBit(std::span<const uint8_t> mask, int x, int y) {
  return mask[size_t(kSide - 1 - y) * 4 + x / 8] >> (7 - x % 8) & 1;
}

// The BITMAPINFOHEADER of an icon or cursor image: height doubled for the
// XOR and AND masks.
void expectImageHeader(std::span<const uint8_t> h, int bitCount, uint32_t xorBytes) {
  EXPECT_EQ(u32(h, 0), 40u) << "biSize";
  EXPECT_EQ(i32(h, 4), kSide) << "biWidth";
  EXPECT_EQ(i32(h, 8), 2 * kSide) << "biHeight";
  EXPECT_EQ(u16(h, 12), 1) << "biPlanes";
  EXPECT_EQ(u16(h, 14), bitCount) << "biBitCount";
  EXPECT_EQ(u32(h, 16), 0u) << "biCompression";
  EXPECT_EQ(u32(h, 20), xorBytes) << "biSizeImage";
  EXPECT_EQ(u32(h, 32), 0u) << "biClrUsed";
}

TEST(Cursor, GroupNamesImage3) {
  std::span<const uint8_t> g = bytesOf(kRtGroupCursor, "IDC_POINTER");
  ASSERT_EQ(g.size(), 20u);
  const uint16_t header[] = {0, 2, 1};  // reserved, type cursor, one entry
  for (int i = 0; i < 3; ++i) EXPECT_EQ(u16(g, 2 * i), header[i]) << "header word " << i;
  EXPECT_EQ(u16(g, 6), 32) << "width";
  EXPECT_EQ(u16(g, 8), 64) << "height of image and mask";
  EXPECT_EQ(u16(g, 10), 1) << "planes";
  EXPECT_EQ(u16(g, 12), 1) << "bits per pixel";
  EXPECT_EQ(u32(g, 14), 308u) << "bytes";
  EXPECT_EQ(u16(g, 18), 3) << "image number";
  EXPECT_EQ(image(kRtCursor, 3).size(), u32(g, 14));
}

TEST(Cursor, ImageHasHotSpotOnTheTipAndTwoMasks) {
  std::span<const uint8_t> c = image(kRtCursor, 3);
  ASSERT_EQ(c.size(), 308u);
  EXPECT_EQ(u16(c, 0), 7) << "hot spot x";
  EXPECT_EQ(u16(c, 2), 0) << "hot spot y";
  std::span<const uint8_t> dib = c.subspan(4);
  expectImageHeader(dib, 1, 128);
  const std::array<uint8_t, 8> blackWhite = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_TRUE(std::equal(blackWhite.begin(), blackWhite.end(), dib.begin() + 40)) << "colour table";
  std::span<const uint8_t> andMask = dib.subspan(48 + 128, 128);
  // The pointer's tip is the hot spot: opaque there, with the top row
  // transparent on either side, so it points with a single spot.
  EXPECT_FALSE(maskBit(andMask, 7, 0));
  EXPECT_TRUE(maskBit(andMask, 0, 0));
  EXPECT_TRUE(maskBit(andMask, 31, 0));
  // Where the screen shows through, the XOR bit must be 0, or the pixel
  // would invert the screen instead of leaving it.
  std::span<const uint8_t> xorMask = dib.subspan(48, 128);
  int opaque = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      opaque += !maskBit(andMask, x, y);
      if (maskBit(andMask, x, y)) {
        EXPECT_FALSE(maskBit(xorMask, x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(opaque, 100);
  EXPECT_LT(opaque, kSide * kSide / 2);
}

struct IconImage {
  uint16_t number;
  uint8_t colourByte;  // colour count in the group: 0 for 256
  int bitCount;
  uint32_t bytes;
  int tableEntries;
  uint32_t xorBytes;
};
constexpr IconImage kIcons[] = {
    {1, 16, 4, 744, 16, 512},
    {2, 0, 8, 2216, 256, 1024},
};

TEST(Icon, GroupNamesImages1And2) {
  std::span<const uint8_t> g = bytesOf(kRtGroupIcon, "IDI_ICON1");
  ASSERT_EQ(g.size(), 34u);
  const uint16_t header[] = {0, 1, 2};  // reserved, type icon, two entries
  for (int i = 0; i < 3; ++i) EXPECT_EQ(u16(g, 2 * i), header[i]) << "header word " << i;
  for (size_t i = 0; i < std::size(kIcons); ++i) {
    const IconImage& want = kIcons[i];
    SCOPED_TRACE(want.number);
    std::span<const uint8_t> e = g.subspan(6 + 14 * i, 14);
    EXPECT_EQ(e[0], kSide) << "width";
    EXPECT_EQ(e[1], kSide) << "height";
    EXPECT_EQ(e[2], want.colourByte) << "colour count";
    EXPECT_EQ(e[3], 0) << "reserved";
    EXPECT_EQ(u16(e, 4), 1) << "planes";
    EXPECT_EQ(u16(e, 6), want.bitCount) << "bits per pixel";
    EXPECT_EQ(u32(e, 8), want.bytes) << "bytes";
    EXPECT_EQ(u16(e, 12), want.number) << "image number";
  }
}

TEST(Icon, ImagesHaveHeaderTableXorAndAndMasks) {
  for (const IconImage& want : kIcons) {
    SCOPED_TRACE(want.number);
    std::span<const uint8_t> img = image(kRtIcon, want.number);
    ASSERT_EQ(img.size(), want.bytes);
    ASSERT_EQ(want.bytes, 40 + 4u * want.tableEntries + want.xorBytes + 128);
    expectImageHeader(img, want.bitCount, want.xorBytes);
    for (int i = 0; i < want.tableEntries; ++i) EXPECT_EQ(img[40 + 4 * i + 3], 0) << "rgbReserved " << i;
    std::span<const uint8_t> andMask = img.subspan(img.size() - 128);
    // The head stands free: transparent corners, solid middle.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_TRUE(maskBit(andMask, x, y)) << x << "," << y;
    for (int y = 12; y < 20; ++y)
      for (int x = 12; x < 20; ++x) EXPECT_FALSE(maskBit(andMask, x, y)) << x << "," << y;
    // Transparent pixels hold a black XOR colour, so they leave the screen as it is.
    std::span<const uint8_t> xorBits = img.subspan(40 + 4 * want.tableEntries, want.xorBytes);
    const size_t stride = kSide * want.bitCount / 8;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        if (!maskBit(andMask, x, y)) continue;
        size_t at = size_t(kSide - 1 - y) * stride;
        int index = want.bitCount == 8 ? xorBits[at + x] : (xorBits[at + x / 2] >> (x % 2 ? 0 : 4)) & 15;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(img[40 + 4 * index + c], 0) << x << "," << y;
      }
    }
  }
}

}  // namespace
