// 16-bit display pixels: 5-6-5 words, red in the top five bits, green in the
// middle six, blue in the low five, stored little-endian. Every part of the
// layer (GDI, dialogs, both hosts) turns colours into them and back here.
#pragma once
#include <cstdint>

namespace winapi {

// The 5-6-5 word of a colour: each channel keeps its top bits.
constexpr uint16_t Rgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

struct Rgb888 {
  uint8_t r, g, b;
};

// The colour of a 5-6-5 word: each channel's bits repeat into the low bits, so
// black and white stay 0 and 255, and Rgb565 gives the same word back.
constexpr Rgb888 Rgb565Colour(unsigned v) {
  const unsigned r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
  return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
          static_cast<uint8_t>(b << 3 | b >> 2)};
}

// The same, for a pixel as stored: two bytes, low byte first.
inline void StoreRgb565(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}
constexpr unsigned LoadRgb565(const uint8_t* px) { return px[0] | px[1] << 8; }

}  // namespace winapi
