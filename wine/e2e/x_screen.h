// The X side of the end-to-end checks: a connection to the session's Xvfb that
// stays open for the whole run (so the server never resets under us), a desktop
// picture of our own on the root window, and screenshots taken with the server
// grabbed, so a window's place and its pixels come from the same moment.
// Start with XScreen; Picture is what a screenshot gives.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wine_e2e {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  Rect Grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
  bool Intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool operator==(const Rect&) const = default;
};

std::string ToString(const Rect& r);

// Pixels as 0xRRGGBB, rows top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // The part inside `area`, clipped to the picture; scaled up `zoom` times with
  // every pixel kept sharp.
  Picture Cropped(const Rect& area, int zoom = 1) const;
  bool SavePng(const std::string& path) const;
};

// What the screen showed at one moment, with the place of one top-level window.
struct Snapshot {
  Picture screen;
  std::optional<Rect> window;  // unset when no mapped window has that name
};

class XScreen {
 public:
  // Connects to $DISPLAY; null with a message in `error` when it cannot.
  static std::unique_ptr<XScreen> Open(std::string& error);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  int Width() const;
  int Height() const;
  int Depth() const;

  // Puts our desktop picture on the root window as its background, so the X
  // server repaints it wherever a window uncovers it, as a desktop would.
  Picture PaintDesktop();
  // The screen with the mapped top-level window called `windowName`, read
  // while no other client can draw or move anything.
  Snapshot Grab(const std::string& windowName);

 private:
  struct Impl;
  explicit XScreen(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The desktop picture: a colour ramp across and down with a checker of 16-pixel
// squares, so that every place on the screen looks different from its
// neighbours and a copy taken from the wrong place shows. It holds no pixel of
// the pet's key colour.
uint32_t DesktopPixel(int x, int y, int width, int height);

}  // namespace wine_e2e
