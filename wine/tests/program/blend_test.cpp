// Pet::BlendFrame built for Windows, on device-dependent bitmaps of the display
// (Wine runs it at 16 and 24 bits), written and read as 32-bit DIBs so that the
// expectations see colours (the test kit's pictures), not the byte layout.
// Start at Display, then Expected.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "behaviour/pet.h"
#include "testkit/picture.h"
#include "testkit/pet_facts.h"

namespace {

using testkit::Picture;

// Bitmaps made on the screen's device context, so in the display's format.
class Display {
 public:
  Display() : screen_(GetDC(nullptr)) {}
  ~Display() { ReleaseDC(nullptr, screen_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  HBITMAP Make(const Picture& picture) const {
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, picture.width, picture.height);
    BITMAPINFO info = Info(picture.width, picture.height);
    SetDIBits(screen_, bitmap, 0, static_cast<UINT>(picture.height), picture.pixels.data(), &info,
              DIB_RGB_COLORS);
    return bitmap;
  }

  // What the bitmap holds, as colours; the byte beyond red plays no part.
  Picture Read(HBITMAP bitmap, int width, int height) const {
    Picture picture(width, height);
    BITMAPINFO info = Info(width, height);
    GetDIBits(screen_, bitmap, 0, static_cast<UINT>(height), picture.pixels.data(), &info, DIB_RGB_COLORS);
    for (uint32_t& colour : picture.pixels) colour &= 0xFFFFFFu;
    return picture;
  }

  // The picture as a bitmap of this display holds it (at 16 bits, rounded).
  Picture Held(const Picture& picture) const {
    HBITMAP bitmap = Make(picture);
    Picture held = Read(bitmap, picture.width, picture.height);
    DeleteObject(bitmap);
    return held;
  }

  int BitsPerPixel() const { return GetDeviceCaps(screen_, BITSPIXEL) * GetDeviceCaps(screen_, PLANES); }

 private:
  static BITMAPINFO Info(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
  }
  HDC screen_;
};

int BitsOf(HBITMAP bitmap) {
  BITMAP shape{};
  GetObjectA(bitmap, sizeof shape, &shape);
  return shape.bmBitsPixel;
}

// A pet record of its own whose scratch buffers fit frames of up to `pixels`
// pixels, as Start sizes them (8 bytes per pixel each).
class Blender {
 public:
  explicit Blender(int pixels) {
    for (auto* buffer : {&frame_, &sprite_, &mirror_}) buffer->assign(static_cast<size_t>(pixels) * 8, 0);
    pet_.maxFrameBytes = pixels;
    pet_.frameBuffer = frame_.data();
    pet_.spriteBuffer = sprite_.data();
    pet_.mirrorBuffer = mirror_.data();
  }
  ~Blender() { pet_.frameBuffer = pet_.spriteBuffer = pet_.mirrorBuffer = nullptr; }
  Blender(const Blender&) = delete;
  Blender& operator=(const Blender&) = delete;

  // Blends `frame` (a display bitmap of the background's size) facing `face`
  // over a target showing `background`, at the target's own bytes per pixel,
  // and gives back what the target then shows.
  Picture Blend(const Display& display, HBITMAP frame, const Picture& background, int face) {
    const int width = background.width, height = background.height;
    HBITMAP target = display.Make(background);
    const FrameNode node{frame, nullptr, nullptr};
    pet_.BlendFrame(target, &node, width, width * height, face, BitsOf(target) / 8);
    Picture shown = display.Read(target, width, height);
    DeleteObject(target);
    return shown;
  }

 private:
  Pet pet_{4, INPUT_FREE, 110};
  std::vector<BYTE> frame_, sprite_, mirror_;
};

// The key rule over whole pictures: a frame pixel of the colour of its
// top-left pixel shows the background; facing right, row y's pixel x comes
// from the row's far end (width - 1 - x).
Picture Expected(const Picture& frame, const Picture& background, int face) {
  Picture out = background;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint32_t colour = frame.At(face == FACE_RIGHT ? out.width - 1 - x : x, y);
      if (colour != frame.At(0, 0)) out.Set(x, y, colour);
    }
  return out;
}

// "" when the pictures agree, else where they first differ.
std::string Differences(const Picture& got, const Picture& want) {
  if (got.width != want.width || got.height != want.height) return "pictures of different sizes";
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (got.At(x, y) != want.At(x, y)) {
        char text[96];
        wsprintfA(text, "first difference at (%d, %d): %06X where %06X was due", x, y, got.At(x, y), want.At(x, y));
        return text;
      }
  return "";
}

// Colours that vary from pixel to pixel, their red never below 0x40 (the key's
// is 0). `seed` sets one sequence apart from another.
uint32_t Ink(size_t i, uint32_t seed) {
  const uint32_t n = static_cast<uint32_t>(i) + seed;
  return (0x40u + n * 29u % 0x80u) << 16 | (n * 53u % 256u) << 8 | (n * 97u % 256u);
}

Picture Background(int width, int height) {
  Picture picture(width, height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = Ink(i, 1000);
  return picture;
}

constexpr uint32_t kKey = 0x009F5Bu;  // R 0, G 159, B 91: the frames' key
// One step off the key in each channel, steps that survive 16 bits per pixel.
constexpr uint32_t kNearKeys[] = {kKey + 0x080000u, kKey + 0x000400u, kKey + 0x000008u};

class BlendOnTheDisplay : public testing::Test {
 protected:
  void SetUp() override {
    const int depth = display_.BitsPerPixel();
    ASSERT_TRUE(depth == 16 || depth == 24 || depth == 32) << depth << " bits per pixel";
  }
  Display display_;
};

TEST_F(BlendOnTheDisplay, KeyPixelsShowTheBackgroundAndTheRestTheFrame) {
  struct Size {
    int width, height;
  };
  // Odd widths, a single column and a single row, and a wide one.
  const Size sizes[] = {{7, 3}, {8, 4}, {1, 5}, {9, 1}, {33, 6}};
  for (const Size& size : sizes) {
    const int w = size.width, h = size.height;
    // Key, near-key and ink in turns, the key in the top-left corner.
    Picture drawn(w, h);
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
      switch (i % 5) {
        case 0: drawn.pixels[i] = kKey; break;
        case 1: case 3: drawn.pixels[i] = Ink(i, 0); break;
        default: drawn.pixels[i] = kNearKeys[i % 3]; break;
      }
    }
    HBITMAP frame = display_.Make(drawn);
    ASSERT_EQ(BitsOf(frame), display_.BitsPerPixel()) << "a frame in the display's format";
    const Picture stored = display_.Read(frame, w, h);
    const Picture background = Background(w, h);
    const Picture held = display_.Held(background);
    int keyPixels = 0;
    for (uint32_t colour : stored.pixels) keyPixels += colour == stored.At(0, 0);
    ASSERT_EQ(keyPixels, static_cast<int>((drawn.pixels.size() + 4) / 5)) << "the near-key colours read as the key";

    Blender blender(w * h);
    for (int face : {FACE_LEFT, FACE_RIGHT}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << (face == FACE_LEFT ? ", as stored" : ", mirrored"));
      const Picture shown = blender.Blend(display_, frame, background, face);
      EXPECT_EQ(Differences(shown, Expected(stored, held, face)), "");
    }
    DeleteObject(frame);
  }
}

// One row written out: under a row of key, the row A B key C D shows
// D C (background) B A facing right and A B (background) C D facing left.
TEST_F(BlendOnTheDisplay, FacingRightMirrorsEachRowWithinItself) {
  const uint32_t A = 0xC04020u, B = 0x20A0E0u, C = 0xF0F000u, D = 0x4080C0u;
  Picture drawn(5, 2);
  drawn.pixels = {kKey, kKey, kKey, kKey, kKey,  //
                  A,    B,    kKey, C,    D};
  HBITMAP frame = display_.Make(drawn);
  const std::vector<uint32_t> f = display_.Read(frame, 5, 2).pixels;
  const Picture background = Background(5, 2);
  const std::vector<uint32_t> g = display_.Held(background).pixels;
  Blender blender(10);
  EXPECT_EQ(blender.Blend(display_, frame, background, FACE_RIGHT).pixels,
            (std::vector<uint32_t>{g[0], g[1], g[2], g[3], g[4],  //
                                   f[9], f[8], g[7], f[6], f[5]}));
  EXPECT_EQ(blender.Blend(display_, frame, background, FACE_LEFT).pixels,
            (std::vector<uint32_t>{g[0], g[1], g[2], g[3], g[4],  //
                                   f[5], f[6], g[7], f[8], f[9]}));
  DeleteObject(frame);
}

// All key, whatever the key's colour, shows only the background; so does any
// frame before the pet has faced either way (facing 0).
TEST_F(BlendOnTheDisplay, AFrameOfKeyOnlyOrAnUndecidedFacingLeavesTheBackground) {
  const int w = 11, h = 4;
  const Picture background = Background(w, h);
  Blender blender(w * h);
  const Picture unchanged = display_.Held(background);
  for (uint32_t key : {kKey, 0x000000u, 0xFFFFFFu, 0x123456u}) {
    HBITMAP frame = display_.Make(Picture(w, h, key));
    for (int face : {FACE_LEFT, FACE_RIGHT}) {
      SCOPED_TRACE(testing::Message() << "key " << std::hex << key << std::dec << ", facing " << face);
      EXPECT_EQ(Differences(blender.Blend(display_, frame, background, face), unchanged), "");
    }
    DeleteObject(frame);
  }
  Picture ink(w, h);
  for (size_t i = 0; i < ink.pixels.size(); ++i) ink.pixels[i] = Ink(i, 0);
  HBITMAP frame = display_.Make(ink);
  for (int face : {0, 3, -1}) {
    SCOPED_TRACE(testing::Message() << "facing " << face);
    EXPECT_EQ(Differences(blender.Blend(display_, frame, background, face), unchanged), "");
  }
  DeleteObject(frame);
}

// Every frame as LoadBitmapA makes it for this display, over a background of
// distinct colours, both ways: its key pixels and only those let the
// background through.
TEST_F(BlendOnTheDisplay, EveryFrameOfTheProgramBlendsByItsKey) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  for (const testkit::ActionFacts& action : testkit::kActionFacts) {
    for (int number = 1; number <= action.frames; ++number) {
      const std::string name = testkit::FrameName(action, number);
      HBITMAP frame = LoadBitmapA(self, name.c_str());
      ASSERT_NE(frame, nullptr) << name;
      BITMAP shape{};
      GetObjectA(frame, sizeof shape, &shape);
      ASSERT_EQ(shape.bmBitsPixel, display_.BitsPerPixel()) << name;
      const int w = shape.bmWidth, h = shape.bmHeight;
      const Picture stored = display_.Read(frame, w, h);
      const Picture background = Background(w, h);
      const Picture held = display_.Held(background);
      Blender blender(w * h);
      int keyPixels = 0;
      for (uint32_t colour : stored.pixels) keyPixels += colour == stored.At(0, 0);
      ASSERT_GT(keyPixels, 0) << name;
      ASSERT_LT(keyPixels, w * h) << name << " has no figure";
      for (int face : {FACE_LEFT, FACE_RIGHT}) {
        SCOPED_TRACE(name + (face == FACE_LEFT ? ", as stored" : ", mirrored"));
        const Picture shown = blender.Blend(display_, frame, background, face);
        EXPECT_EQ(Differences(shown, Expected(stored, held, face)), "");
      }
      DeleteObject(frame);
    }
  }
}

}  // namespace
