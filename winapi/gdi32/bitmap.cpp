// Device-dependent bitmaps: CreateCompatibleBitmap and the raw bits through
// GetBitmapBits/SetBitmapBits (top-down rows padded to 2 bytes, the layout the
// bitmap keeps internally, so both are one copy and allocate nothing).
#include <cstring>

#include "gdi32/objects.h"
#include "host.h"
#include "win/gdi.h"

using namespace winapi;
using namespace winapi::gdi;

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DcObject* dc = Lookup<DcObject>(hdc);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) {
    BitmapObject* bm = NewBitmap(1, 1, 1);  // Windows' answer to an empty size
    return bm ? static_cast<HBITMAP>(bm->handle) : nullptr;
  }
  // A memory DC makes bitmaps like the one it holds: a fresh memory DC still
  // holds its 1x1 monochrome bitmap, so it makes monochrome ones, as on Windows.
  const int bits = dc->type == DcType::Memory ? dc->bitmap->bitsPixel : TheHost().BitsPerPixel();
  BitmapObject* bm = NewBitmap(width, height, bits);
  return bm ? static_cast<HBITMAP>(bm->handle) : nullptr;
}

LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  BitmapObject* bm = Lookup<BitmapObject>(bitmap);
  if (!bm) return 0;
  // Each read of a resource bitmap is a frame shown; tests and tools follow them.
  if (bm->resourceName[0]) TheHost().Trace("frame", {{"name", bm->resourceName}});
  if (!bits || size <= 0) return 0;
  size_t n = bm->bits.size() < size_t(size) ? bm->bits.size() : size_t(size);
  std::memcpy(bits, bm->bits.data(), n);
  return LONG(n);
}

LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObject* bm = Lookup<BitmapObject>(bitmap);
  if (!bm || !bits) return 0;
  size_t n = bm->bits.size() < size_t(size) ? bm->bits.size() : size_t(size);
  std::memcpy(bm->bits.data(), bits, n);
  return LONG(n);
}
