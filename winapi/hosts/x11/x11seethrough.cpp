// The see-through presentation of the pet window: the program's screen reads
// get a backdrop colour of the host's choosing, and the window shows those
// backdrop pixels as holes, so whatever lies beneath shows through for real.
// Start at ChoosePresentation, then SeeThroughPaint and SendHoles.
#include "x11host.h"  // first: host.h before Xlib, whose None is a macro

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "rgb565.h"
#include <unordered_set>

#include "gdi32/dib.h"
#include "kernel32/resources.h"

namespace winapi {

namespace {

constexpr uint16_t kBitmapType = 2;  // RT_BITMAP

// Every pixel value, at this depth of the layer, that a bitmap resource of the
// program can hold: the colour tables of indexed bitmaps (every entry, used or
// not) and the pixels of deeper ones.
struct TakenColours {
  std::vector<bool> in16 = std::vector<bool>(65536);
  std::unordered_set<uint32_t> in24;
  bool Has(uint32_t pixel, int bpp) const { return bpp == 16 ? in16[pixel & 0xffff] : in24.count(pixel) > 0; }
  void Add(uint32_t pixel, int bpp) {
    if (bpp == 16)
      in16[pixel & 0xffff] = true;
    else
      in24.insert(pixel & 0xffffff);
  }
};

TakenColours x11TakenColours(int bpp) {
  TakenColours taken;
  const gdi::ColorTarget target{bpp};
  const int bytes = bpp / 8;
  std::vector<uint8_t> row;
  for (const resfile::Resource& r : ProgramResources().all()) {
    if (r.type.isName() || r.type.ordinal != kBitmapType) continue;
    gdi::DibView dib;
    if (!gdi::ParseDib(r.data, r.size, true, dib)) continue;
    uint32_t table[256];
    gdi::BuildColorTable(dib, target, table);
    if (dib.bitCount <= 8) {
      for (int i = 0; i < dib.colorCount && i < 256; i++) taken.Add(table[i], bpp);
      continue;
    }
    row.resize(size_t(dib.width) * size_t(bytes));
    for (int y = 0; y < dib.height; y++) {
      gdi::ConvertDibRow(dib, dib.bits + size_t(y) * dib.stride, 0, dib.width, table, target,
                         row.data(), bytes);
      for (int x = 0; x < dib.width; x++) {
        uint32_t v = 0;
        for (int b = 0; b < bytes && b < 3; b++) v |= uint32_t(row[size_t(x) * bytes + b]) << (8 * b);
        taken.Add(v, bpp);
      }
    }
  }
  return taken;
}

// Reads one pixel of the layer's format as a value (the fourth byte of a
// 32-bit pixel is no part of its colour).
inline uint32_t x11HostPixel(const uint8_t* p, int bytes) {
  if (bytes == 2) return uint32_t(p[0] | p[1] << 8);
  return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
}

inline void x11HostRgb(const uint8_t* p, int bytes, unsigned& r, unsigned& g, unsigned& b) {
  if (bytes == 2) {
    const Rgb888 c = Rgb565Colour(LoadRgb565(p));
    r = c.r;
    g = c.g;
    b = c.b;
  } else {
    r = p[2];
    g = p[1];
    b = p[0];
  }
}

}  // namespace

// Candidates run from magenta through nearby colours, in steps that stay
// apart after a reduction to 5-6-5, so a 16-bit display has as many as a
// 24-bit one.
bool x11ChooseBackdrop(int bpp, uint32_t& pixel, uint8_t (&rgb)[3]) {
  if (bpp != 16 && bpp != 24 && bpp != 32) return false;
  const TakenColours taken = x11TakenColours(bpp);
  for (int r = 255; r >= 0; r -= 8)
    for (int b = 255; b >= 0; b -= 8)
      for (int g = 0; g < 256; g += 4) {
        uint32_t v = gdi::TrueColorPixel(uint8_t(r), uint8_t(g), uint8_t(b), bpp);
        if (taken.Has(v, bpp)) continue;
        pixel = v;
        rgb[0] = uint8_t(r);
        rgb[1] = uint8_t(g);
        rgb[2] = uint8_t(b);
        return true;
      }
  return false;
}

void x11HolesMask(const uint8_t* picture, int w, int h, int bpp, uint32_t backdrop,
                  std::vector<uint8_t>& mask) {
  const int bytes = bpp / 8;
  mask.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < mask.size(); i++)
    mask[i] = x11HostPixel(picture + i * size_t(bytes), bytes) != backdrop;
}

// Each row's runs of shown pixels; a row equal to the row above grows that
// row's band instead of starting one.
void x11MaskRectangles(const std::vector<uint8_t>& mask, int w, int h,
                       std::vector<XRectangle>& rects) {
  rects.clear();
  size_t bandStart = 0;
  for (int y = 0; y < h; y++) {
    const uint8_t* row = mask.data() + size_t(y) * size_t(w);
    if (y > 0 && rects.size() > bandStart && std::memcmp(row, row - w, size_t(w)) == 0) {
      for (size_t i = bandStart; i < rects.size(); i++) rects[i].height++;
      continue;
    }
    bandStart = rects.size();
    for (int x = 0; x < w;) {
      if (!row[x]) {
        x++;
        continue;
      }
      int start = x;
      while (x < w && row[x]) x++;
      rects.push_back({short(start), short(y), static_cast<unsigned short>(x - start), 1});
    }
  }
}

// The mode asked for (KIBBO_DESKTOP, set by `kibbo --desktop=...`), if this
// server and this program allow it.
void X11Host::ChoosePresentation() {
  look_.mode = X11Presentation::Copy;
  const char* asked = std::getenv("KIBBO_DESKTOP");
  std::string_view want = asked && *asked ? asked : "see-through";
  if (want == "copy") return;
  if (want != "see-through")
    std::fprintf(stderr, "kibbo: KIBBO_DESKTOP=%s is not a presentation (see-through, copy); "
                 "using see-through\n", asked);
  if (!format_.Drawn()) return;  // the program refuses this display anyway
  if (!XShapeQueryExtension(dpy_, &look_.shapeEvent, &look_.shapeError)) {
    std::fprintf(stderr, "kibbo: the X server has no SHAPE extension; the pet copies the screen\n");
    return;
  }
  if (!x11ChooseBackdrop(format_.hostBpp, look_.backdrop, look_.backdropRgb)) {
    std::fprintf(stderr, "kibbo: no colour is free for the see-through backdrop; the pet copies "
                 "the screen\n");
    return;
  }
  look_.mode = X11Presentation::SeeThrough;
  char cm[32];
  std::snprintf(cm, sizeof cm, "_NET_WM_CM_S%d", screen_);
  look_.cmSelection = XInternAtom(dpy_, cm, False);
  CheckComposited();
  XVisualInfo vi;
  if (XMatchVisualInfo(dpy_, screen_, 32, TrueColor, &vi) && vi.red_mask == 0xff0000 &&
      vi.green_mask == 0x00ff00 && vi.blue_mask == 0x0000ff) {
    look_.argbVisual = vi.visual;
    look_.argbColormap = XCreateColormap(dpy_, root_, vi.visual, AllocNone);
  }
}

void X11Host::CheckComposited() {
  constexpr uint32_t kRecheckMs = 2000;
  const uint32_t now = TickCount();
  if (look_.compositedAt && now - look_.compositedAt < kRecheckMs) return;
  look_.compositedAt = now ? now : 1;
  look_.composited = XGetSelectionOwner(dpy_, look_.cmSelection) != 0;
}

// On the ARGB visual when the server has one: compositors (Xwayland among
// them) blend by alpha. The window starts with an empty shape of the kind
// SendHoles keeps (bounding or input), so nothing shows before the first
// paint; an ARGB window's background is transparent, for the moments the
// server repaints it itself.
Window X11Host::CreateSeeThroughWindow(int x, int y, int w, int h, XSetWindowAttributes& a,
                                       unsigned long valueMask, bool& argb) {
  argb = look_.argbVisual != nullptr;
  Window xid;
  if (argb) {
    a.colormap = look_.argbColormap;
    a.background_pixel = 0;
    valueMask = (valueMask & ~CWBackPixmap) | CWBackPixel | CWColormap;
    xid = XCreateWindow(dpy_, root_, x, y, unsigned(w), unsigned(h), 0, 32, InputOutput,
                        look_.argbVisual, valueMask, &a);
    if (xid && !look_.argbGc) look_.argbGc = XCreateGC(dpy_, xid, 0, nullptr);
  } else {
    xid = XCreateWindow(dpy_, root_, x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
                        InputOutput, CopyFromParent, valueMask, &a);
  }
  if (!xid) return 0;
  const Atom kind = !argb || !look_.composited ? ShapeBounding : ShapeInput;  // as SendHoles
  XShapeCombineRectangles(dpy_, xid, int(kind), 0, 0, nullptr, 0, ShapeSet, YXBanded);
  return xid;
}

// Both presentations: compositors draw no shadow around the pet (picom and
// xcompmgr read _COMPTON_SHADOW), and tests and curious users can read which
// presentation a pet window uses, with its backdrop colour.
void X11Host::MarkPresentation(X11Window& win) {
  long noShadow = 0;
  XChangeProperty(dpy_, win.xid, atoms_[ComptonShadow], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&noShadow), 1);
  char text[32];
  if (win.seeThrough)
    std::snprintf(text, sizeof text, "see-through #%02x%02x%02x", look_.backdropRgb[0],
                  look_.backdropRgb[1], look_.backdropRgb[2]);
  else
    std::snprintf(text, sizeof text, "copy");
  XChangeProperty(dpy_, win.xid, atoms_[Presentation], XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<unsigned char*>(text), int(std::strlen(text)));
}

// What the program reads of the screen in this presentation: the backdrop,
// everywhere (our own windows included, whose pictures are the backdrop
// wherever they show no pet).
void X11Host::FillBackdrop(int w, int h, uint8_t* dst, int dstStride) {
  const int bytes = format_.hostBpp / 8;
  for (int y = 0; y < h; y++) {
    uint8_t* d = dst + size_t(y) * size_t(dstStride);
    for (int x = 0; x < w; x++, d += bytes) {
      d[0] = uint8_t(look_.backdrop);
      d[1] = uint8_t(look_.backdrop >> 8);
      if (bytes >= 3) d[2] = uint8_t(look_.backdrop >> 16);
      if (bytes == 4) d[3] = 0;
    }
  }
}

// A see-through window placed anew shows the screen beneath, all holes, until
// it is painted (as a window moved with SWP_NOCOPYBITS shows what lay there).
void X11Host::SeeThroughBacking(X11Window& win, int w, int h) {
  if (!win.holes) win.holes = std::make_unique<X11Holes>();
  X11Holes& holes = *win.holes;
  const int bytes = format_.hostBpp / 8;
  holes.blankPending = false;
  holes.picture.resize(size_t(w) * size_t(h) * size_t(bytes));
  FillBackdrop(w, h, holes.picture.data(), w * bytes);
  const bool allHoles = holes.mask.size() == size_t(w) * size_t(h) &&
                        std::find(holes.mask.begin(), holes.mask.end(), 1) == holes.mask.end();
  if (!allHoles) {
    holes.mask.assign(size_t(w) * size_t(h), 0);
    holes.maskSent = false;
  }
  if (!win.backing || win.backing->width != w || win.backing->height != h) {
    if (win.backing) XDestroyImage(win.backing);
    win.backing = nullptr;
    XImage* img = win.argb ? XCreateImage(dpy_, look_.argbVisual, 32, ZPixmap, 0, nullptr,
                                          unsigned(w), unsigned(h), 32, 0)
                           : NewImage(w, h);
    if (!img) return;
    if (win.argb) {
      img->data = static_cast<char*>(std::calloc(size_t(img->bytes_per_line), size_t(h)));
      if (!img->data) {
        XDestroyImage(img);
        return;
      }
    }
    win.backing = img;
  }
  std::memset(win.backing->data, 0, size_t(win.backing->bytes_per_line) * size_t(h));
  win.painted = true;
}

// A move keeps the window's size: its picture becomes all holes only if
// something shows it before a paint covers it all, which mostly follows at
// once (and then the holes are sent again only if the outline changed).
void X11Host::SeeThroughMoved(X11Window& win, int w, int h) {
  if (win.holes && win.backing && win.backing->width == w && win.backing->height == h)
    win.holes->blankPending = true;
  else
    SeeThroughBacking(win, w, h);
}

// Keeps the picture in the layer's format, turns the painted part into the
// window's pixels (alpha 0 and black where the backdrop is) and sends the
// holes when they changed.
void X11Host::SeeThroughPaint(X11Window& win, int x, int y, int w, int h, const uint8_t* src,
                              int srcStride) {
  const bool whole = x == 0 && y == 0 && w == win.w && h == win.h;
  if (!win.holes || !win.backing || (win.holes->blankPending && !whole))
    SeeThroughBacking(win, win.w, win.h);
  win.holes->blankPending = false;
  if (!win.backing) return;
  X11Holes& holes = *win.holes;
  const int bytes = format_.hostBpp / 8;
  const size_t rowBytes = size_t(win.w) * size_t(bytes);
  XImage* img = win.backing;
  for (int r = 0; r < h; r++) {
    uint8_t* pic = holes.picture.data() + size_t(y + r) * rowBytes + size_t(x) * size_t(bytes);
    const uint8_t* s = src + size_t(r) * size_t(srcStride);
    std::memcpy(pic, s, size_t(w) * size_t(bytes));
    if (!win.argb) {
      x11FromHost(format_, img, x, y + r, w, 1, s, srcStride);
      continue;
    }
    const bool lsb = img->byte_order == LSBFirst && img->bits_per_pixel == 32;
    auto* out = reinterpret_cast<uint8_t*>(img->data) + size_t(y + r) * size_t(img->bytes_per_line) +
                size_t(x) * 4;
    for (int c = 0; c < w; c++, s += bytes, out += 4) {
      unsigned red = 0, green = 0, blue = 0, alpha = 0;
      if (x11HostPixel(s, bytes) != look_.backdrop) {
        x11HostRgb(s, bytes, red, green, blue);
        alpha = 255;
      }
      if (lsb) {
        out[0] = uint8_t(blue);
        out[1] = uint8_t(green);
        out[2] = uint8_t(red);
        out[3] = uint8_t(alpha);
      } else {
        XPutPixel(img, x + c, y + r, alpha << 24 | red << 16 | green << 8 | blue);
      }
    }
  }
  x11HolesMask(holes.picture.data(), win.w, win.h, format_.hostBpp, look_.backdrop,
               holes.scratch);
  if (holes.scratch != holes.mask) {
    holes.mask.swap(holes.scratch);
    holes.maskSent = false;
  }
  win.painted = true;
}

// The window's shape becomes its shown pixels, so the desktop shows through
// the holes and clicks there reach what lies beneath. Where nothing else makes
// the holes (a server without a compositor, a window without alpha) that is
// the bounding shape, which bounds input too. Under a compositor an ARGB
// window keeps its whole rectangle, shows its holes by alpha and takes an
// input shape: drawing is clipped to the bounding shape, and a compositor
// that ignores it (Xwayland's) would go on showing whatever a pixel held when
// the shape last left it out.
void X11Host::SendHoles(X11Window& win) {
  if (!win.holes) return;
  X11Holes& holes = *win.holes;
  CheckComposited();
  const bool cut = !win.argb || !look_.composited;
  if (holes.maskSent && cut == holes.boundingCut) return;
  std::vector<XRectangle>& rects = holes.rects;
  x11MaskRectangles(holes.mask, win.w, win.h, rects);
  XRectangle* r = rects.empty() ? nullptr : rects.data();
  const int n = int(rects.size());
  if (cut) {
    XShapeCombineRectangles(dpy_, win.xid, ShapeBounding, 0, 0, r, n, ShapeSet, YXBanded);
    if (holes.inputCut) XShapeCombineMask(dpy_, win.xid, ShapeInput, 0, 0, None, ShapeSet);
  } else {
    if (holes.boundingCut) XShapeCombineMask(dpy_, win.xid, ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineRectangles(dpy_, win.xid, ShapeInput, 0, 0, r, n, ShapeSet, YXBanded);
  }
  holes.boundingCut = cut;
  holes.inputCut = !cut;
  holes.maskSent = true;
}

}  // namespace winapi
