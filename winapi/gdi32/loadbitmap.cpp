// Bitmap resources: LoadBitmapA and LoadImageA(IMAGE_BITMAP) read an RT_BITMAP
// packed DIB from the program's module and make a device-dependent bitmap in
// the display's format that remembers its resource name (for the frame trace).
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi32/dib.h"
#include "gdi32/objects.h"
#include "host.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace winapi::gdi {
namespace {

void Name(BitmapObject& bm, LPCSTR name) {
  if (IS_INTRESOURCE(name))
    std::snprintf(bm.resourceName, sizeof bm.resourceName, "#%u", unsigned(LOWORD(name)));
  else
    std::snprintf(bm.resourceName, sizeof bm.resourceName, "%s", name);
}

// The display colours of a DIB's colour table. A program's frames mostly share
// one table, so the last one made is kept and handed out again.
std::shared_ptr<const PackedColors> ColorsFor(const DibView& dib, int bitsPixel) {
  struct Kept {
    std::vector<uint8_t> key;
    std::shared_ptr<const PackedColors> colors;
  };
  static auto* kept = new Kept;  // never destroyed, like the layer
  std::vector<uint8_t> key(dib.colors, dib.colors + size_t(dib.colorCount) * 4);
  key.push_back(uint8_t(bitsPixel));
  if (kept->colors && key == kept->key) return kept->colors;
  auto colors = std::make_shared<PackedColors>();
  colors->target = ColorTarget{bitsPixel};
  BuildColorTable(dib, colors->target, colors->table);
  kept->key = std::move(key);
  kept->colors = colors;
  return colors;
}

BitmapObject* LoadResourceBitmap(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  HRSRC found = FindResourceA(instance, name, RT_BITMAP);
  if (!found) return nullptr;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
  const DWORD size = SizeofResource(instance, found);
  DibView dib;
  if (!data || !ParseDib(data, size, true, dib)) return nullptr;

  const int bitsPixel = TheHost().BitsPerPixel();
  // Indexed rows on a true-colour display stay in the module, converted as
  // they are read; the colour table is fixed there (no system palette).
  if ((bitsPixel == 16 || bitsPixel == 24 || bitsPixel == 32) && dib.bitCount <= 8 &&
      WidthBytes(dib.width, bitsPixel) <= kMaxPackedRowBytes) {
    auto rows = std::make_shared<PackedRows>();
    rows->dib = dib;
    rows->colors = ColorsFor(dib, bitsPixel);
    BitmapObject* bm = NewBitmap(dib.width, dib.height, bitsPixel, std::move(rows));
    if (bm) Name(*bm, name);
    return bm;
  }
  BitmapObject* bm = NewBitmap(dib.width, dib.height, bitsPixel);
  if (!bm) return nullptr;
  // At 8 bits each colour takes the nearest entry of the system palette as it
  // is now; a program that wants exact colours redraws through its palette.
  // Depths without a byte-per-channel layout we know keep blank bits.
  if (bitsPixel == 8 || bitsPixel == 16 || bitsPixel == 24 || bitsPixel == 32) {
    const ColorTarget target{bitsPixel};
    uint32_t table[256];
    BuildColorTable(dib, target, table);
    for (int j = 0; j < dib.height; ++j) {
      const int stored = dib.topDown ? j : dib.height - 1 - j;
      ConvertDibRow(dib, dib.bits + size_t(stored) * dib.stride, 0, dib.width, table, target,
                    bm->pixels.data() + size_t(j) * size_t(bm->widthBytes), bitsPixel / 8);
    }
  }
  Name(*bm, name);
  return bm;
}

}  // namespace
}  // namespace winapi::gdi

using namespace winapi;
using namespace winapi::gdi;

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  BitmapObject* bm = LoadResourceBitmap(instance, name);
  return bm ? static_cast<HBITMAP>(bm->handle) : nullptr;
}

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                         UINT flags) {
  // Bitmaps from the module only: this layer reads no image files, and icons
  // and cursors come through LoadIconA/LoadCursorA.
  if (type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE)) return nullptr;
  BitmapObject* bm = LoadResourceBitmap(instance, name);
  if (!bm) return nullptr;
  // No stretching: a size other than the stored one is refused.
  if ((width != 0 && width != bm->width) || (height != 0 && height != bm->height)) {
    RemoveHandle(bm->handle);
    return nullptr;
  }
  return bm->handle;
}
