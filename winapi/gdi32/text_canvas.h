// An RGB drawing surface for the layer's own pictures (dialogs, controls,
// message boxes): 8-bit R,G,B rows top-down, with a clip rectangle. The
// dialog painter draws here and converts the result to the display's format.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace winapi::gdi {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // half-open

  Canvas(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    ResetClip();
  }
  void ResetClip() { clipX0 = 0, clipY0 = 0, clipX1 = width, clipY1 = height; }
  // Narrows the clip to a rectangle (never widens it past the canvas).
  void Clip(int x, int y, int w, int h) {
    clipX0 = std::max(x, 0), clipY0 = std::max(y, 0);
    clipX1 = std::min(x + w, width), clipY1 = std::min(y + h, height);
  }
  bool Inside(int x, int y) const { return x >= clipX0 && y >= clipY0 && x < clipX1 && y < clipY1; }
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  void Put(int x, int y, Rgb c) {
    if (!Inside(x, y)) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
  // Mixes `c` over the pixel by `alpha` (0 leaves it, 255 replaces it).
  void Blend(int x, int y, Rgb c, unsigned alpha) {
    if (!Inside(x, y) || alpha == 0) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    auto mix = [alpha](uint8_t under, uint8_t over) {
      return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
    };
    p[0] = mix(p[0], c.r), p[1] = mix(p[1], c.g), p[2] = mix(p[2], c.b);
  }
  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int j = std::max(y, clipY0); j < std::min(y + h, clipY1); ++j)
      for (int i = std::max(x, clipX0); i < std::min(x + w, clipX1); ++i) Put(i, j, c);
  }
  void HLine(int x, int y, int w, Rgb c) { Fill(x, y, w, 1, c); }
  void VLine(int x, int y, int h, Rgb c) { Fill(x, y, 1, h, c); }
};

}  // namespace winapi::gdi
