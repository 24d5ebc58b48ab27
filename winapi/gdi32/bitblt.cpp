// BitBlt with SRCCOPY between memory, display and window DCs. Each DC is seen
// as a Surface; the rectangle is clipped to both surfaces and copied straight
// between bitmap rows and the host, so a tick's transfers allocate nothing.
#include <cstring>
#include <vector>

#include "gdi32/objects.h"
#include "host.h"
#include "win/gdi.h"

namespace winapi::gdi {
namespace {

struct Surface {
  DcType type;
  uint8_t* bits = nullptr;  // memory surfaces
  int64_t stride = 0;
  int64_t width = 0, height = 0;
  int bitsPixel = 0;
  uint32_t window = 0;
};

// Window sizes belong to the host, which clips what lands outside; only the
// near edges are clipped here.
constexpr int64_t kUnbounded = int64_t(1) << 40;

Surface SurfaceOf(const DcObject& dc) {
  Surface s;
  s.type = dc.type;
  switch (dc.type) {
    case DcType::Memory:
      s.bits = dc.bitmap->Bits().data();
      s.stride = dc.bitmap->widthBytes;
      s.width = dc.bitmap->width;
      s.height = dc.bitmap->height;
      s.bitsPixel = dc.bitmap->bitsPixel;
      break;
    case DcType::Display:
      s.width = TheHost().ScreenWidth();
      s.height = TheHost().ScreenHeight();
      s.bitsPixel = TheHost().BitsPerPixel();
      break;
    case DcType::Window:
      s.width = s.height = kUnbounded;
      s.bitsPixel = TheHost().BitsPerPixel();
      s.window = dc.hostWindow;
      break;
  }
  return s;
}

// Shrinks the copy so that it lies inside both surfaces, moving both origins
// together. False when nothing is left.
bool Clip(int64_t& x, int64_t& y, int64_t& w, int64_t& h, int64_t& sx, int64_t& sy,
          const Surface& dst, const Surface& src) {
  auto clipAxis = [](int64_t& d, int64_t& s, int64_t& len, int64_t dLimit, int64_t sLimit) {
    if (s < 0) d -= s, len += s, s = 0;
    if (d < 0) s -= d, len += d, d = 0;
    if (s + len > sLimit) len = sLimit - s;
    if (d + len > dLimit) len = dLimit - d;
    return len > 0;
  };
  return clipAxis(x, sx, w, dst.width, src.width) && clipAxis(y, sy, h, dst.height, src.height);
}

// Staging rows for screen-to-screen and screen-to-window copies: grown when a
// larger copy comes, never shrunk.
std::vector<uint8_t>& Scratch() {
  static auto* scratch = new std::vector<uint8_t>;
  return *scratch;
}

void CopyMemoryRows(const Surface& dst, int64_t x, int64_t y, const Surface& src, int64_t sx,
                    int64_t sy, int64_t rowBytes, int64_t h, int bytesPerPixel) {
  uint8_t* d = dst.bits + y * dst.stride + x * bytesPerPixel;
  const uint8_t* s = src.bits + sy * src.stride + sx * bytesPerPixel;
  // Within one bitmap a copy downwards must start at the bottom row.
  if (dst.bits == src.bits && y > sy) {
    for (int64_t row = h - 1; row >= 0; --row)
      std::memmove(d + row * dst.stride, s + row * src.stride, size_t(rowBytes));
  } else {
    for (int64_t row = 0; row < h; ++row)
      std::memmove(d + row * dst.stride, s + row * src.stride, size_t(rowBytes));
  }
}

}  // namespace
}  // namespace winapi::gdi

using namespace winapi;
using namespace winapi::gdi;

BOOL WINAPI BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY,
                   DWORD rop) {
  if (rop != SRCCOPY) return FALSE;  // the only raster operation the program uses
  DcObject* dstDc = Lookup<DcObject>(hdst);
  DcObject* srcDc = Lookup<DcObject>(hsrc);
  if (!dstDc || !srcDc) return FALSE;
  // A window's own pixels are not kept anywhere we could read them back from.
  if (srcDc->type == DcType::Window) return FALSE;
  const Surface dst = SurfaceOf(*dstDc);
  const Surface src = SurfaceOf(*srcDc);
  // Device-dependent bits copy as they are: both sides need one whole-byte format.
  if (dst.bitsPixel != src.bitsPixel || dst.bitsPixel % 8 != 0) return FALSE;
  const int bpp = dst.bitsPixel / 8;

  int64_t dx = x, dy = y, w = width, h = height, sx = srcX, sy = srcY;
  if (!Clip(dx, dy, w, h, sx, sy, dst, src)) return TRUE;  // nothing visible to copy

  Host& host = TheHost();
  const int64_t rowBytes = w * bpp;
  if (src.type == DcType::Memory) {
    const uint8_t* from = src.bits + sy * src.stride + sx * bpp;
    switch (dst.type) {
      case DcType::Memory:
        CopyMemoryRows(dst, dx, dy, src, sx, sy, rowBytes, h, bpp);
        break;
      case DcType::Display:
        host.WriteScreen(int(dx), int(dy), int(w), int(h), from, int(src.stride));
        break;
      case DcType::Window:
        host.PaintWindow(dst.window, int(dx), int(dy), int(w), int(h), from, int(src.stride));
        break;
    }
    return TRUE;
  }

  // The source is the screen.
  if (dst.type == DcType::Memory) {
    host.ReadScreen(int(sx), int(sy), int(w), int(h), dst.bits + dy * dst.stride + dx * bpp,
                    int(dst.stride));
    return TRUE;
  }
  std::vector<uint8_t>& scratch = Scratch();
  if (scratch.size() < size_t(rowBytes * h)) scratch.resize(size_t(rowBytes * h));
  host.ReadScreen(int(sx), int(sy), int(w), int(h), scratch.data(), int(rowBytes));
  if (dst.type == DcType::Display)
    host.WriteScreen(int(dx), int(dy), int(w), int(h), scratch.data(), int(rowBytes));
  else
    host.PaintWindow(dst.window, int(dx), int(dy), int(w), int(h), scratch.data(), int(rowBytes));
  return TRUE;
}
