// What a screen showed: pixels as 0xRRGGBB whatever the display's depth, so
// pictures from any server compare, and PNG files of them to look at and to
// read back.
// Start with Picture, then Compare and FindColour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/rect.h"

namespace testkit {

constexpr uint32_t Rgb(int r, int g, int b) {
  return uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // rows top to bottom

  Picture() = default;
  Picture(int w, int h, uint32_t fill = 0)
      : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

  bool Empty() const { return pixels.empty(); }
  Rect Whole() const { return {0, 0, width, height}; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  void Set(int x, int y, uint32_t rgb) { pixels[size_t(y) * size_t(width) + size_t(x)] = rgb; }
  // The part inside `area`, clipped to the picture, scaled up `zoom` times
  // with every pixel kept sharp.
  Picture Cropped(const Rect& area, int zoom = 1) const;
  bool SavePng(const std::string& path) const;
  bool operator==(const Picture&) const = default;
};

// The picture in a PNG file of any colour type, its alpha dropped; an empty
// picture when the file is missing or is no PNG.
Picture LoadPng(const std::string& path);

// Pixels that differ, or that match a colour: how many, the first of them
// (in reading order) and the box around them all.
struct Difference {
  int count = 0;
  int firstX = -1, firstY = -1;
  Rect box;
};
std::string ToString(const Difference& d);

// Pixels inside `area` whose colours differ by more than `tolerance` (in
// 8-bit steps, in some channel) between two pictures of one size, outside the
// `skip` rectangles. Pictures of different sizes differ everywhere.
Difference Compare(const Picture& a, const Picture& b, const Rect& area,
                   const std::vector<Rect>& skip = {}, int tolerance = 0);
// The same over the whole picture.
Difference Compare(const Picture& a, const Picture& b, int tolerance = 0);

// Pixels inside `area` within `tolerance` of `rgb` in every channel.
Difference FindColour(const Picture& p, uint32_t rgb, int tolerance, const Rect& area);
Difference FindColour(const Picture& p, uint32_t rgb, int tolerance = 0);

}  // namespace testkit
