// The simulated screen: a framebuffer in the display's format over a
// patterned wallpaper, with top-level windows in z-order (the program's and
// scripted foreign ones). Start at SimScreen::Change, the one routine that
// moves, sizes, stacks, shows and hides a window with SWP_NOCOPYBITS rules.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host.h"

namespace winapi::sim {

struct SimWindow {
  HostWindowId id = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  bool own = false;
  int band = 0;  // 0 normal, 1 topmost, 2 dialogs (always above the pet)
  uint16_t classMark = 0;
  std::vector<uint8_t> picture;  // w * h pixels in the display format: what the window shows
  bool hasCursor = false;
  int hotX = 0, hotY = 0;
  bool Contains(int px, int py) const {
    return visible && px >= x && py >= y && px < x + w && py < y + h;
  }
};

class SimScreen {
 public:
  void Init(int width, int height, int bitsPerPixel);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bpp_; }
  int BytesPerPixel() const { return bytes_; }

  // Pixels in the display's format, rows top-down, `width * bytes` apart.
  const std::vector<uint8_t>& Framebuffer() const { return screen_; }
  void Read(int x, int y, int w, int h, uint8_t* dst, int dstStride) const;
  void Write(int x, int y, int w, int h, const uint8_t* src, int srcStride);

  // A colour in the display's format (8 bits: the nearest system palette entry).
  void Encode(uint8_t r, uint8_t g, uint8_t b, uint8_t* out) const;
  void Decode(const uint8_t* px, uint8_t rgb[3]) const;
  void SetPalette(const uint8_t (*rgb)[3], int first, int count);
  const uint8_t (*Palette() const)[3] { return palette_; }

  // Windows. Foreign windows are shown at once with their own picture;
  // the program's windows start hidden.
  HostWindowId AddForeign(int x, int y, int w, int h, uint16_t classMark);
  HostWindowId AddOwn(WindowRole role, int x, int y, int w, int h);
  void Place(HostWindowId id, int x, int y, int w, int h, Stacking stacking);
  void Show(HostWindowId id, bool visible);
  void Paint(HostWindowId id, int x, int y, int w, int h, const uint8_t* src, int srcStride);
  void Destroy(HostWindowId id);
  HostWindowId TopAt(int x, int y) const;
  SimWindow* Find(HostWindowId id);
  const std::vector<std::unique_ptr<SimWindow>>& ZOrder() const { return order_; }

  // The whole screen as 8-bit R,G,B rows, for PNG pictures and tests.
  std::vector<uint8_t> ToRgb() const;

 private:
  struct Geometry {
    int x, y, w, h;
    bool visible;
  };
  void Change(SimWindow& win, Geometry next, Stacking stacking);
  void Restack(SimWindow& win, Stacking stacking);
  void RepaintRun(const SimWindow& win, int py, int x0, int x1);
  const uint8_t* Beneath(const SimWindow& win, int px, int py) const;
  size_t IndexOf(const SimWindow& win) const;
  void DrawWallpaper();
  void DrawForeignPicture(SimWindow& win, int number);

  int width_ = 0, height_ = 0, bpp_ = 32, bytes_ = 4;
  std::vector<uint8_t> screen_, wallpaper_;
  uint8_t palette_[256][3] = {};
  std::vector<std::unique_ptr<SimWindow>> order_;  // top first
  HostWindowId nextId_ = 1;
};

// The colours an 8-bit display starts with: the 20 static colours of Windows
// at 0..9 and 246..255, a 6x6x6 colour cube at 10..225, greys at 226..245.
void SimDefaultPalette(uint8_t (*rgb)[3]);

}  // namespace winapi::sim
