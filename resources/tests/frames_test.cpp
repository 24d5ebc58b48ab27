// The 43 animation frames and the logo as the loader and the compositor need
// them: packed 8-bit DIBs with exact headers and sizes, the colour key at index
// 254 in every corner, one shared colour table, and a key that stays unique at
// 8, 16 (565 and 555) and deeper display depths. Start at Dib.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "res_access.h"

namespace {

using namespace restest;

constexpr size_t kBitsAt = 40 + 256 * 4;  // header, then 256 RGBQUADs
constexpr int kKeyIndex = 254;
constexpr std::array<uint8_t, 4> kKeyQuad = {0x5B, 0x9F, 0x00, 0x00};  // blue, green, red, reserved

// One stored bitmap; rows are bottom-up, so display row y is stored row h-1-y.
struct Dib {
  std::string name;
  std::span<const uint8_t> bytes;
  int width = 0, height = 0, stride = 0;

  std::array<uint8_t, 4> quad(int i) const {
    return {bytes[40 + 4 * i], bytes[41 + 4 * i], bytes[42 + 4 * i], bytes[43 + 4 * i]};
  }
  uint8_t pixel(int x, int y) const { return bytes[kBitsAt + size_t(height - 1 - y) * stride + x]; }
};

struct Expected {
  std::string name;
  int width, height, stride;
  uint32_t size;
  int32_t pelsPerMetre;
};

std::vector<Expected> frameTable() {
  std::vector<Expected> out;
  for (const Action& a : kActions) {
    for (int i = 1; i <= a.frames; ++i) {
      std::string name = a.base + std::to_string(i);
      bool unscaled = name == "BARK1" || name == "KD1" || name == "KD2";
      out.push_back({name, a.width, a.height, a.stride, a.resourceSize, unscaled ? 0 : 5690});
    }
  }
  return out;
}

// Checks every header field and the size; returns the bitmap when it can be
// read safely, or one with no bytes.
Dib checkedDib(const Expected& e) {
  Dib d{e.name, bytesOf(kRtBitmap, e.name), e.width, e.height, e.stride};
  SCOPED_TRACE(e.name);
  EXPECT_EQ(d.bytes.size(), e.size);
  EXPECT_EQ(e.size, kBitsAt + size_t(e.stride) * e.height);
  if (d.bytes.size() != kBitsAt + size_t(e.stride) * e.height) return Dib{e.name, {}, 0, 0, 0};
  EXPECT_EQ(u32(d.bytes, 0), 40u) << "biSize";
  EXPECT_EQ(i32(d.bytes, 4), e.width) << "biWidth";
  EXPECT_EQ(i32(d.bytes, 8), e.height) << "biHeight (positive: bottom-up)";
  EXPECT_EQ(u16(d.bytes, 12), 1) << "biPlanes";
  EXPECT_EQ(u16(d.bytes, 14), 8) << "biBitCount";
  EXPECT_EQ(u32(d.bytes, 16), 0u) << "biCompression";
  EXPECT_EQ(u32(d.bytes, 20), uint32_t(e.stride * e.height)) << "biSizeImage";
  EXPECT_EQ(i32(d.bytes, 24), e.pelsPerMetre) << "biXPelsPerMeter";
  EXPECT_EQ(i32(d.bytes, 28), e.pelsPerMetre) << "biYPelsPerMeter";
  EXPECT_EQ(u32(d.bytes, 32), 0u) << "biClrUsed";
  EXPECT_EQ(u32(d.bytes, 36), 0u) << "biClrImportant";
  EXPECT_EQ(e.stride % 4, 0);
  EXPECT_GE(e.stride, e.width);
  EXPECT_LT(e.stride - e.width, 4);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(d.quad(i)[3], 0) << "rgbReserved of entry " << i;
  return d;
}

bool shackOnly(int i) { return (i >= 1 && i <= 14) || (i >= 183 && i <= 252); }

TEST(Frames, HeadersSizesAndStrides) {
  for (const Expected& e : frameTable()) {
    checkedDib(e);
    EXPECT_EQ(e.width % 2, 0) << e.name << ": rows in display format need an even width";
  }
}

TEST(Frames, KeyIsIndex254InEveryCornerAndNoPixelUses0Or255) {
  for (const Expected& e : frameTable()) {
    Dib d = checkedDib(e);
    if (d.bytes.empty()) continue;
    SCOPED_TRACE(e.name);
    EXPECT_EQ(d.quad(kKeyIndex), kKeyQuad);
    // The blend reads the key from the first pixel of the frame as displayed:
    // the first pixel of the last stored row.
    EXPECT_EQ(d.bytes[kBitsAt + size_t(e.height - 1) * e.stride], kKeyIndex);
    for (auto [x, y] : {std::pair{0, 0}, {e.width - 1, 0}, {0, e.height - 1}, {e.width - 1, e.height - 1}})
      EXPECT_EQ(d.pixel(x, y), kKeyIndex) << "corner " << x << "," << y;
    int visible = 0;
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        uint8_t p = d.pixel(x, y);
        EXPECT_TRUE(p != 0 && p != 255) << "pixel " << x << "," << y << " uses index " << int(p);
        visible += p != kKeyIndex;
      }
    }
    EXPECT_GT(visible, 0) << "the frame shows nothing";
  }
}

// Every frame but SHACK's carries STAND1's table; SHACK's differs exactly at
// 1..14 and 183..252 and its pixels never use those entries, so every frame
// shows the same colours through the shared palette as through its own table.
TEST(Frames, ShareStand1sColourTable) {
  Dib stand1 = checkedDib(frameTable().front());
  ASSERT_EQ(stand1.name, "STAND1");
  ASSERT_FALSE(stand1.bytes.empty());
  for (const Expected& e : frameTable()) {
    Dib d = checkedDib(e);
    if (d.bytes.empty()) continue;
    SCOPED_TRACE(e.name);
    bool shack = e.name.rfind("SHACK", 0) == 0;
    for (int i = 0; i < 256; ++i) {
      bool differs = d.quad(i) != stand1.quad(i);
      EXPECT_EQ(differs, shack && shackOnly(i)) << "entry " << i;
    }
    if (!shack) continue;
    for (int y = 0; y < e.height; ++y)
      for (int x = 0; x < e.width; ++x)
        EXPECT_FALSE(shackOnly(d.pixel(x, y))) << "pixel " << x << "," << y << " uses index " << int(d.pixel(x, y));
  }
}

// A visible colour must never become the key's value on the display: not as
// the exact colour (8 and 24/32 bits per pixel), nor after reduction to 5-6-5
// or 5-5-5 bits.
TEST(Frames, KeyColourIsUniqueAtEveryDepth) {
  Dib stand1 = checkedDib(frameTable().front());
  ASSERT_FALSE(stand1.bytes.empty());
  auto reduce = [](const std::array<uint8_t, 4>& q, int redBits, int greenBits, int blueBits) {
    return (q[2] >> (8 - redBits)) << (greenBits + blueBits) | (q[1] >> (8 - greenBits)) << blueBits |
           q[0] >> (8 - blueBits);
  };
  const auto key = stand1.quad(kKeyIndex);
  ASSERT_EQ(key, kKeyQuad);
  struct Depth {
    const char* name;
    int r, g, b;
  };
  for (Depth depth : {Depth{"8-8-8", 8, 8, 8}, Depth{"5-6-5", 5, 6, 5}, Depth{"5-5-5", 5, 5, 5}}) {
    for (int i = 0; i < 256; ++i) {
      if (i == kKeyIndex) continue;
      EXPECT_NE(reduce(stand1.quad(i), depth.r, depth.g, depth.b), reduce(key, depth.r, depth.g, depth.b))
          << "entry " << i << " meets the key at " << depth.name;
    }
  }
}

TEST(Logo, IsA160By50BitmapWithItsOwnTable) {
  Dib logo = checkedDib({"ZBMARKB", 160, 50, 160, 9064, 0});
  ASSERT_FALSE(logo.bytes.empty());
  EXPECT_EQ(logo.pixel(0, 0), 237);
}

}  // namespace
