// The X11 host's pixels: the display's format, reads and writes of the root
// window, and MIT-SHM transfers through one reused segment.
// Start at ProbeFormat, then ReadRoot/WriteRoot and FetchRoot/PutImage.
#include "x11host.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace winapi {

namespace {

constexpr size_t kShmLimit = 64u << 20;  // bigger transfers go without shared memory

unsigned x11To8(unsigned long v, int bits) {
  if (bits >= 8) return unsigned(v >> (bits - 8));
  unsigned max = (1u << bits) - 1;
  return unsigned((v * 255 + max / 2) / max);
}

unsigned long x11From8(unsigned v, int bits) {
  unsigned long max = (1ul << bits) - 1;
  return (v * max + 127) / 255;
}

}  // namespace

void X11Host::ProbeFormat() {
  X11Format& f = format_;
  f.visual = DefaultVisual(dpy_, screen_);
  f.depth = DefaultDepth(dpy_, screen_);
  int bpp = 0, n = 0;
  if (XPixmapFormatValues* pf = XListPixmapFormats(dpy_, &n)) {
    for (int i = 0; i < n; i++)
      if (pf[i].depth == f.depth) bpp = pf[i].bits_per_pixel;
    XFree(pf);
  }
  f.hostBpp = 4;
  if (f.visual->c_class != TrueColor) return;  // palettes and DirectColor ramps: not drawn
  const unsigned long masks[3] = {f.visual->red_mask, f.visual->green_mask,
                                  f.visual->blue_mask};
  for (int c = 0; c < 3; c++) {
    f.mask[c] = masks[c];
    if (!masks[c]) return;
    f.shift[c] = __builtin_ctzl(masks[c]);
    f.bits[c] = __builtin_popcountl(masks[c]);
  }
  if ((f.depth == 15 || f.depth == 16) && bpp == 16)
    f.hostBpp = 16;
  else if (f.depth >= 24 && (bpp == 32 || (bpp == 24 && f.depth == 24)))
    f.hostBpp = bpp;
  else
    return;
  bool standard = f.hostBpp == 16
                      ? masks[0] == 0xf800 && masks[1] == 0x07e0 && masks[2] == 0x001f
                      : masks[0] == 0xff0000 && masks[1] == 0x00ff00 && masks[2] == 0x0000ff;
  f.identical = standard && ImageByteOrder(dpy_) == LSBFirst;
}

// --- Conversion between the layer's bytes and X images -------------------------

void x11ToHost(const X11Format& f, const XImage* img, int sx, int sy, int w, int h, uint8_t* dst,
               int dstStride) {
  const int B = f.hostBpp / 8;
  if (f.identical) {
    for (int y = 0; y < h; y++)
      std::memcpy(dst + y * dstStride,
                  img->data + (sy + y) * img->bytes_per_line + sx * B, size_t(w) * B);
    return;
  }
  for (int y = 0; y < h; y++) {
    uint8_t* d = dst + y * dstStride;
    for (int x = 0; x < w; x++, d += B) {
      unsigned long p = XGetPixel(const_cast<XImage*>(img), sx + x, sy + y);
      unsigned c[3];
      for (int i = 0; i < 3; i++) c[i] = x11To8((p & f.mask[i]) >> f.shift[i], f.bits[i]);
      if (B == 2) {
        unsigned v = (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3;
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
      } else {
        d[0] = uint8_t(c[2]);
        d[1] = uint8_t(c[1]);
        d[2] = uint8_t(c[0]);
        if (B == 4) d[3] = 0;
      }
    }
  }
}

void x11FromHost(const X11Format& f, XImage* img, int dx, int dy, int w, int h,
                 const uint8_t* src, int srcStride) {
  const int B = f.hostBpp / 8;
  if (f.identical) {
    for (int y = 0; y < h; y++)
      std::memcpy(img->data + (dy + y) * img->bytes_per_line + dx * B, src + y * srcStride,
                  size_t(w) * B);
    return;
  }
  for (int y = 0; y < h; y++) {
    const uint8_t* s = src + y * srcStride;
    for (int x = 0; x < w; x++, s += B) {
      unsigned c[3];
      if (B == 2) {
        unsigned v = s[0] | s[1] << 8;
        c[0] = ((v >> 11) * 255 + 15) / 31;
        c[1] = ((v >> 5 & 63) * 255 + 31) / 63;
        c[2] = ((v & 31) * 255 + 15) / 31;
      } else {
        c[0] = s[2];
        c[1] = s[1];
        c[2] = s[0];
      }
      unsigned long p = 0;
      for (int i = 0; i < 3; i++) p |= x11From8(c[i], f.bits[i]) << f.shift[i];
      XPutPixel(img, dx + x, dy + y, p);
    }
  }
}

void x11CopyRect(const XImage* src, int sx, int sy, XImage* dst, int dx, int dy, int w, int h) {
  if (src->bits_per_pixel % 8 == 0 && src->bits_per_pixel == dst->bits_per_pixel) {
    const int B = src->bits_per_pixel / 8;
    for (int y = 0; y < h; y++)
      std::memcpy(dst->data + (dy + y) * dst->bytes_per_line + dx * B,
                  src->data + (sy + y) * src->bytes_per_line + sx * B, size_t(w) * B);
    return;
  }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      XPutPixel(dst, dx + x, dy + y, XGetPixel(const_cast<XImage*>(src), sx + x, sy + y));
}

// --- The screen ------------------------------------------------------------------

// The root's size: asked of the server once, then followed through the
// root's ConfigureNotify, which TrackTopLevel reads (x11stack.cpp). The pet asks
// for it several times a tick, and each question would be a round trip.
void X11Host::QuerySize() {
  if (sizeKnown_ || dead_) return;
  Window r;
  int x, y;
  unsigned w, h, border, depth;
  if (XGetGeometry(dpy_, root_, &r, &x, &y, &w, &h, &border, &depth)) {
    lastWidth_ = int(w);
    lastHeight_ = int(h);
    sizeKnown_ = true;
  }
}

int X11Host::BitsPerPixel() { return format_.hostBpp; }

// Intersects a rectangle with the screen; (dx, dy) is where the part that
// remains starts inside the caller's rectangle.
bool X11Host::ClipToScreen(int& x, int& y, int& w, int& h, int& dx, int& dy) {
  QuerySize();
  const int sw = lastWidth_, sh = lastHeight_;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = int(std::min<long>(long(x) + w, sw)), y1 = int(std::min<long>(long(y) + h, sh));
  if (x1 <= x0 || y1 <= y0) return false;
  dx = x0 - x;
  dy = y0 - y;
  x = x0;
  y = y0;
  w = x1 - x0;
  h = y1 - y0;
  return true;
}

void X11Host::ReadRoot(int x, int y, int w, int h, uint8_t* dst, int dstStride) {
  if (w <= 0 || h <= 0 || !dst) return;
  const int askedW = w, askedH = h;
  auto clear = [&] {
    const size_t rowBytes = (size_t(askedW) * format_.hostBpp + 7) / 8;
    for (int r = 0; r < askedH; r++) std::memset(dst + r * dstStride, 0, rowBytes);
  };
  if (!dead_ && format_.Drawn() && look_.mode == X11Presentation::SeeThrough) {
    FillBackdrop(w, h, dst, dstStride);  // no trip to the server
    return;
  }
  int dx, dy;
  if (dead_ || !format_.Drawn() || !ClipToScreen(x, y, w, h, dx, dy)) {
    clear();
    return;
  }
  if (w != askedW || h != askedH) clear();  // the part off the screen reads as 0
  bool shm;
  XImage* img = FetchRoot(x, y, w, h, shm);
  if (!img) {
    clear();
    return;
  }
  x11ToHost(format_, img, 0, 0, w, h, dst + dy * dstStride + dx * (format_.hostBpp / 8),
            dstStride);
  KeepRecentRead(img, x, y, w, h);
  DropImage(img, shm);
}

// Each tick the pet reads the screen at its window's next place and then moves
// the window there, which must show that same screen: one read serves both.
void X11Host::KeepRecentRead(const XImage* img, int x, int y, int w, int h) {
  if (!recent_.img || recent_.img->width != w || recent_.img->height != h) {
    if (recent_.img) XDestroyImage(recent_.img);
    recent_.img = NewImage(w, h);
    if (!recent_.img) return;
  }
  x11CopyRect(img, 0, 0, recent_.img, 0, 0, w, h);
  recent_.x = x;
  recent_.y = y;
  recent_.w = w;
  recent_.h = h;
  recent_.nextRequest = NextRequest(dpy_);
  recent_.tick = TickCount();
}

// The recent read stands for the screen while nothing was sent to the server
// since (our own requests could have changed the screen) and only a moment
// passed (other clients draw too, but no sooner than they could have drawn
// just after a fresh read).
bool X11Host::FromRecentRead(int x, int y, int w, int h, XImage* dst, int dx, int dy) {
  constexpr uint32_t kFreshMs = 20;
  if (!recent_.img || recent_.x != x || recent_.y != y || recent_.w != w || recent_.h != h ||
      recent_.nextRequest != NextRequest(dpy_) || TickCount() - recent_.tick > kFreshMs)
    return false;
  x11CopyRect(recent_.img, 0, 0, dst, dx, dy, w, h);
  return true;
}

// Paints over every window, as drawing on Windows' display context does; the
// windows beneath repaint themselves when they are next exposed.
void X11Host::WriteRoot(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  int dx, dy;
  if (dead_ || !src || !format_.Drawn() || w <= 0 || h <= 0 || !ClipToScreen(x, y, w, h, dx, dy))
    return;
  // See-through, the screen the program knows is the backdrop, and what it
  // puts back (the pixels under the pet, at exit) is that backdrop: painting
  // it would leave a trace where the desktop shows through.
  if (look_.mode == X11Presentation::SeeThrough || OverHiddenPet(x, y, w, h)) return;
  XImage* img = NewImage(w, h);
  if (!img) return;
  x11FromHost(format_, img, 0, 0, w, h, src + dy * srcStride + dx * (format_.hostBpp / 8),
              srcStride);
  ShowPendingBackings();  // painted over, not painted over by a later request
  PutImage(root_, rootGc_, img, 0, 0, x, y, w, h);
  XDestroyImage(img);
  Flush();
}

// Only TrueColor displays are drawn, so there is no hardware palette to set.
void X11Host::SetSystemPalette(const uint8_t (*)[3], int, int) {}

// --- Images and transfers ----------------------------------------------------------

XImage* X11Host::NewImage(int w, int h) {
  XImage* img = XCreateImage(dpy_, format_.visual, unsigned(format_.depth), ZPixmap, 0, nullptr,
                             unsigned(w), unsigned(h), 32, 0);
  if (!img) return nullptr;
  img->data = static_cast<char*>(std::calloc(size_t(img->bytes_per_line), size_t(h)));
  if (!img->data) {
    XDestroyImage(img);
    return nullptr;
  }
  return img;
}

// The root's pixels in an on-screen rectangle: what the screen shows, our own
// windows included. With MIT-SHM the image lives in the shared segment and is
// good until the next transfer.
// The image header of a shared read is kept for the next read of the same
// size (the pet's, every tick), so a read allocates nothing.
XImage* X11Host::FetchRoot(int x, int y, int w, int h, bool& shm) {
  shm = false;
  ShowPendingBackings();  // the screen read must show our windows as they stand
  if (shmUsable_) {
    XImage*& img = shmReadImage_;
    if (img && (img->width != w || img->height != h)) {
      XFree(img);
      img = nullptr;
    }
    if (!img)
      img = XShmCreateImage(dpy_, format_.visual, unsigned(format_.depth), ZPixmap, nullptr,
                            &shm_, unsigned(w), unsigned(h));
    if (img && EnsureShm(size_t(img->bytes_per_line) * size_t(h))) {
      img->data = shm_.shmaddr;
      if (XShmGetImage(dpy_, root_, img, x, y, AllPlanes)) {
        shmPutPending_ = false;  // the reply came: the server is done with the segment
        shm = true;
        return img;
      }
    }
  }
  return XGetImage(dpy_, root_, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
}

void X11Host::DropImage(XImage* img, bool shm) {
  if (!shm) XDestroyImage(img);  // a shared read's header is kept, its pixels are the segment's
}

// Small pictures (the pet's window) go through the socket: a shared segment
// would have to wait for the server to finish reading it before its next use,
// a round trip each time. Large ones (a dialog, the whole screen) go through
// shared memory.
void X11Host::PutImage(Drawable d, GC gc, XImage* src, int sx, int sy, int dx, int dy, int w,
                       int h) {
  constexpr size_t kShmPutFrom = 64u << 10;
  if (shmUsable_ && src->depth == format_.depth &&
      size_t(w) * size_t(h) * size_t(src->bits_per_pixel) / 8 >= kShmPutFrom) {
    XImage* img = XShmCreateImage(dpy_, format_.visual, unsigned(format_.depth), ZPixmap,
                                  nullptr, &shm_, unsigned(w), unsigned(h));
    if (img && EnsureShm(size_t(img->bytes_per_line) * size_t(h))) {
      if (shmPutPending_) XSync(dpy_, False);  // don't write while the server reads
      img->data = shm_.shmaddr;
      x11CopyRect(src, sx, sy, img, 0, 0, w, h);
      XShmPutImage(dpy_, d, gc, img, 0, 0, dx, dy, unsigned(w), unsigned(h), False);
      shmPutPending_ = true;
      XFree(img);
      return;
    }
    if (img) XFree(img);
  }
  XPutImage(dpy_, d, gc, src, sx, sy, dx, dy, unsigned(w), unsigned(h));
}

bool X11Host::EnsureShm(size_t bytes) {
  if (!shmUsable_ || bytes == 0 || bytes > kShmLimit) return false;
  if (bytes <= shmSize_) return true;
  ReleaseShm();
  bytes = std::max(bytes, size_t(256) << 10);
  shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm_.shmid < 0) {
    shmUsable_ = false;
    return false;
  }
  shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
  if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    shmUsable_ = false;
    return false;
  }
  shm_.readOnly = False;
  shmAttachFailed_ = false;
  XShmAttach(dpy_, &shm_);
  XSync(dpy_, False);
  shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go of it
  if (shmAttachFailed_) {
    shmdt(shm_.shmaddr);
    shmUsable_ = false;
    return false;
  }
  shmSize_ = bytes;
  return true;
}

void X11Host::ReleaseShm() {
  if (!shmSize_) return;
  XShmDetach(dpy_, &shm_);
  XSync(dpy_, False);
  shmdt(shm_.shmaddr);
  shmSize_ = 0;
  shmPutPending_ = false;
}

}  // namespace winapi
