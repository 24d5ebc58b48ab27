// The colour-key rule on real device-dependent bitmaps: every frame that
// LoadBitmapA makes in the display's format keeps its key unique, so the blend
// hides exactly the stored key pixels. Run under Wine at 16 and 24 bits per
// pixel. Start with the Frame test; DisplayFrame reads one frame both ways.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/pet_facts.h"

namespace {

constexpr BYTE kKeyIndex = 254;  // colour-table index of the key in every frame

// One frame as the program sees it (display-format bits) and as it is stored
// (colour-table indices, top row first).
struct DisplayFrame {
  BITMAP shape{};
  std::vector<BYTE> bits;     // GetBitmapBits: rows of bmWidthBytes, top row first
  std::vector<BYTE> indices;  // width * height stored indices, top row first
  int bytesPerPixel = 0;

  const BYTE* Pixel(int x, int y) const {
    return bits.data() + static_cast<size_t>(y) * shape.bmWidthBytes + static_cast<size_t>(x) * bytesPerPixel;
  }
  bool SameAs(int x, int y, const BYTE* key) const {
    return std::memcmp(Pixel(x, y), key, static_cast<size_t>(bytesPerPixel)) == 0;
  }
  BYTE Index(int x, int y) const { return indices[static_cast<size_t>(y) * shape.bmWidth + x]; }
};

int DisplayDepth() {
  HDC screen = GetDC(nullptr);
  int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return depth;
}

// Reads `name` through LoadBitmapA and through its stored resource.
::testing::AssertionResult Load(const std::string& name, DisplayFrame& frame) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HBITMAP bitmap = LoadBitmapA(self, name.c_str());
  if (bitmap == nullptr) return ::testing::AssertionFailure() << "LoadBitmapA(" << name << ") failed";
  GetObjectA(bitmap, sizeof frame.shape, &frame.shape);
  frame.bytesPerPixel = frame.shape.bmBitsPixel / 8;
  frame.bits.resize(static_cast<size_t>(frame.shape.bmWidthBytes) * frame.shape.bmHeight);
  LONG copied = GetBitmapBits(bitmap, static_cast<LONG>(frame.bits.size()), frame.bits.data());
  DeleteObject(bitmap);
  if (copied != static_cast<LONG>(frame.bits.size()))
    return ::testing::AssertionFailure() << name << ": GetBitmapBits copied " << copied << " bytes";

  const auto* header = static_cast<const BITMAPINFOHEADER*>(
      LockResource(LoadResource(self, FindResourceA(self, name.c_str(), RT_BITMAP))));
  if (header == nullptr || header->biBitCount != 8)
    return ::testing::AssertionFailure() << name << ": no stored 8-bit bitmap";
  DWORD colours = header->biClrUsed != 0 ? header->biClrUsed : 256;
  const BYTE* stored = reinterpret_cast<const BYTE*>(header) + header->biSize + colours * sizeof(RGBQUAD);
  const int width = header->biWidth, height = header->biHeight;
  const int stride = (width + 3) & ~3;
  if (width != frame.shape.bmWidth || height != frame.shape.bmHeight)
    return ::testing::AssertionFailure() << name << ": the bitmap is not the size of its resource";
  frame.indices.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)  // stored bottom row first
    std::memcpy(&frame.indices[static_cast<size_t>(y) * width], stored + static_cast<size_t>(height - 1 - y) * stride,
                static_cast<size_t>(width));
  return ::testing::AssertionSuccess();
}

TEST(Frame, KeyStaysUniqueInTheDisplaysFormat) {
  const int depth = DisplayDepth();
  if (depth == 8) GTEST_SKIP() << "at 8 bits per pixel the program redraws the frames through its palette";

  for (const testkit::ActionFacts& action : testkit::kActionFacts) {
    for (int number = 1; number <= action.frames; ++number) {
      const std::string name = testkit::FrameName(action, number);
      SCOPED_TRACE(name);
      DisplayFrame frame;
      ASSERT_TRUE(Load(name, frame));
      ASSERT_EQ(frame.shape.bmBitsPixel, depth) << "a frame is a bitmap in the display's format";
      // The blend walks rows of exactly width * bytes per pixel.
      EXPECT_EQ(frame.shape.bmWidthBytes, frame.shape.bmWidth * frame.bytesPerPixel);

      const int w = frame.shape.bmWidth, h = frame.shape.bmHeight;
      std::vector<BYTE> key(frame.Pixel(0, 0), frame.Pixel(0, 0) + frame.bytesPerPixel);
      ASSERT_EQ(frame.Index(0, 0), kKeyIndex) << "the top-left pixel is the key";
      if (depth >= 24) {
        // At full colour the key reaches the screen as it is stored.
        const BYTE expected[] = {91, 159, 0};  // blue, green, red
        EXPECT_EQ(std::memcmp(key.data(), expected, 3), 0) << "key is not R0 G159 B91";
      }
      int hidden = 0, shown = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const bool isKey = frame.Index(x, y) == kKeyIndex;
          ASSERT_EQ(frame.SameAs(x, y, key.data()), isKey)
              << "pixel " << x << "," << y << (isKey ? " is stored as the key but does not blend away"
                                                       : " of the figure takes the key's value");
          ++(isKey ? hidden : shown);
        }
      }
      EXPECT_GT(shown, 0) << "a frame with no figure";
      EXPECT_GT(hidden, 0);
    }
  }
}

}  // namespace
