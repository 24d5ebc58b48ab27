// The test kit's pictures: comparing with a tolerance, areas and skipped
// rectangles, finding a colour, cropping with a zoom, and writing and reading
// PNG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testkit/picture.h"

namespace testkit {
namespace {

// A 6x4 picture of one colour with a few pixels changed.
Picture With(std::initializer_list<std::tuple<int, int, uint32_t>> changes) {
  // All pixels start as grey 100,100,100, so only the changed pixels can differ from With({}).
  Picture p(6, 4, Rgb(100, 100, 100));
  for (auto [x, y, c] : changes) p.Set(x, y, c);
  return p;
}

// For example, in "past it in one channel" green 96 is 4 steps from 100, beyond tolerance 3. In
// "outside the area", the area {2,0,4,4} leaves out (1,0). In "area past the edges", the area is
// clipped to 6x4.
TEST(TestkitPicture, CompareCountsWhatDiffersBeyondTheToleranceInsideTheArea) {
  const Picture base = With({});
  const struct {
    const char* name;
    Picture other;
    Rect area;
    std::vector<Rect> skip;
    int tolerance;
    int count;
    Rect box;
  } cases[] = {
      {"equal", base, base.Whole(), {}, 0, 0, {}},
      {"one channel one step", With({{2, 1, Rgb(100, 101, 100)}}), base.Whole(), {}, 0, 1, {2, 1, 1, 1}},
      {"within the tolerance", With({{2, 1, Rgb(103, 97, 100)}}), base.Whole(), {}, 3, 0, {}},
      {"past it in one channel", With({{2, 1, Rgb(103, 96, 100)}}), base.Whole(), {}, 3, 1, {2, 1, 1, 1}},
      {"box around two", With({{1, 0, 0}, {4, 3, 0}}), base.Whole(), {}, 0, 2, {1, 0, 4, 4}},
      {"outside the area", With({{1, 0, 0}, {4, 3, 0}}), {2, 0, 4, 4}, {}, 0, 1, {4, 3, 1, 1}},
      {"skipped", With({{1, 0, 0}, {4, 3, 0}}), base.Whole(), {{4, 3, 1, 1}}, 0, 1, {1, 0, 1, 1}},
      {"area past the edges", With({{0, 0, 0}}), {-5, -5, 20, 20}, {}, 0, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    const Difference d = Compare(c.other, base, c.area, c.skip, c.tolerance);
    EXPECT_EQ(d.count, c.count) << c.name;
    EXPECT_EQ(d.box, c.box) << c.name;
  }
  // This takes the size-mismatch path in Compare, which reports at least one pixel.
  EXPECT_GT(Compare(Picture(6, 3), base).count, 0) << "pictures of other sizes differ";
  // A 0x0 picture against 6x4 is compared over the larger 6x4 area, so all 24 pixels count.
  EXPECT_GT(Compare(Picture(), base).count, 0) << "an empty picture differs";
}

// (5,3) is 2 steps off in each channel, so it matches at tolerance 2. (3,2) is 9 steps off in
// green, so it never matches. The near box therefore spans (0,0) to (5,3), which is 6x4.
TEST(TestkitPicture, FindColourFindsNearPixelsOnly) {
  const uint32_t key = Rgb(0, 159, 91);
  const Picture p = With({{0, 0, key}, {5, 3, Rgb(2, 157, 93)}, {3, 2, Rgb(0, 150, 91)}});
  EXPECT_EQ(FindColour(p, key).count, 1);
  const Difference near = FindColour(p, key, 2);
  EXPECT_EQ(near.count, 2);
  EXPECT_EQ(near.firstX, 0);
  EXPECT_EQ(near.box, (Rect{0, 0, 6, 4}));
  // The area covers x 1..5 and y 1..3, so it holds (5,3) but not (0,0).
  EXPECT_EQ(FindColour(p, key, 2, {1, 1, 5, 3}).count, 1) << "only inside the area";
}

TEST(TestkitPicture, CroppedKeepsEveryPixelSharpAndClipsToThePicture) {
  Picture p(4, 3);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) p.Set(x, y, Rgb(x * 50, y * 50, 7));
  // The area is clipped to {1,1,3,2}; zoom 3 makes it 9x6.
  const Picture c = p.Cropped({1, 1, 10, 10}, 3);
  ASSERT_EQ(c.width, 9);
  ASSERT_EQ(c.height, 6);
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) ASSERT_EQ(c.At(x, y), p.At(1 + x / 3, 1 + y / 3)) << x << "," << y;
  EXPECT_TRUE(p.Cropped({10, 10, 5, 5}).Empty());
}

TEST(TestkitPicture, SavePngWritesAPngOfThePicturesSize) {
  const std::string path = testing::TempDir() + "/testkit-picture.png";
  ASSERT_TRUE(Picture(7, 5, Rgb(1, 2, 3)).SavePng(path));
  std::ifstream f(path, std::ios::binary);
  unsigned char head[24] = {};
  f.read(reinterpret_cast<char*>(head), sizeof head);
  // Bytes 1 to 3 of the PNG signature read "PNG". IHDR stores width and height big-endian at bytes
  // 16 to 19 and 20 to 23, so these small sizes sit in the last byte of each.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  EXPECT_EQ(head[19], 7) << "width";
  EXPECT_EQ(head[23], 5) << "height";
  std::filesystem::remove(path);
  EXPECT_FALSE(Picture().SavePng(path)) << "an empty picture is no PNG";
  // fopen fails here, so SavePng returns false before libpng is used.
  EXPECT_FALSE(Picture(2, 2).SavePng("/nonexistent-dir/x.png"));
}

TEST(TestkitPicture, LoadPngReadsBackWhatSavePngWrote) {
  const std::string path = testing::TempDir() + "/testkit-picture-back.png";
  Picture drawn(5, 3);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) drawn.Set(x, y, Rgb(x * 50, y * 100, 255 - x * y * 20));
  ASSERT_TRUE(drawn.SavePng(path));
  // An 8-bit RGB PNG is lossless, so the exact pixels come back.
  EXPECT_EQ(LoadPng(path), drawn);
  // The file is overwritten with text, so png_image_begin_read_from_file rejects it.
  std::ofstream(path, std::ios::binary) << "not a PNG";
  EXPECT_TRUE(LoadPng(path).Empty());
  std::filesystem::remove(path);
  EXPECT_TRUE(LoadPng(path).Empty()) << "a missing file";
}

}  // namespace
}  // namespace testkit
