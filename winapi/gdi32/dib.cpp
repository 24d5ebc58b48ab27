// Reading packed DIBs and drawing them into the display format: ParseDib,
// the row converter, and SetDIBitsToDevice (which the program uses to redraw
// its frames through its realized palette on 8-bit displays).
#include "gdi32/dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "gdi32/objects.h"
#include "host.h"
#include "win/gdi.h"

namespace winapi::gdi {
namespace {

constexpr int64_t kMaxDibSide = 1 << 16;
constexpr uint32_t kMaxHeaderSize = 256;  // BITMAPV5HEADER is 124

uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }

}  // namespace

int DibColorCount(uint32_t clrUsed, int bitCount) {
  if (clrUsed != 0) return clrUsed > (1u << 20) ? (1 << 20) : int(clrUsed);
  switch (bitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

bool ParseDib(const uint8_t* header, size_t available, bool packed, DibView& dib) {
  if (!header || available < 40) return false;
  const uint32_t size = Read32(header);
  if (size < 40 || size > kMaxHeaderSize || size > available) return false;
  const int64_t width = int32_t(Read32(header + 4));
  const int64_t height = int32_t(Read32(header + 8));
  const int bitCount = Read16(header + 14);
  const uint32_t compression = Read32(header + 16);
  if (compression != BI_RGB) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return false;
  if (width <= 0 || width > kMaxDibSide || height == 0 || height > kMaxDibSide ||
      height < -kMaxDibSide)
    return false;
  const int colors = DibColorCount(Read32(header + 32), bitCount);
  if (colors > 256) return false;

  dib.width = int(width);
  dib.height = int(height < 0 ? -height : height);
  dib.topDown = height < 0;
  dib.bitCount = bitCount;
  dib.colorCount = colors;
  dib.colors = header + size;
  dib.stride = size_t(((width * bitCount + 31) / 32) * 4);
  dib.bits = nullptr;
  if (packed) {
    const uint64_t bitsOffset = uint64_t(size) + 4u * uint64_t(colors);
    const uint64_t bitsSize = uint64_t(dib.stride) * uint64_t(dib.height);
    if (bitsOffset > available || bitsSize > available - bitsOffset) return false;
    dib.bits = header + bitsOffset;
  }
  return true;
}

void BuildColorTable(const DibView& dib, const ColorTarget& target, uint32_t (&table)[256]) {
  const uint32_t black = target.Pixel(0, 0, 0);
  for (int i = 0; i < 256; ++i) {
    if (i < dib.colorCount) {
      const uint8_t* q = dib.colors + 4 * i;  // blue, green, red, reserved
      table[i] = target.Pixel(q[2], q[1], q[0]);
    } else {
      table[i] = black;
    }
  }
}

void BuildPaletteIndexTable(const DibView& dib, const PaletteObject& palette, int bitsPixel,
                            uint32_t (&table)[256]) {
  for (int i = 0; i < 256; ++i) {
    size_t index = i < dib.colorCount ? Read16(dib.colors + 2 * i) : 0;
    if (index >= palette.entries.size()) index = 0;
    const PaletteColor& e = palette.entries[index];
    table[i] = bitsPixel == 8 ? SystemIndexOf(palette, int(index))
                              : TrueColorPixel(e.red, e.green, e.blue, bitsPixel);
  }
}

namespace {
// One row of 8-bit indices through the colour table, for one pixel size.
template <int BytesPerPixel>
void StoreIndexedRow(const uint8_t* src, int width, const uint32_t (&table)[256], uint8_t* out) {
  if constexpr (BytesPerPixel == 4 && std::endian::native == std::endian::little) {
    for (int i = 0; i < width; ++i) std::memcpy(out + 4 * i, &table[src[i]], 4);
    return;
  }
  for (int i = 0; i < width; ++i) {
    const uint32_t value = table[src[i]];
    for (int b = 0; b < BytesPerPixel; ++b) out[BytesPerPixel * i + b] = uint8_t(value >> (8 * b));
  }
}
}  // namespace

void UnpackRows(const PackedRows& rows, int widthBytes, int bytesPerPixel, uint8_t* out,
                size_t n) {
  const DibView& dib = rows.dib;
  const PackedColors& colors = *rows.colors;
  const size_t rowBytes = size_t(widthBytes);
  uint8_t partial[kMaxPackedRowBytes];
  for (int j = 0; j < dib.height && n > 0; ++j) {
    const int stored = dib.topDown ? j : dib.height - 1 - j;
    const uint8_t* src = dib.bits + size_t(stored) * dib.stride;
    const bool whole = n >= rowBytes;
    uint8_t* to = whole ? out : partial;
    if (dib.bitCount == 8) {  // the usual frame: one lookup a pixel
      switch (bytesPerPixel) {
        case 2: StoreIndexedRow<2>(src, dib.width, colors.table, to); break;
        case 3: StoreIndexedRow<3>(src, dib.width, colors.table, to); break;
        default: StoreIndexedRow<4>(src, dib.width, colors.table, to); break;
      }
    } else {
      ConvertDibRow(dib, src, 0, dib.width, colors.table, colors.target, to, bytesPerPixel);
    }
    const size_t used = size_t(dib.width) * size_t(bytesPerPixel);
    if (rowBytes > used) std::memset(to + used, 0, rowBytes - used);
    const size_t take = whole ? rowBytes : n;
    if (!whole) std::memcpy(out, partial, take);
    out += take;
    n -= take;
  }
}

void ConvertDibRow(const DibView& dib, const uint8_t* row, int x, int count,
                   const uint32_t (&table)[256], const ColorTarget& target, uint8_t* out,
                   int bytesPerPixel) {
  // Deep DIBs on an 8-bit display search the palette per pixel; runs of one
  // colour are common, so remember the last answer.
  uint32_t lastColor = 0xFFFFFFFF, lastPixel = 0;
  auto viaTarget = [&](uint8_t r, uint8_t g, uint8_t b) {
    uint32_t color = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    if (color != lastColor) lastColor = color, lastPixel = target.Pixel(r, g, b);
    return lastPixel;
  };
  for (int i = 0; i < count; ++i) {
    const int c = x + i;
    uint32_t value;
    switch (dib.bitCount) {
      case 1:
        value = table[(row[c >> 3] >> (7 - (c & 7))) & 1];
        break;
      case 4:
        value = table[(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        value = table[row[c]];
        break;
      case 16: {  // BI_RGB 16-bit DIBs are 5-5-5
        unsigned w = Read16(row + 2 * c);
        value = viaTarget(Expand5((w >> 10) & 31), Expand5((w >> 5) & 31), Expand5(w & 31));
        break;
      }
      case 24: {
        const uint8_t* p = row + 3 * c;
        value = viaTarget(p[2], p[1], p[0]);
        break;
      }
      default: {
        const uint8_t* p = row + 4 * c;
        value = viaTarget(p[2], p[1], p[0]);
        break;
      }
    }
    StorePixel(out + size_t(i) * size_t(bytesPerPixel), value, bytesPerPixel);
  }
}

}  // namespace winapi::gdi

using namespace winapi;
using namespace winapi::gdi;

// Draws rows of a DIB into a DC. For the usual bottom-up DIB the source
// rectangle is measured from the image's lower-left corner: destination row j
// (0 at yDest) shows DIB row ySrc + height - 1 - j counted from the bottom,
// and `bits` holds rows startScan .. startScan + lines - 1 of that count.
// For a top-down DIB rows count from the top: row j shows DIB row ySrc + j.
// Pixels outside the image, the supplied rows or the surface are skipped.
int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                             UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                             UINT colorUse) {
  DcObject* dc = Lookup<DcObject>(hdc);
  DibView dib;
  if (!dc || !bits || !info || (colorUse != DIB_RGB_COLORS && colorUse != DIB_PAL_COLORS) ||
      !ParseDib(reinterpret_cast<const uint8_t*>(info), SIZE_MAX, false, dib))
    return 0;
  Host& host = TheHost();
  const int bitsPixel = dc->type == DcType::Memory ? dc->bitmap->bitsPixel : host.BitsPerPixel();
  if (bitsPixel != 8 && bitsPixel != 16 && bitsPixel != 24 && bitsPixel != 32) return 0;
  const int bpp = bitsPixel / 8;

  // The surface: the selected bitmap, or the screen or window through the host.
  int64_t surfaceW, surfaceH;
  if (dc->type == DcType::Memory) {
    surfaceW = dc->bitmap->width, surfaceH = dc->bitmap->height;
  } else if (dc->type == DcType::Display) {
    surfaceW = host.ScreenWidth(), surfaceH = host.ScreenHeight();
  } else {
    surfaceW = surfaceH = int64_t(1) << 40;  // the host clips to the window
  }

  const ColorTarget target{bitsPixel, dc->palette};
  uint32_t table[256];
  if (colorUse == DIB_PAL_COLORS)
    BuildPaletteIndexTable(dib, *dc->palette, bitsPixel, table);
  else
    BuildColorTable(dib, target, table);

  // Columns: inside the DIB, the requested width and the surface.
  int64_t i0 = 0, i1 = width;
  if (srcX < 0) i0 = -int64_t(srcX);
  if (x < 0 && -int64_t(x) > i0) i0 = -int64_t(x);
  if (int64_t(dib.width) - srcX < i1) i1 = int64_t(dib.width) - srcX;
  if (surfaceW - x < i1) i1 = surfaceW - x;
  if (i1 <= i0) return int(lines);
  const int count = int(i1 - i0);

  static auto* scratch = new std::vector<uint8_t>;  // one row for screen and window DCs
  if (dc->type != DcType::Memory && scratch->size() < size_t(count) * bpp)
    scratch->resize(size_t(count) * bpp);

  const auto* data = static_cast<const uint8_t*>(bits);
  const int64_t firstRow = startScan;
  const int64_t endRow = std::min<int64_t>(int64_t(startScan) + lines, dib.height);
  for (int64_t row = firstRow; row < endRow; ++row) {
    const int64_t j = dib.topDown ? row - srcY : int64_t(srcY) + int64_t(height) - 1 - row;
    if (j < 0 || j >= int64_t(height)) continue;
    const int64_t destY = int64_t(y) + j;
    if (destY < 0 || destY >= surfaceH) continue;
    const uint8_t* src = data + size_t(row - firstRow) * dib.stride;
    const int64_t destX = int64_t(x) + i0;
    if (dc->type == DcType::Memory) {
      uint8_t* out = dc->bitmap->Bits().data() + destY * dc->bitmap->widthBytes + destX * bpp;
      ConvertDibRow(dib, src, int(srcX + i0), count, table, target, out, bpp);
    } else {
      ConvertDibRow(dib, src, int(srcX + i0), count, table, target, scratch->data(), bpp);
      if (dc->type == DcType::Display)
        host.WriteScreen(int(destX), int(destY), count, 1, scratch->data(), count * bpp);
      else
        host.PaintWindow(dc->hostWindow, int(destX), int(destY), count, 1, scratch->data(),
                         count * bpp);
    }
  }
  return int(lines);
}
