// XScreen over Xlib, and PNG output of pictures through libpng.
// Start with XScreen::Grab.
#include "wine/e2e/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace wine_e2e {

// Formats as WxH+X+Y, the X geometry notation: {x 10, y 20, w 300, h 200} gives "300x200+10+20".
std::string ToString(const Rect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

// Red climbs from 0 to 255 across the screen and green climbs down it. The divisor is size minus
// one so the last column reaches 255, and a size of 1 divides by 1 instead of 0. For a width of
// 1024, x 1023 gives 1023*255/1023 = 255 and x 512 gives 127. Blue alternates by the parity of the
// 16-pixel square: x 20, y 5 gives 1+0, which is odd, so 60.
uint32_t DesktopPixel(int x, int y, int width, int height) {
  const uint32_t red = static_cast<uint32_t>(x * 255 / (width > 1 ? width - 1 : 1));
  const uint32_t green = static_cast<uint32_t>(y * 255 / (height > 1 ? height - 1 : 1));
  const uint32_t blue = ((x / 16 + y / 16) % 2 == 0) ? 200 : 60;  // never the key's 91
  return red << 16 | green << 8 | blue;
}

// Clamps the area to the picture's bounds. Each output pixel reads its source through integer
// division by zoom, so every source pixel becomes a zoom-by-zoom block. For example, area {-5, 0,
// 10, 4} at zoom 2 on a 100x100 picture clips to x 0..5 and gives a 10x8 result, where output x 3
// reads source x 1.
Picture Picture::Cropped(const Rect& area, int zoom) const {
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.w, width), y1 = std::min(area.y + area.h, height);
  Picture out;
  // An area that misses the picture entirely gives an empty 0x0 picture.
  if (x1 <= x0 || y1 <= y0) return out;
  out.width = (x1 - x0) * zoom;
  out.height = (y1 - y0) * zoom;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<size_t>(y) * out.width + x] = At(x0 + x / zoom, y0 + y / zoom);
  return out;
}

// Writes 8-bit RGB with no alpha channel. It returns false when the file cannot be opened, when
// libpng fails, or when closing the file fails.
bool Picture::SavePng(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by longjmp back to this setjmp, which then returns nonzero. The whole
  // block is skipped, ok stays false, and the cleanup below still runs.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t p = At(x, y);
        // Splits 0xRRGGBB into the R, G, B byte order that PNG rows use.
        row[3 * x] = static_cast<png_byte>(p >> 16);
        row[3 * x + 1] = static_cast<png_byte>(p >> 8);
        row[3 * x + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // Frees whatever was created; a null info pointer is passed when the info struct was never made.
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // The result of fclose counts because buffered bytes are flushed only at close.
  return std::fclose(file) == 0 && ok;
}

// The connection and the default screen's root, size, depth and visual. Open fills these once, and
// nothing updates them afterwards.
struct XScreen::Impl {
  Display* display = nullptr;
  Window root = 0;
  int width = 0, height = 0, depth = 0;
  Visual* visual = nullptr;

  // One channel of a pixel under `mask`, scaled to 0..255.
  static uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // max is the channel's largest value. With the 16-bit red mask 0xF800, shift is 11 and max is
    // 31, so red 31 scales to 255 and red 16 to 16*255/31 = 131.
    const unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
  }

  // Copies the whole root window with XGetImage and turns each pixel into 0xRRGGBB through the
  // image's own masks, whatever the screen depth.
  Picture ReadRoot() {
    Picture out{width, height, {}};
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // On failure this returns a default 0x0 Picture, not the sized but empty out.
    if (image == nullptr) return {};
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        out.pixels[static_cast<size_t>(y) * width + x] =
            Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
            Channel(p, image->blue_mask);
      }
    }
    // Destroying the XImage frees its pixel data as well.
    XDestroyImage(image);
    return out;
  }

  // Looks only at direct children of the root and compares their WM_NAME exactly. The first
  // viewable match wins, and unmapped namesakes are passed over. The coordinates are relative to
  // the parent, which here is the root, so they are screen coordinates.
  std::optional<Rect> FindMapped(const std::string& name) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Rect> found;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* windowName = nullptr;
      // Windows that have no name are skipped.
      if (!XFetchName(display, children[i], &windowName) || windowName == nullptr) continue;
      const bool match = name == windowName;
      XFree(windowName);
      XWindowAttributes attributes{};
      if (match && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = Rect{attributes.x, attributes.y, attributes.width, attributes.height};
    }
    // XQueryTree can leave children null when the root has no children.
    if (children != nullptr) XFree(children);
    return found;
  }
};

// The constructor is private, so Open is the only way to get an XScreen and impl_ is always set.
XScreen::XScreen(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

XScreen::~XScreen() {
  if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

// Fails with a message when DISPLAY is unset or empty, or when the connection cannot be made.
// Otherwise it records the default screen's properties once.
std::unique_ptr<XScreen> XScreen::Open(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    error = "DISPLAY is not set: run the checks through wine/run-in-session.sh";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(name);
  if (impl->display == nullptr) {
    error = std::string("cannot open X display ") + name;
    return nullptr;
  }
  const int screen = DefaultScreen(impl->display);
  impl->root = RootWindow(impl->display, screen);
  impl->width = DisplayWidth(impl->display, screen);
  impl->height = DisplayHeight(impl->display, screen);
  impl->depth = DefaultDepth(impl->display, screen);
  impl->visual = DefaultVisual(impl->display, screen);
  // Uses plain new because make_unique cannot reach the private constructor.
  return std::unique_ptr<XScreen>(new XScreen(std::move(impl)));
}

int XScreen::Width() const { return impl_->width; }
int XScreen::Height() const { return impl_->height; }
int XScreen::Depth() const { return impl_->depth; }

// Draws DesktopPixel into an image in the server's visual, uploads it to a pixmap, makes that the
// root's background, then reads the root back. The caller therefore gets what the server actually
// shows, for example colours quantised at 16 bits.
Picture XScreen::PaintDesktop() {
  Impl& x = *impl_;
  Picture desktop{x.width, x.height, {}};
  desktop.pixels.resize(static_cast<size_t>(x.width) * x.height);
  // With a null data pointer, bitmap_pad 32 and bytes_per_line 0, Xlib works out the row stride
  // itself; the buffer is allocated just below.
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(x.width),
                               static_cast<unsigned>(x.height), 32, 0);
  // The zeroed buffer is bytes_per_line times the height. XDestroyImage frees it later.
  image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), x.height));
  // Each channel is put in the visual's own layout.
  auto place = [](uint32_t value, unsigned long mask) -> unsigned long {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // The inverse of Channel: it scales 0..255 down to the channel's maximum and shifts it into
    // place. With the green mask 0x07E0, 255 becomes 63<<5 and 128 becomes (128*63/255 = 31)<<5.
    return (static_cast<unsigned long>(value) * (mask >> shift) / 255) << shift;
  };
  for (int yy = 0; yy < x.height; ++yy) {
    for (int xx = 0; xx < x.width; ++xx) {
      const uint32_t p = DesktopPixel(xx, yy, x.width, x.height);
      XPutPixel(image, xx, yy,
                place(p >> 16 & 0xFF, image->red_mask) | place(p >> 8 & 0xFF, image->green_mask) |
                    place(p & 0xFF, image->blue_mask));
    }
  }
  Pixmap pixmap = XCreatePixmap(x.display, x.root, static_cast<unsigned>(x.width),
                                static_cast<unsigned>(x.height), static_cast<unsigned>(x.depth));
  GC gc = XCreateGC(x.display, pixmap, 0, nullptr);
  XPutImage(x.display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(x.width),
            static_cast<unsigned>(x.height));
  XFreeGC(x.display, gc);
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(x.display, x.root, pixmap);
  XFreePixmap(x.display, pixmap);  // the root keeps its own reference
  // Repaints the root's uncovered areas with the new background.
  XClearWindow(x.display, x.root);
  // Waits until the server has handled every request, so the read-back below sees the painted
  // background.
  XSync(x.display, False);
  // What the server made of it, in the screen's own depth.
  desktop = x.ReadRoot();
  // If XGetImage fails, this is an empty picture.
  return desktop;
}

// The server grab stops every other client's requests, so the pixels and the window's place come
// from one moment. The XSync after the grab makes it take effect before reading. The XSync after
// the ungrab sends the ungrab at once, so other clients resume without waiting.
Snapshot XScreen::Grab(const std::string& windowName) {
  Impl& x = *impl_;
  XGrabServer(x.display);
  XSync(x.display, False);
  // Braced initialisation evaluates left to right, so the screen is read before the window is
  // looked up, and both happen under the grab.
  Snapshot shot{x.ReadRoot(), x.FindMapped(windowName)};
  XUngrabServer(x.display);
  XSync(x.display, False);
  return shot;
}

}  // namespace wine_e2e
