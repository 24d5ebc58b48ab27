// Colours to display pixels, and the display's system palette as this layer
// models it for 8-bit displays. Start at SystemPalette; ColorTarget is what the
// DIB conversions use to turn an RGB colour into a pixel of the display format.
#pragma once
#include <cstdint>

#include "gdi32/objects.h"
#include "rgb565.h"

namespace winapi::gdi {

// The 256 colours the hardware shows, and which of them programs may take.
// Model, kept deliberately simple:
//  - the display starts with the 20 static colours at 0-9 and 246-255 and a
//    colour cube with a grey ramp between them (DefaultSystemColors);
//  - SYSPAL_STATIC leaves entries 10-245 to programs, SYSPAL_NOSTATIC 1-254,
//    SYSPAL_NOSTATIC256 all 256; changing the use rewrites no entry;
//  - RealizePalette gives each logical entry i the system entry i when that
//    entry is free (so a palette realized under NOSTATIC maps 1-254 to
//    themselves), the other entries the lowest free entries left (entries
//    without PC_RESERVED/PC_NOCOLLAPSE first reuse an entry of exactly their
//    colour), and with nothing free the nearest colour; every entry it takes
//    is written to the host at once. There is no foreground/background
//    distinction: the latest realization wins.
struct SystemPalette {
  uint8_t colors[256][3];  // R, G, B
  unsigned use;            // SYSPAL_STATIC, SYSPAL_NOSTATIC or SYSPAL_NOSTATIC256
};
SystemPalette& TheSystemPalette();
const uint8_t (*DefaultSystemColors())[3];
// Puts the system palette back as the display starts (tests; a host reset).
void ResetSystemPalette();
bool IsFreeSystemEntry(int index);
int NearestSystemIndex(uint8_t r, uint8_t g, uint8_t b);
// Maps `palette` into the system palette as the model above says; returns the
// number of system entries it took.
unsigned RealizeIntoSystem(PaletteObject& palette);
// System index for logical entry `index` of `palette`: its realized entry, or
// the nearest system colour while the palette is not realized.
uint8_t SystemIndexOf(const PaletteObject& palette, int index);

// Nearest entry of a logical palette (lowest index on a tie).
int NearestPaletteIndex(const PaletteObject& palette, uint8_t r, uint8_t g, uint8_t b);

// 16 bits: 5-6-5; 24: B,G,R; 32: B,G,R,0 (as a little-endian value).
constexpr uint32_t TrueColorPixel(uint8_t r, uint8_t g, uint8_t b, int bitsPixel) {
  if (bitsPixel == 16) return Rgb565(r, g, b);
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Writes a pixel value of `bytesPerPixel` bytes, little-endian.
inline void StorePixel(uint8_t* dst, uint32_t value, int bytesPerPixel) {
  for (int i = 0; i < bytesPerPixel; ++i) dst[i] = uint8_t(value >> (8 * i));
}

// How colours become pixels of a given depth. At 8 bits a colour becomes a
// system palette index: through `palette` (nearest logical entry, then its
// realized system entry) when one is given, else the nearest system colour.
struct ColorTarget {
  int bitsPixel;
  const PaletteObject* palette = nullptr;
  uint32_t Pixel(uint8_t r, uint8_t g, uint8_t b) const {
    if (bitsPixel != 8) return TrueColorPixel(r, g, b, bitsPixel);
    if (palette) return SystemIndexOf(*palette, NearestPaletteIndex(*palette, r, g, b));
    return uint32_t(NearestSystemIndex(r, g, b));
  }
};

}  // namespace winapi::gdi
