// Device-dependent bitmaps: CreateCompatibleBitmap and the raw bits through
// GetBitmapBits/SetBitmapBits (top-down rows padded to 2 bytes, the layout the
// bitmap keeps internally, so both are one copy and allocate nothing).
#include <algorithm>
#include <cstring>

#include "gdi32/dib.h"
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
  size_t n = std::min(bm->ByteCount(), size_t(size));
  if (bm->packed)
    UnpackRows(*bm->packed, bm->widthBytes, bm->bitsPixel / 8, static_cast<uint8_t*>(bits), n);
  else
    std::memcpy(bits, bm->pixels.data(), n);
  return LONG(n);
}

LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  BitmapObject* bm = Lookup<BitmapObject>(bitmap);
  if (!bm || !bits) return 0;
  size_t n = std::min(bm->ByteCount(), size_t(size));
  std::memcpy(bm->Bits().data(), bits, n);
  return LONG(n);
}

std::vector<uint8_t>& BitmapObject::Bits() {
  if (packed) {
    pixels.resize(ByteCount());
    UnpackRows(*packed, widthBytes, bitsPixel / 8, pixels.data(), pixels.size());
    packed.reset();
  }
  return pixels;
}
