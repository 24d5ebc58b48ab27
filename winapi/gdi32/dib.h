// Device-independent bitmaps as the layer reads them: a BITMAPINFOHEADER, its
// colour table and rows of 1, 4, 8, 16, 24 or 32 bits (BI_RGB). Start at
// ParseDib; ConvertDibRow turns one stored row into display-format pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gdi32/pixels.h"

namespace winapi::gdi {

struct DibView {
  int width = 0;
  int height = 0;        // rows, always positive
  bool topDown = false;  // a negative biHeight: first stored row is the top one
  int bitCount = 0;
  int colorCount = 0;              // entries in the colour table
  const uint8_t* colors = nullptr;  // RGBQUADs, or WORD indices for DIB_PAL_COLORS
  const uint8_t* bits = nullptr;    // first stored row (packed DIBs only)
  size_t stride = 0;                // stored row length, padded to 4 bytes
};

// The rows of a packed resource bitmap (see BitmapObject::packed): indexed
// DIBs whose display rows are at most this long.
constexpr int kMaxPackedRowBytes = 2048;
struct PackedColors {
  ColorTarget target;
  uint32_t table[256];
};
struct PackedRows {
  DibView dib;
  std::shared_ptr<const PackedColors> colors;  // shared by bitmaps of one colour table
};
// The first `n` bytes of the bitmap's rows (top-down, `widthBytes` each, the
// padding zero) into `out`.
void UnpackRows(const PackedRows& rows, int widthBytes, int bytesPerPixel, uint8_t* out, size_t n);

// The colour count rule: biClrUsed when set, else 2, 16 or 256 for 1, 4 and
// 8 bits, and no table above that.
int DibColorCount(uint32_t clrUsed, int bitCount);

// Reads the header and colour table at `header`; when `packed`, the bits
// follow the table and must lie within `available` bytes. False (and no read
// past `available`) for anything else than an uncompressed DIB of a size we
// can hold.
bool ParseDib(const uint8_t* header, size_t available, bool packed, DibView& dib);

// Display pixel of each colour-table entry (256 slots; missing entries black).
void BuildColorTable(const DibView& dib, const ColorTarget& target, uint32_t (&table)[256]);
// The same for DIB_PAL_COLORS: the table holds indices into `palette`.
void BuildPaletteIndexTable(const DibView& dib, const PaletteObject& palette, int bitsPixel,
                            uint32_t (&table)[256]);

// Converts pixels [x, x + count) of one stored row into `out`, `bytesPerPixel`
// bytes each. Tables from above serve DIBs up to 8 bits; deeper ones go
// through `target` pixel by pixel.
void ConvertDibRow(const DibView& dib, const uint8_t* row, int x, int count,
                   const uint32_t (&table)[256], const ColorTarget& target, uint8_t* out,
                   int bytesPerPixel);

}  // namespace winapi::gdi
