// The objects behind GDI handles: device contexts, bitmaps, palettes, brushes,
// and the stock objects every new DC starts with. Start at DcObject; the rest
// of the layer (user32's controls) may include this to draw without tracing.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "handles.h"

namespace winapi::gdi {

struct DcObject;
struct PackedRows;  // dib.h

// A device-dependent bitmap in the display's format: rows top-down, each row
// `widthBytes` long (padded to an even count), exactly as GetBitmapBits gives them.
struct BitmapObject : Object {
  static constexpr Kind kKind = Kind::Bitmap;
  BitmapObject() : Object(kKind) {}
  void* handle = nullptr;
  int width = 0;
  int height = 0;
  int bitsPixel = 0;
  int widthBytes = 0;
  // The rows, made from `packed` at the first call.
  std::vector<uint8_t>& Bits();
  size_t ByteCount() const { return size_t(widthBytes) * size_t(height); }
  std::vector<uint8_t> pixels;  // through Bits()
  // A resource bitmap on a display of 16 bits or more keeps the resource's own
  // rows (in the module, which lives as long as the process) and its colour
  // table in the display's format. GetBitmapBits converts on the way out;
  // `pixels` is only made when something draws with the bitmap or into it.
  // Sprite frames then take a quarter of the memory.
  std::shared_ptr<const PackedRows> packed;
  DcObject* selectedInto = nullptr;  // the one memory DC holding it (stock bitmaps: none)
  // Resource name for bitmaps made by LoadBitmapA/LoadImageA; empty otherwise.
  char resourceName[32] = {};
};

struct PaletteColor {
  uint8_t red, green, blue, flags;
};

struct PaletteObject : Object {
  static constexpr Kind kKind = Kind::Palette;
  PaletteObject() : Object(kKind) {}
  void* handle = nullptr;
  std::vector<PaletteColor> entries;
  // System palette index of each entry, as the last RealizePalette mapped it.
  std::vector<uint8_t> toSystem;
  bool realized = false;
  int selectCount = 0;  // DCs that have it selected; it cannot be deleted meanwhile
};

struct BrushObject : Object {
  static constexpr Kind kKind = Kind::Brush;
  BrushObject() : Object(kKind) {}
  void* handle = nullptr;
  uint8_t red = 0, green = 0, blue = 0;
  bool hollow = false;
};

enum class DcType : uint8_t {
  Display,  // CreateDCA("DISPLAY"), or GetDC(null): the whole screen
  Memory,   // CreateCompatibleDC: draws into its selected bitmap
  Window,   // GetDC(window): the window's client area
};

struct DcObject : Object {
  static constexpr Kind kKind = Kind::DC;
  DcObject() : Object(kKind) {}
  void* handle = nullptr;
  DcType type = DcType::Memory;
  BitmapObject* bitmap = nullptr;    // memory DCs: always set (the stock 1x1 at first)
  PaletteObject* palette = nullptr;  // the stock default palette at first
  void* brush = nullptr;
  void* font = nullptr;
  uint32_t hostWindow = 0;  // window DCs
  bool pooled = false;      // a cached window DC, handed out by GetDC
  bool inUse = false;
};

// Stock objects, made on first use and never freed.
BitmapObject* StockBitmap();  // the 1x1 monochrome bitmap of a new memory DC
PaletteObject* DefaultPalette();
void* StockObjectHandle(int index);  // GetStockObject's table; null for kinds we lack

// Puts a new object in the handle table and records its handle in it.
template <class T>
T* Register(std::unique_ptr<T> object) {
  T* raw = object.get();
  raw->handle = AddHandle(std::move(object));
  return raw;
}

// Attaches a DC's default selections (palette, brush; memory DCs: stock bitmap).
void InitDc(DcObject& dc);
// Drops a DC's selections so the objects it held can be deleted again.
void ReleaseSelections(DcObject& dc);

// Bytes per row of a device-dependent bitmap: padded to a multiple of 2.
constexpr int WidthBytes(int width, int bitsPixel) {
  return static_cast<int>(((static_cast<int64_t>(width) * bitsPixel + 15) / 16) * 2);
}

// Makes a bitmap object (zeroed bits) and registers it; null when the size is
// unreasonable.
// Blank rows, unless `rows` is given: then the bitmap shows them (packed).
BitmapObject* NewBitmap(int width, int height, int bitsPixel,
                        std::shared_ptr<const PackedRows> rows = nullptr);

}  // namespace winapi::gdi
