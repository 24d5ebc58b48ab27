// Objects in general: the stock objects, SelectObject, DeleteObject,
// GetObjectA and the GDI object count. Start at SelectObject; the rules for
// bitmaps (one DC at a time, no deletion while selected) live there and in
// DeleteObject.
#include <cstring>
#include <memory>

#include "gdi32/objects.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace winapi::gdi {
namespace {

// Largest bitmap we agree to make: far above any screen, far below trouble.
constexpr int64_t kMaxBitmapBytes = int64_t(256) << 20;

// Built once by the constructor below: the 1x1 bitmap of new memory DCs, the default palette and
// the stock brushes. `handles` is indexed by GetStockObject's index, and slots for which nothing
// is made here stay null.
struct StockObjects {
  BitmapObject* bitmap;
  PaletteObject* palette;
  void* handles[DEFAULT_GUI_FONT + 1] = {};

  StockObjects() {
    auto bm = std::make_unique<BitmapObject>();
    bm->stock = true;
    bm->width = bm->height = 1;
    bm->bitsPixel = 1;
    bm->widthBytes = WidthBytes(1, 1);
    // One row of WidthBytes(1, 1) = 2 bytes (1 bit padded to 16 bits), zeroed, so the bitmap holds
    // a single zero pixel.
    bm->pixels.assign(size_t(bm->widthBytes), 0);
    bitmap = Register(std::move(bm));

    // The default palette: the 20 static colours, where the display keeps them.
    auto pal = std::make_unique<PaletteObject>();
    pal->stock = true;
    pal->realized = true;
    static constexpr uint8_t kStatic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    for (int i = 0; i < 20; ++i) {
      pal->entries.push_back({kStatic[i][0], kStatic[i][1], kStatic[i][2], 0});
      // The low ten static colours sit at system entries 0-9 and the high ten at 246-255: i = 10
      // gives 236 + 10 = 246, and i = 19 gives 255. This matches the layout in syspal.cpp.
      pal->toSystem.push_back(uint8_t(i < 10 ? i : 236 + i));
    }
    palette = Register(std::move(pal));
    // Only the palette's handle goes into the table; the stock bitmap is reached through
    // StockBitmap(), not through GetStockObject.
    handles[DEFAULT_PALETTE] = palette->handle;

    struct StockBrush {
      int index;
      uint8_t grey;
      bool hollow;
    };
    static constexpr StockBrush kBrushes[] = {
        {WHITE_BRUSH, 255, false}, {LTGRAY_BRUSH, 192, false}, {GRAY_BRUSH, 128, false},
        {DKGRAY_BRUSH, 64, false}, {BLACK_BRUSH, 0, false},    {NULL_BRUSH, 0, true},
    };
    for (const StockBrush& entry : kBrushes) {
      auto brush = std::make_unique<BrushObject>();
      brush->stock = true;
      // Each stock brush is a grey, with all three channels set to the same value; NULL_BRUSH also
      // has grey 0 but is marked hollow.
      brush->red = brush->green = brush->blue = entry.grey;
      brush->hollow = entry.hollow;
      handles[entry.index] = Register(std::move(brush))->handle;
    }
  }
};

StockObjects& Stock() {
  static StockObjects* stock = new StockObjects;  // never destroyed, never counted
  return *stock;
}

}  // namespace

BitmapObject* StockBitmap() { return Stock().bitmap; }
PaletteObject* DefaultPalette() { return Stock().palette; }

void* StockObjectHandle(int index) {
  // The index is checked against the table's size, so an out-of-range index gives null instead of
  // reading past `handles`.
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return Stock().handles[index];
}

BitmapObject* NewBitmap(int width, int height, int bitsPixel,
                        std::shared_ptr<const PackedRows> rows) {
  if (width <= 0 || height <= 0 || bitsPixel <= 0 || bitsPixel > 32) return nullptr;
  // Uses the same padding as WidthBytes, but in 64 bits and before the size check. For example,
  // width 3 at 24 bits is 72 bits, rounded up to 80 bits, which is 10 bytes per row.
  const int64_t rowBytes = ((int64_t(width) * bitsPixel + 15) / 16) * 2;
  const int64_t bytes = rowBytes * height;
  // The limit is checked on the unpacked size even when packed rows are supplied.
  if (bytes > kMaxBitmapBytes) return nullptr;
  auto bm = std::make_unique<BitmapObject>();
  bm->width = width;
  bm->height = height;
  bm->bitsPixel = bitsPixel;
  bm->widthBytes = WidthBytes(width, bitsPixel);
  // With packed rows no pixel buffer is allocated here; otherwise every row starts as zero bytes.
  if (rows)
    bm->packed = std::move(rows);
  else
    bm->pixels.assign(size_t(bytes), 0);
  return Register(std::move(bm));
}

void InitDc(DcObject& dc) {
  dc.palette = DefaultPalette();
  dc.brush = StockObjectHandle(WHITE_BRUSH);
  dc.font = nullptr;
  // Only memory DCs hold a bitmap selection; display and window DCs keep a null bitmap.
  dc.bitmap = dc.type == DcType::Memory ? StockBitmap() : nullptr;
}

void ReleaseSelections(DcObject& dc) {
  // Stock objects carry no selection bookkeeping, so only non-stock bitmaps and palettes are
  // released before InitDc puts the defaults back.
  if (dc.bitmap && !dc.bitmap->stock) dc.bitmap->selectedInto = nullptr;
  if (dc.palette && !dc.palette->stock) --dc.palette->selectCount;
  InitDc(dc);
}

}  // namespace winapi::gdi

using namespace winapi;
using namespace winapi::gdi;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object) {
  DcObject* dc = Lookup<DcObject>(hdc);
  Object* o = LookupHandle(object);
  if (!dc || !o) return nullptr;
  switch (o->kind) {
    case Kind::Bitmap: {
      auto* bm = static_cast<BitmapObject*>(o);
      // A bitmap can only be selected into a memory DC.
      if (dc->type != DcType::Memory) return nullptr;
      if (bm->selectedInto && bm->selectedInto != dc) return nullptr;  // one DC at a time
      BitmapObject* previous = dc->bitmap;
      // Selecting the bitmap the DC already holds changes nothing and returns that bitmap's own
      // handle.
      if (previous != bm) {
        if (!previous->stock) previous->selectedInto = nullptr;
        dc->bitmap = bm;
        if (!bm->stock) bm->selectedInto = dc;
      }
      return previous->handle;
    }
    case Kind::Brush: {
      void* previous = dc->brush;
      // Brushes and fonts are stored as bare handles with no count, so DeleteObject does not see
      // these selections.
      dc->brush = object;
      return previous;
    }
    case Kind::Font: {
      void* previous = dc->font;
      dc->font = object;
      return previous;
    }
    default:
      return nullptr;  // palettes go through SelectPalette
  }
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  Object* o = LookupHandle(object);
  // DC handles and non-GDI kinds are refused here.
  if (!o || !IsGdiKind(o->kind) || o->kind == Kind::DC) return FALSE;
  if (o->stock) return TRUE;  // harmless, and nothing is freed
  // A bitmap still selected into a memory DC, or a palette with a positive select count, is not
  // deleted: the call returns FALSE and the object stays.
  if (o->kind == Kind::Bitmap && static_cast<BitmapObject*>(o)->selectedInto) return FALSE;
  if (o->kind == Kind::Palette && static_cast<PaletteObject*>(o)->selectCount > 0) return FALSE;
  return RemoveHandle(object) ? TRUE : FALSE;
}

int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) {
  Object* o = LookupHandle(object);
  if (!o) return 0;
  if (o->kind == Kind::Bitmap) {
    const auto* bm = static_cast<const BitmapObject*>(o);
    // With no buffer the call reports the size it would fill: sizeof(BITMAP) for a bitmap,
    // sizeof(WORD) for a palette.
    if (!buffer) return int(sizeof(BITMAP));
    if (size <= 0) return 0;
    BITMAP info = {};
    info.bmType = 0;
    info.bmWidth = bm->width;
    info.bmHeight = bm->height;
    info.bmWidthBytes = bm->widthBytes;
    info.bmPlanes = 1;
    info.bmBitsPixel = WORD(bm->bitsPixel);
    info.bmBits = nullptr;
    // A short buffer gets the leading bytes of the structure, and the return value is the count
    // actually copied.
    size_t n = size_t(size) < sizeof info ? size_t(size) : sizeof info;
    std::memcpy(buffer, &info, n);
    return int(n);
  }
  if (o->kind == Kind::Palette) {
    if (!buffer) return int(sizeof(WORD));
    if (size < int(sizeof(WORD))) return 0;
    // For a palette only its entry count is written, as one WORD.
    WORD count = WORD(static_cast<const PaletteObject*>(o)->entries.size());
    std::memcpy(buffer, &count, sizeof count);
    return int(sizeof count);
  }
  return 0;
}

HGDIOBJ WINAPI GetStockObject(int index) { return StockObjectHandle(index); }

DWORD WINAPI GetGuiResources(HANDLE process, DWORD flags) {
  // Only this process exists for us; GetCurrentProcess's pseudo-handle names it.
  (void)process;
  // Any flag other than GR_GDIOBJECTS yields 0.
  if (flags == GR_GDIOBJECTS) return DWORD(CountGdiObjects());
  return 0;
}
