// The program's coordinates on the root: the scale (--scale, KIBBO_SCALE, the
// desktop's Xft.dpi), the mapping root = monitor origin + scale * program, and
// the Host calls that take or give coordinates, which map them and call the
// host's root-pixel work. At scale 1 they only add the origin: no copy.
// Start at ChooseScale, then PaintWindow and ReadScreen.
#include "x11host.h"  // first: host.h before Xlib, whose None is a macro

#include <X11/Xresource.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace winapi {

namespace {

constexpr int kMaxScale = 16;
// The smallest screen the program is given: its largest window (a 64x40
// frame with the window's margin of 4 on each side) must fit on it.
constexpr int kMinScreenW = 72, kMinScreenH = 48;

int x11Saturate(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

int x11FloorDiv(long long a, int b) {
  long long q = a / b;
  if (a % b != 0 && a < 0) q--;
  return x11Saturate(q);
}

// A whole number from 1 to kMaxScale, and nothing else (no sign, no spaces).
bool x11ParseScale(const char* text, int& scale) {
  if (!text || !*text || std::strlen(text) > 3) return false;
  int v = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  if (v < 1 || v > kMaxScale) return false;
  scale = v;
  return true;
}

// Xft.dpi from the X resources (the RESOURCE_MANAGER text of the root), as
// desktops set it for a screen of many dots per inch; 0 when it is not there
// or not a number of dots.
double x11ResourceDpi(const char* resources) {
  if (!resources || !*resources) return 0;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 0;
  char* type = nullptr;
  XrmValue value{};
  double dpi = 0;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const std::string text(value.addr, value.size ? value.size - 1 : 0);
    char* end = nullptr;
    dpi = std::strtod(text.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) end++;
    if (!end || end == text.c_str() || *end || !std::isfinite(dpi) || dpi <= 0 || dpi > 1e5) dpi = 0;
  }
  XrmDestroyDatabase(db);
  return dpi;
}

// Along one axis: the part of a program span [start, start + size) whose
// blocks lie whole on a root of `rootSize` pixels, the program's origin at
// `rootStart`; false when none does. `d` is where it starts inside the span.
bool x11ClipBlocks(int rootStart, int rootSize, int scale, int& start, int& size, int& d) {
  const int first = x11FloorDiv(-(long long)rootStart + scale - 1, scale);  // first whole block
  const int end = x11FloorDiv((long long)rootSize - rootStart, scale);     // past the last
  const int a = std::max(start, first);
  const int b = int(std::min<long long>((long long)start + size, end));
  if (b <= a) return false;
  d = a - start;
  start = a;
  size = b - a;
  return true;
}

template <int B>
void x11EnlargeBy(const uint8_t* src, int srcStride, int w, int h, int s, uint8_t* dst,
                  int dstStride) {
  const size_t rowBytes = size_t(w) * size_t(s) * B;
  for (int y = 0; y < h; y++) {
    const uint8_t* from = src + size_t(y) * size_t(srcStride);
    uint8_t* row = dst + size_t(y) * size_t(s) * size_t(dstStride);
    uint8_t* to = row;
    for (int x = 0; x < w; x++, from += B)
      for (int k = 0; k < s; k++, to += B) std::memcpy(to, from, B);
    for (int k = 1; k < s; k++) std::memcpy(row + size_t(k) * size_t(dstStride), row, rowBytes);
  }
}

template <int B>
void x11ReduceBy(const uint8_t* src, int srcStride, int w, int h, int s, uint8_t* dst,
                 int dstStride) {
  for (int y = 0; y < h; y++) {
    const uint8_t* from = src + size_t(y) * size_t(s) * size_t(srcStride);
    uint8_t* to = dst + size_t(y) * size_t(dstStride);
    for (int x = 0; x < w; x++, to += B, from += size_t(s) * B) std::memcpy(to, from, B);
  }
}

}  // namespace

void x11Enlarge(const uint8_t* src, int srcStride, int w, int h, int bytes, int scale,
                uint8_t* dst, int dstStride) {
  switch (bytes) {
    case 2: return x11EnlargeBy<2>(src, srcStride, w, h, scale, dst, dstStride);
    case 3: return x11EnlargeBy<3>(src, srcStride, w, h, scale, dst, dstStride);
    case 4: return x11EnlargeBy<4>(src, srcStride, w, h, scale, dst, dstStride);
  }
}

void x11Reduce(const uint8_t* src, int srcStride, int w, int h, int bytes, int scale,
               uint8_t* dst, int dstStride) {
  switch (bytes) {
    case 2: return x11ReduceBy<2>(src, srcStride, w, h, scale, dst, dstStride);
    case 3: return x11ReduceBy<3>(src, srcStride, w, h, scale, dst, dstStride);
    case 4: return x11ReduceBy<4>(src, srcStride, w, h, scale, dst, dstStride);
  }
}

int x11ChooseScale(const char* asked, const char* resources, int width, int height,
                   std::string& message) {
  message.clear();
  int scale = 1;
  std::string from;
  if (asked && *asked) {
    if (x11ParseScale(asked, scale)) {
      from = "asked";
    } else {
      message = "KIBBO_SCALE=" + std::string(asked) + " is not a scale (a whole number from 1 to " +
                std::to_string(kMaxScale) + ")";
    }
  }
  if (from.empty()) {
    if (const double dpi = x11ResourceDpi(resources); dpi > 0) {
      scale = int(std::clamp(std::lround(dpi / 96.0), 1l, long(kMaxScale)));
      from = "Xft.dpi " + std::to_string(std::lround(dpi));
    }
  }
  const int fits = std::max(1, std::min(width / kMinScreenW, height / kMinScreenH));
  if (scale > fits) {
    if (!message.empty()) message += "; ";
    message += "scale " + std::to_string(scale) + (from == "asked" ? "" : " (from " + from + ")") +
               " would leave a screen of " + std::to_string(width / scale) + "x" +
               std::to_string(height / scale) + " on this " + std::to_string(width) + "x" +
               std::to_string(height) + " monitor, too small for the dog";
    scale = fits;
  }
  if (!message.empty()) message += "; using scale " + std::to_string(scale);
  return scale;
}

// Once, when the host opens, for the monitor it shows on.
void X11Host::ChooseScale() {
  std::string message;
  view_.scale = x11ChooseScale(std::getenv("KIBBO_SCALE"), XResourceManagerString(dpy_), view_.w,
                               view_.h, message);
  if (!message.empty()) std::fprintf(stderr, "kibbo: %s\n", message.c_str());
}

// --- The mapping ------------------------------------------------------------------

int X11Host::RootX(int x) const { return x11Saturate(view_.x + (long long)view_.scale * x); }
int X11Host::RootY(int y) const { return x11Saturate(view_.y + (long long)view_.scale * y); }
int X11Host::RootLength(int n) const { return x11Saturate((long long)view_.scale * n); }

void X11Host::ToProgramPoint(int& x, int& y) const {
  x = x11FloorDiv((long long)x - view_.x, view_.scale);
  y = x11FloorDiv((long long)y - view_.y, view_.scale);
}

// --- Windows ----------------------------------------------------------------------

HostWindowId X11Host::CreateWindow(WindowRole role, int x, int y, int w, int h) {
  return CreateRootWindow(role, RootX(x), RootY(y), RootLength(w), RootLength(h));
}

void X11Host::PlaceWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking) {
  PlaceRootWindow(id, RootX(x), RootY(y), RootLength(w), RootLength(h), stacking);
}

// Every pixel of the program's picture becomes a scale x scale block of the
// window's: the part that lies on the window is enlarged into one scratch
// buffer, kept from paint to paint.
void X11Host::PaintWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src,
                          int srcStride) {
  const int s = view_.scale;
  if (s == 1) return PaintRootWindow(id, x, y, w, h, src, srcStride);
  const X11Window* win = Find(id);
  if (!win || !src || !format_.Drawn()) return;
  const int bytes = format_.hostBpp / 8;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<long long>((long long)x + w, (win->w + s - 1) / s));
  const int y1 = int(std::min<long long>((long long)y + h, (win->h + s - 1) / s));
  if (x1 <= x0 || y1 <= y0) return;
  src += size_t(y0 - y) * size_t(srcStride) + size_t(x0 - x) * size_t(bytes);
  const int bigW = (x1 - x0) * s, bigH = (y1 - y0) * s, bigStride = bigW * bytes;
  view_.scratch.resize(size_t(bigStride) * size_t(bigH));
  x11Enlarge(src, srcStride, x1 - x0, y1 - y0, bytes, s, view_.scratch.data(), bigStride);
  PaintRootWindow(id, x0 * s, y0 * s, bigW, bigH, view_.scratch.data(), bigStride);
}

HostWindowId X11Host::WindowAt(int x, int y) { return RootWindowAt(RootX(x), RootY(y)); }

// --- The screen ---------------------------------------------------------------------

// See-through, the program reads the backdrop wherever it looks. Copying, it
// reads the screen at full size and keeps one pixel of every block.
void X11Host::ReadScreen(int x, int y, int w, int h, uint8_t* dst, int dstStride) {
  const int s = view_.scale;
  if (s == 1) return ReadRoot(RootX(x), RootY(y), w, h, dst, dstStride);
  if (w <= 0 || h <= 0 || !dst) return;
  if (dead_ || !format_.Drawn() || look_.mode == X11Presentation::SeeThrough)
    return ReadRoot(0, 0, w, h, dst, dstStride);  // no place to read: the backdrop, or zeros
  const int bytes = format_.hostBpp / 8;
  QuerySize();
  int cx = x, cy = y, cw = w, ch = h, dx = 0, dy = 0;
  const bool some = x11ClipBlocks(view_.x, lastWidth_, s, cx, cw, dx) &&
                    x11ClipBlocks(view_.y, lastHeight_, s, cy, ch, dy);
  if (!some || cw != w || ch != h)  // the part off the screen reads as 0
    for (int r = 0; r < h; r++) std::memset(dst + size_t(r) * size_t(dstStride), 0, size_t(w) * size_t(bytes));
  if (!some) return;
  const int bigW = cw * s, bigH = ch * s, bigStride = bigW * bytes;
  view_.scratch.resize(size_t(bigStride) * size_t(bigH));
  ReadRoot(RootX(cx), RootY(cy), bigW, bigH, view_.scratch.data(), bigStride);
  x11Reduce(view_.scratch.data(), bigStride, cw, ch, bytes, s,
            dst + size_t(dy) * size_t(dstStride) + size_t(dx) * size_t(bytes), dstStride);
}

void X11Host::WriteScreen(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  const int s = view_.scale;
  if (s == 1) return WriteRoot(RootX(x), RootY(y), w, h, src, srcStride);
  // See-through the screen is never written (WriteRoot says why).
  if (dead_ || !src || !format_.Drawn() || w <= 0 || h <= 0 ||
      look_.mode == X11Presentation::SeeThrough)
    return;
  const int bytes = format_.hostBpp / 8;
  QuerySize();
  int cx = x, cy = y, cw = w, ch = h, dx = 0, dy = 0;
  if (!x11ClipBlocks(view_.x, lastWidth_, s, cx, cw, dx) ||
      !x11ClipBlocks(view_.y, lastHeight_, s, cy, ch, dy))
    return;
  const int bigW = cw * s, bigH = ch * s, bigStride = bigW * bytes;
  view_.scratch.resize(size_t(bigStride) * size_t(bigH));
  x11Enlarge(src + size_t(dy) * size_t(srcStride) + size_t(dx) * size_t(bytes), srcStride, cw, ch,
             bytes, s, view_.scratch.data(), bigStride);
  WriteRoot(RootX(cx), RootY(cy), bigW, bigH, view_.scratch.data(), bigStride);
}

}  // namespace winapi
