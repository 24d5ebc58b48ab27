// Pet::BlendFrame on small made-up frames at each depth: the key is the first
// pixel (at 4 bytes only its first three bytes count, and the fourth byte of
// the target is never written), facing right mirrors each row within itself,
// an all-key frame and a facing other than left or right draw nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/program_fixture.h"
#include "render/tests/screen_check.h"

namespace {

// A desktop of `bpp` bytes per pixel with a frame and a target bitmap of one
// size, and a Pet whose scratch buffers are this desk's own.
class Desk {
 public:
  Desk(int bpp, int width, int height) : bpp_(bpp), width_(width), height_(height) {
    program::ResetProgram(R"({"width": 64, "height": 64, "bitsPerPixel": )" + std::to_string(bpp * 8) + "}");
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    frame_.bitmap = CreateCompatibleBitmap(screen_, width, height);
    target_ = CreateCompatibleBitmap(screen_, width, height);
    pet.maxFrameBytes = width * height;
    for (auto* b : {&frameBuffer_, &spriteBuffer_, &mirrorBuffer_}) b->assign(size_t(width) * height * 8, 0);
    pet.frameBuffer = frameBuffer_.data();
    pet.spriteBuffer = spriteBuffer_.data();
    pet.mirrorBuffer = mirrorBuffer_.data();
  }
  ~Desk() {
    pet.frameBuffer = pet.spriteBuffer = pet.mirrorBuffer = nullptr;
    DeleteObject(frame_.bitmap);
    DeleteObject(target_);
    DeleteDC(screen_);
  }

  // Blends `frame` over `background` and gives back what the target holds.
  std::vector<uint8_t> Blend(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& background,
                             int face) {
    SetBitmapBits(frame_.bitmap, DWORD(frame.size()), frame.data());
    SetBitmapBits(target_, DWORD(background.size()), background.data());
    pet.BlendFrame(target_, &frame_, width_, width_ * height_, face, bpp_);
    std::vector<uint8_t> out(background.size());
    GetBitmapBits(target_, LONG(out.size()), out.data());
    return out;
  }

 private:
  int bpp_, width_, height_;
  HDC screen_;
  FrameNode frame_{};
  HBITMAP target_;
  std::vector<uint8_t> frameBuffer_, spriteBuffer_, mirrorBuffer_;
};

// Pixels written out byte by byte.
std::vector<uint8_t> Pixels(std::initializer_list<std::initializer_list<uint8_t>> pixels) {
  std::vector<uint8_t> out;
  for (auto p : pixels) out.insert(out.end(), p);
  return out;
}

// The mirrored example at 2 bytes per pixel: under a key row, the row
// p0 p1 p2 p3 with p2 equal to the key shows p3, background 1, p1, p0.
TEST(Blend, MirroredRowAtTwoBytes) {
  Desk desk(2, 4, 2);
  const std::vector<uint8_t> K = {0x11, 0x22}, p0 = {1, 2}, p1 = {3, 4}, p3 = {7, 8};
  const auto frame = Pixels({{0x11, 0x22}, {0x11, 0x22}, {0x11, 0x22}, {0x11, 0x22},  //
                             {1, 2}, {3, 4}, {0x11, 0x22}, {7, 8}});
  const auto background = Pixels({{90, 91}, {92, 93}, {94, 95}, {96, 97},  //
                                  {80, 81}, {82, 83}, {84, 85}, {86, 87}});
  EXPECT_EQ(desk.Blend(frame, background, FACE_RIGHT),
            Pixels({{90, 91}, {92, 93}, {94, 95}, {96, 97},  //
                    {7, 8}, {82, 83}, {3, 4}, {1, 2}}));
  EXPECT_EQ(desk.Blend(frame, background, FACE_LEFT),
            Pixels({{90, 91}, {92, 93}, {94, 95}, {96, 97},  //
                    {1, 2}, {3, 4}, {84, 85}, {7, 8}}));
}

// At 4 bytes the fourth byte is neither compared nor written: a pixel that
// differs from the key only there is key, and a drawn pixel keeps the
// background's fourth byte.
TEST(Blend, FourthByteOfFourPlaysNoPart) {
  Desk desk(4, 4, 1);
  const auto frame = Pixels({{10, 20, 30, 0}, {10, 20, 30, 99}, {10, 20, 31, 0}, {11, 20, 30, 7}});
  const auto background = Pixels({{1, 1, 1, 201}, {2, 2, 2, 202}, {3, 3, 3, 203}, {4, 4, 4, 204}});
  EXPECT_EQ(desk.Blend(frame, background, FACE_LEFT),
            Pixels({{1, 1, 1, 201}, {2, 2, 2, 202}, {10, 20, 31, 203}, {11, 20, 30, 204}}));
  const auto mirrored = desk.Blend(frame, background, FACE_RIGHT);
  const auto expected = Pixels({{11, 20, 30}, {10, 20, 31}, {3, 3, 3}, {4, 4, 4}});
  for (int p = 0; p < 4; ++p)  // the fourth byte of a mirrored pixel means nothing
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mirrored[p * 4 + i], expected[p * 3 + i]) << p << "," << i;
}

// Every depth, both facings, frames with many rows of distinct pixels and a
// good share of key pixels, and bytes that differ from the key in one place
// only: the target is the rule's result, row for row.
TEST(Blend, FollowsTheKeyRuleAtEveryDepthAndFacing) {
  for (int bpp = 1; bpp <= 4; ++bpp) {
    const int width = 10, height = 6;
    Desk desk(bpp, width, height);
    std::vector<uint8_t> frame(size_t(width) * height * bpp), background(frame.size());
    uint32_t state = 12345u + bpp;
    auto next = [&] { return state = state * 1103515245u + 12345u, uint8_t(state >> 16); };
    for (uint8_t& b : background) b = next();
    for (int i = 0; i < bpp; ++i) frame[i] = uint8_t(0x40 + i);  // the key
    for (int p = 1; p < width * height; ++p) {
      uint8_t* px = &frame[size_t(p) * bpp];
      const int kind = p % 4;
      for (int i = 0; i < bpp; ++i) px[i] = frame[i];            // kind 0: key
      if (kind == 1) px[(p / 4) % bpp] ^= 0x01;                  // one byte off the key
      if (kind >= 2)
        for (int i = 0; i < bpp; ++i) px[i] = uint8_t(p * 7 + i * 3 + 1);  // far from it
    }
    for (int face : {FACE_LEFT, FACE_RIGHT}) {
      SCOPED_TRACE(std::to_string(bpp) + " bytes, facing " + std::to_string(face));
      const auto got = desk.Blend(frame, background, face);
      const auto want = screen::ExpectedBlend(frame, background, width, height, bpp, face);
      for (size_t p = 0; p < size_t(width) * height; ++p)
        for (int i = 0; i < screen::KeyBytes(bpp); ++i)
          ASSERT_EQ(got[p * bpp + i], want[p * bpp + i])
              << "pixel (" << p % width << "," << p / width << ") byte " << i;
      if (bpp == 4 && face == FACE_LEFT) {
        for (size_t p = 0; p < size_t(width) * height; ++p) ASSERT_EQ(got[p * 4 + 3], background[p * 4 + 3]);
      }
    }
  }
}

// Nothing of the frame shows when every pixel is key, nor when the facing is
// neither left nor right (0 until the first free tick decides it).
TEST(Blend, AllKeyFramesAndUndecidedFacingDrawNothing) {
  for (int bpp = 1; bpp <= 4; ++bpp) {
    Desk desk(bpp, 4, 2);
    std::vector<uint8_t> allKey(size_t(8) * bpp), someInk(allKey.size()), background(allKey.size());
    for (size_t i = 0; i < allKey.size(); ++i) {
      allKey[i] = (bpp == 4 && i % 4 == 3) ? uint8_t(i) : uint8_t(0x5A + i % bpp);  // fourth bytes vary
      someInk[i] = uint8_t(i * 13 + 1);
      background[i] = uint8_t(200 - i);
    }
    for (int face : {FACE_LEFT, FACE_RIGHT}) {
      auto got = desk.Blend(allKey, background, face);
      for (size_t p = 0; p < 8; ++p)
        for (int i = 0; i < screen::KeyBytes(bpp); ++i)
          EXPECT_EQ(got[p * bpp + i], background[p * bpp + i]) << bpp << " bytes, facing " << face;
    }
    for (int face : {0, 3, -1}) EXPECT_EQ(desk.Blend(someInk, background, face), background) << face;
  }
}

}  // namespace
