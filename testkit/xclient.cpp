// XClient over Xlib: reading the root into a Picture through the visual's
// masks, backgrounds the server paints, and window queries that survive
// windows going away under them. Start with XClient::Open.
#include "testkit/xclient.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "testkit/process.h"

namespace testkit {

namespace {

// Shared by every XErrorTrap: each trap remembers the count at its start and reports only the
// errors that arrived since, so traps can nest.
int trappedErrors = 0;
// Returning 0 lets Xlib carry on after the error instead of the default handler ending the
// process.
int CountError(Display*, XErrorEvent*) {
  trappedErrors++;
  return 0;
}

// One channel of a pixel under `mask`, scaled to 0..255.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // A visual without this channel has a zero mask, and `__builtin_ctzl` of zero is undefined, so
  // it must be caught before the shift.
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long max = mask >> shift;
  // With a 5-6-5 red mask 0xF800, shift is 11 and max is 31; a field of 16 gives 16*255/31 = 131,
  // and a full field of 31 gives 255.
  return uint32_t(((pixel & mask) >> shift) * 255 / max);
}

// An 8-bit channel value placed under `mask`.
unsigned long Place(uint32_t value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long max = mask >> shift;
  // The inverse of Channel, rounded to the nearest level: with max 31, value 128 gives
  // (3968+127)/255 = 16 and 255 gives 31.
  return ((value * max + 127) / 255) << shift;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* dpy) : dpy_(dpy) {
  // Syncing first lets errors from requests made before the trap reach the previous handler, not
  // this one.
  XSync(dpy_, False);
  previous_ = XSetErrorHandler(CountError);
  before_ = trappedErrors;
}

XErrorTrap::~XErrorTrap() {
  // The round trip delivers errors from requests made inside the scope while CountError still
  // counts them; only then is the old handler put back.
  XSync(dpy_, False);
  XSetErrorHandler(previous_);
}

int XErrorTrap::errors() {
  XSync(dpy_, False);
  return trappedErrors - before_;
}

std::unique_ptr<XClient> XClient::Open(const std::string& display, std::string& error,
                                       int timeoutMs) {
  std::unique_ptr<XClient> c(new XClient);
  c->name_ = display;
  // Retries every 50 ms; the assignment inside the lambda leaves `dpy_` set on success, and the
  // result of Eventually is not needed because `dpy_` is checked below.
  Eventually([&] { return (c->dpy_ = XOpenDisplay(display.c_str())) != nullptr; }, timeoutMs, 50);
  if (!c->dpy_) {
    error = "cannot open X display " + display;
    return nullptr;
  }
  return c;
}

XClient::~XClient() {
  // When Open gives up, the half-built client is destroyed here with a null display.
  if (dpy_) XCloseDisplay(dpy_);
}

int XClient::Width() const { return DisplayWidth(dpy_, DefaultScreen(dpy_)); }
int XClient::Height() const { return DisplayHeight(dpy_, DefaultScreen(dpy_)); }
int XClient::Depth() const { return DefaultDepth(dpy_, DefaultScreen(dpy_)); }

unsigned long XClient::PixelOf(uint32_t rgb) const {
  const Visual* v = DefaultVisual(dpy_, DefaultScreen(dpy_));
  // On a 24-bit visual with masks 0xFF0000, 0xFF00 and 0xFF, 0xFF8000 places 255, 128 and 0 and
  // comes back as 0xFF8000.
  return Place(rgb >> 16 & 0xFF, v->red_mask) | Place(rgb >> 8 & 0xFF, v->green_mask) |
         Place(rgb & 0xFF, v->blue_mask);
}

Picture XClient::ReadRoot() {
  const int w = Width(), h = Height();
  XImage* img = nullptr;
  {
    // The trap ends and syncs before `img` is checked, so a refused XGetImage is counted and
    // returns null instead of ending the process.
    XErrorTrap trap(dpy_);
    img = XGetImage(dpy_, root(), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  }
  if (!img) return {};
  Picture p(w, h);
  const unsigned long rm = img->red_mask, gm = img->green_mask, bm = img->blue_mask;
  // Only here do the image's bytes already match the picture's 0xRRGGBB words, so whole rows can
  // be copied.
  const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst &&
                      rm == 0xFF0000 && gm == 0xFF00 && bm == 0xFF;
  for (int y = 0; y < h; y++) {
    // Rows may be padded, so each row starts at `bytes_per_line` steps, not at width*bytes per
    // pixel.
    const char* row = img->data + size_t(y) * size_t(img->bytes_per_line);
    uint32_t* out = p.pixels.data() + size_t(y) * size_t(w);
    if (direct) {
      std::memcpy(out, row, size_t(w) * 4);
      // The top byte is padding or alpha and is cleared so pixels compare as plain RGB.
      for (int x = 0; x < w; x++) out[x] &= 0xFFFFFF;
    } else if (img->bits_per_pixel == 16 && img->byte_order == LSBFirst) {
      for (int x = 0; x < w; x++) {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        out[x] = Channel(v, rm) << 16 | Channel(v, gm) << 8 | Channel(v, bm);
      }
    } else {
      // Any other depth or byte order goes through XGetPixel, which is slower but reads any
      // layout.
      for (int x = 0; x < w; x++) {
        const unsigned long v = XGetPixel(img, x, y);
        out[x] = Channel(v, rm) << 16 | Channel(v, gm) << 8 | Channel(v, bm);
      }
    }
  }
  XDestroyImage(img);
  return p;
}

namespace {

// A pixmap of the screen's depth holding `p`.
Pixmap PixmapOf(XClient& c, const Picture& p) {
  Display* d = c.dpy();
  const int s = DefaultScreen(d);
  XImage* img = XCreateImage(d, DefaultVisual(d, s), unsigned(c.Depth()), ZPixmap, 0, nullptr,
                             unsigned(p.width), unsigned(p.height), 32, 0);
  // XCreateImage was given no data and a stride of 0, so Xlib works out `bytes_per_line`; the
  // buffer is then sized from it and zeroed.
  img->data = static_cast<char*>(std::calloc(size_t(img->bytes_per_line), size_t(p.height)));
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) XPutPixel(img, x, y, c.PixelOf(p.At(x, y)));
  Pixmap pm = XCreatePixmap(d, c.root(), unsigned(p.width), unsigned(p.height), unsigned(c.Depth()));
  GC gc = XCreateGC(d, pm, 0, nullptr);
  XPutImage(d, pm, gc, img, 0, 0, 0, 0, unsigned(p.width), unsigned(p.height));
  XFreeGC(d, gc);
  XDestroyImage(img);
  // The caller owns the returned pixmap; the GC and the client-side image are freed here.
  return pm;
}

}  // namespace

void XClient::ShowDesktop(const Picture& desktop) {
  Pixmap pm = PixmapOf(*this, desktop);
  // The pixmap is not freed: other clients find it by the ids in the properties below, so `kept_`
  // holds it for the connection's life.
  XSetWindowBackgroundPixmap(dpy_, root(), pm);
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    // Xlib takes 32-bit property data as an array of longs, hence the long.
    const long id = long(pm);
    XChangeProperty(dpy_, root(), XInternAtom(dpy_, name, False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
  }
  kept_.push_back(pm);
  // Clearing makes the server repaint the root with the new background now, and the sync finishes
  // that before returning.
  XClearWindow(dpy_, root());
  XSync(dpy_, False);
}

Window XClient::OpenWindow(const Rect& place, const Picture& content) {
  Pixmap pm = PixmapOf(*this, content);
  XSetWindowAttributes a{};
  a.background_pixmap = pm;
  // Override-redirect keeps a window manager from reparenting or moving this window.
  a.override_redirect = True;
  Window w = XCreateWindow(dpy_, root(), place.x, place.y, unsigned(place.w), unsigned(place.h), 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWOverrideRedirect, &a);
  XFreePixmap(dpy_, pm);  // the window keeps its own reference
  XMapRaised(dpy_, w);
  XSync(dpy_, False);
  return w;
}

Window XClient::OpenManagedWindow(const std::string& name, const Rect& place, uint32_t rgb) {
  XSetWindowAttributes a{};
  a.background_pixel = PixelOf(rgb);
  Window w = XCreateWindow(dpy_, root(), place.x, place.y, unsigned(place.w), unsigned(place.h), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
  XStoreName(dpy_, w, name.c_str());
  XClassHint cls = {const_cast<char*>("testkit"), const_cast<char*>("Testkit")};
  XSetClassHint(dpy_, w, &cls);
  XSizeHints* size = XAllocSizeHints();
  // User-specified position and size ask the manager to keep the place given.
  size->flags = USPosition | USSize;
  size->x = place.x;
  size->y = place.y;
  size->width = place.w;
  size->height = place.h;
  XSetWMNormalHints(dpy_, w, size);
  XFree(size);
  Atom del = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy_, w, &del, 1);
  XMapRaised(dpy_, w);
  XSync(dpy_, False);
  return w;
}

std::vector<Window> XClient::TopLevels() {
  std::vector<Window> found;
  // Windows can vanish between the tree query and the attribute query; the trap turns that into a
  // skipped window.
  XErrorTrap trap(dpy_);
  Window r, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, root(), &r, &parent, &kids, &n)) return found;
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes a;
    // A failed query (the window went away) or an unviewable window is left out.
    if (XGetWindowAttributes(dpy_, kids[i], &a) && a.map_state == IsViewable)
      found.push_back(kids[i]);
  }
  if (kids) XFree(kids);
  return found;
}

std::vector<ClientWindow> XClient::Clients() {
  std::vector<ClientWindow> found;
  XErrorTrap trap(dpy_);
  auto consider = [&](Window w) {
    XClassHint cls{};
    // Only a window with WM_CLASS counts; it returns true even when Geometry fails, so that top
    // level's children are then not searched.
    if (!XGetClassHint(dpy_, w, &cls)) return false;
    XFree(cls.res_name);
    XFree(cls.res_class);
    if (std::optional<Rect> place = Geometry(w)) found.push_back({w, *place});
    return true;
  };
  for (Window top : TopLevels()) {
    // A top level without WM_CLASS is taken to be a frame, and its direct children are searched
    // instead.
    if (consider(top)) continue;
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, top, &r, &parent, &kids, &n)) continue;
    for (unsigned i = 0; i < n; i++) consider(kids[i]);
    if (kids) XFree(kids);
  }
  return found;
}

std::optional<Rect> XClient::Geometry(Window w) {
  XErrorTrap trap(dpy_);
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  // Translating the window's origin gives its place on the root even inside a frame.
  if (!XTranslateCoordinates(dpy_, w, root(), 0, 0, &x, &y, &child)) return std::nullopt;
  return Rect{x, y, a.width, a.height};
}

std::optional<ClientWindow> XClient::FindNamed(const std::string& windowName) {
  XErrorTrap trap(dpy_);
  auto named = [&](Window w) {
    char* name = nullptr;
    if (!XFetchName(dpy_, w, &name) || !name) return false;
    const bool match = windowName == name;
    XFree(name);
    return match;
  };
  for (Window top : TopLevels()) {
    // The top level is tried before its children; the first viewable window with the name wins,
    // and a named but unviewable one is passed over.
    std::vector<Window> candidates = {top};
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy_, top, &r, &parent, &kids, &n) && kids) {
      candidates.insert(candidates.end(), kids, kids + n);
      XFree(kids);
    }
    for (Window w : candidates)
      if (named(w))
        if (std::optional<Rect> place = Geometry(w)) return ClientWindow{w, *place};
  }
  return std::nullopt;
}

std::string XClient::ResourceName(Window w) {
  XErrorTrap trap(dpy_);
  XClassHint cls{};
  if (!XGetClassHint(dpy_, w, &cls)) return "";
  std::string name = cls.res_name ? cls.res_name : "";
  XFree(cls.res_name);
  XFree(cls.res_class);
  return name;
}

std::optional<long> XClient::Cardinal(Window w, const char* property) {
  XErrorTrap trap(dpy_);
  Atom type;
  int format = 0;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::optional<long> value;
  // A length of 1 means one 32-bit unit; a property of another type comes back without data and
  // leaves the value unset.
  if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32)
    value = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return value;
}

std::optional<std::string> XClient::Text(Window w, const char* property) {
  XErrorTrap trap(dpy_);
  Atom type;
  int format = 0;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::optional<std::string> value;
  // 1024 four-byte units read up to 4096 bytes; only 8-bit data is accepted, whatever its type.
  if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    value = std::string(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return value;
}

bool XClient::SelectionOwned(const char* selection) {
  return XGetSelectionOwner(dpy_, XInternAtom(dpy_, selection, False)) != 0;
}

Picture DesktopPattern(int width, int height) {
  Picture p(width, height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      // Red runs from 40 to 189: with width 1024, x = 1023 gives 40 + 149; `max(...,1)` keeps a
      // zero size from dividing by zero.
      const int r = 40 + x * 150 / std::max(width, 1);
      const int g = 50 + y * 150 / std::max(height, 1);
      // 32-pixel checker bases of 140 or 200 plus the low four bits of x^y keep blue between 140
      // and 215.
      const int b = ((x / 32 + y / 32) % 2 ? 200 : 140) + ((x ^ y) & 15);
      p.Set(x, y, Rgb(r, g, b));
    }
  return p;
}

Picture StripesPattern(int width, int height) {
  Picture p(width, height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      p.Set(x, y, ((x + y) / 10) % 2 ? Rgb(230, 210, 70 + x % 7) : Rgb(70, 80, 200 + y % 9));
  return p;
}

}  // namespace testkit
