// The simulated screen. Windows in z-order over a wallpaper; what the screen
// shows is kept in one framebuffer, as on a real display, and each window
// keeps the picture last painted into it, so that areas a move uncovers can
// repaint themselves from what lies beneath. Start at SimScreen::Change.
#include "hosts/sim/sim_screen.h"

#include <algorithm>
#include <cstring>

#include "rgb565.h"

namespace winapi::sim {

namespace {

constexpr uint8_t kStatic[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// A 16-colour display's colours, in the order of the Windows VGA palette.
constexpr uint8_t kSixteen[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

uint32_t Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

struct Span {
  int x0, y0, x1, y1;  // half-open
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Span Clip(int x, int y, int w, int h, int width, int height) {
  return {std::max(x, 0), std::max(y, 0), std::min(x + w, width), std::min(y + h, height)};
}

bool CoveredBy(const std::vector<const SimWindow*>& above, int px, int py,
               const SimWindow** top = nullptr) {
  for (const SimWindow* w : above)
    if (w->Contains(px, py)) {
      if (top) *top = w;
      return true;
    }
  return false;
}

// The first n windows of the z-order (those above a window) that show over
// the screen span `s`, topmost first.
std::vector<const SimWindow*> Above(const std::vector<std::unique_ptr<SimWindow>>& order, size_t n,
                                    Span s) {
  std::vector<const SimWindow*> above;
  for (size_t i = 0; i < n && i < order.size(); ++i) {
    const SimWindow& o = *order[i];
    if (o.visible && o.x < s.x1 && s.x0 < o.x + o.w && o.y < s.y1 && s.y0 < o.y + o.h)
      above.push_back(&o);
  }
  return above;
}

// Whether a window of `list` shows on screen row py between x0 and x1.
bool Crosses(const std::vector<const SimWindow*>& list, int py, int x0, int x1) {
  for (const SimWindow* w : list)
    if (w->visible && py >= w->y && py < w->y + w->h && w->x < x1 && x0 < w->x + w->w) return true;
  return false;
}

// Calls run(a, b) for each run [a, b) of row py between x0 and x1 that no
// window of `list` covers, left to right. Allocates nothing.
template <class Run>
void ForEachOpenRun(const std::vector<const SimWindow*>& list, int py, int x0, int x1, Run run) {
  int x = x0;
  while (x < x1) {
    // Step over the windows that cover x, then find where the next one begins.
    int next = x1;
    bool covered = false;
    for (const SimWindow* w : list) {
      if (!w->visible || py < w->y || py >= w->y + w->h || w->x + w->w <= x) continue;
      if (w->x <= x) {
        covered = true;
        x = std::min(w->x + w->w, x1);
        break;
      }
      next = std::min(next, w->x);
    }
    if (covered) continue;
    run(x, next);
    x = next;
  }
}

}  // namespace

void SimDefaultPalette(uint8_t (*rgb)[3]) {
  for (int i = 0; i < 10; ++i) std::memcpy(rgb[i], kStatic[i], 3);
  for (int i = 0; i < 10; ++i) std::memcpy(rgb[246 + i], kStatic[10 + i], 3);
  for (int i = 0; i < 216; ++i) {
    rgb[10 + i][0] = static_cast<uint8_t>(i / 36 * 51);
    rgb[10 + i][1] = static_cast<uint8_t>(i / 6 % 6 * 51);
    rgb[10 + i][2] = static_cast<uint8_t>(i % 6 * 51);
  }
  for (int i = 0; i < 20; ++i) rgb[226 + i][0] = rgb[226 + i][1] = rgb[226 + i][2] = static_cast<uint8_t>(8 + i * 12);
}

void SimScreen::Init(int width, int height, int bitsPerPixel) {
  width_ = width;
  height_ = height;
  bpp_ = bitsPerPixel;
  // A 4-bit display keeps one colour index per byte here; GDI never copies
  // its pixels (it has no whole-byte format), so only pictures read them.
  bytes_ = bitsPerPixel == 4 ? 1 : bitsPerPixel / 8;
  SimDefaultPalette(palette_);
  if (bitsPerPixel == 4) std::memcpy(palette_, kSixteen, sizeof kSixteen);
  order_.clear();
  nextId_ = 1;
  DrawWallpaper();
  screen_ = wallpaper_;
}

void SimScreen::Encode(uint8_t r, uint8_t g, uint8_t b, uint8_t* out) const {
  switch (bpp_) {
    case 4: {  // the nearest of the sixteen colours
      int best = 0, bestDistance = 1 << 30;
      for (int i = 0; i < 16; ++i) {
        const int dr = r - kSixteen[i][0], dg = g - kSixteen[i][1], db = b - kSixteen[i][2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) best = i, bestDistance = distance;
      }
      out[0] = static_cast<uint8_t>(best);
      break;
    }
    case 8:  // the colour cube of the starting palette
      out[0] = static_cast<uint8_t>(10 + (r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51);
      break;
    case 16:
      StoreRgb565(out, Rgb565(r, g, b));
      break;
    default:
      out[0] = b;
      out[1] = g;
      out[2] = r;
      if (bpp_ == 32) out[3] = 0;
  }
}

void SimScreen::Decode(const uint8_t* px, uint8_t rgb[3]) const {
  switch (bpp_) {
    case 4:
    case 8:
      std::memcpy(rgb, palette_[px[0]], 3);
      break;
    case 16: {
      const Rgb888 c = Rgb565Colour(LoadRgb565(px));
      rgb[0] = c.r;
      rgb[1] = c.g;
      rgb[2] = c.b;
      break;
    }
    default:
      rgb[0] = px[2];
      rgb[1] = px[1];
      rgb[2] = px[0];
  }
}

void SimScreen::SetPalette(const uint8_t (*rgb)[3], int first, int count) {
  for (int i = 0; i < count && first + i < 256; ++i)
    if (first + i >= 0) std::memcpy(palette_[first + i], rgb[i], 3);
}

// The wallpaper has detail at the scale of single pixels, so that a pixel
// copied from the wrong place shows: a gradient with per-pixel noise, a grid
// of one-pixel lines, and rows of small text-like marks.
void SimScreen::DrawWallpaper() {
  wallpaper_.assign(static_cast<size_t>(width_) * height_ * bytes_, 0);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      int r = 40 + x * 150 / width_ + static_cast<int>(h & 31) - 16;
      int g = 90 + y * 110 / height_ + static_cast<int>(h >> 5 & 31) - 16;
      int b = 150 + ((x + 2 * y) & 63) + static_cast<int>(h >> 10 & 15) - 8;
      if (x % 32 == 0 || y % 32 == 0) r /= 2, g /= 2, b /= 2;  // grid lines
      int row = y % 24, col = x % 64;
      if (row >= 8 && row < 15 && col >= 6 && col < 54) {
        // A "word" of 2x2-pixel marks in a band, like a line of small text.
        if (Hash(static_cast<uint32_t>(x / 2), static_cast<uint32_t>(y / 2) + 7919) % 3 == 0)
          r = 250, g = 250, b = 235;
      }
      Encode(Clamp(r), Clamp(g), Clamp(b), &wallpaper_[(static_cast<size_t>(y) * width_ + x) * bytes_]);
    }
  }
}

// A foreign window draws a recognisable picture: a solid face in its own
// colour, a dark one-pixel border, a title band and thin diagonal stripes.
void SimScreen::DrawForeignPicture(SimWindow& win, int number) {
  static const uint8_t faces[6][3] = {{230, 120, 60}, {90, 170, 90},  {200, 80, 160},
                                      {220, 200, 70}, {80, 140, 210}, {150, 150, 150}};
  const uint8_t* face = faces[number % 6];
  win.picture.assign(static_cast<size_t>(win.w) * win.h * bytes_, 0);
  for (int y = 0; y < win.h; ++y)
    for (int x = 0; x < win.w; ++x) {
      int r = face[0], g = face[1], b = face[2];
      if (x == 0 || y == 0 || x == win.w - 1 || y == win.h - 1) r = g = b = 20;
      else if (y < 9) r /= 3, g /= 3, b /= 2;
      else if ((x + y) % 7 == 0) r = (r + 255) / 2, g = (g + 255) / 2, b = (b + 255) / 2;
      Encode(Clamp(r), Clamp(g), Clamp(b), &win.picture[(static_cast<size_t>(y) * win.w + x) * bytes_]);
    }
}

HostWindowId SimScreen::AddForeign(int x, int y, int w, int h, uint16_t classMark) {
  auto win = std::make_unique<SimWindow>();
  win->id = nextId_++;
  win->x = x, win->y = y, win->w = w, win->h = h;
  win->classMark = classMark;
  DrawForeignPicture(*win, static_cast<int>(order_.size()));
  // Scenario windows come topmost first: each new one goes below the others.
  order_.push_back(std::move(win));
  SimWindow& added = *order_.back();
  added.visible = true;
  std::vector<const SimWindow*> above;
  for (size_t i = 0; i + 1 < order_.size(); ++i) above.push_back(order_[i].get());
  Span s = Clip(x, y, w, h, width_, height_);
  for (int py = s.y0; py < s.y1; ++py)
    for (int px = s.x0; px < s.x1; ++px)
      if (!CoveredBy(above, px, py))
        std::memcpy(&screen_[(static_cast<size_t>(py) * width_ + px) * bytes_],
                    &added.picture[(static_cast<size_t>(py - y) * w + (px - x)) * bytes_], bytes_);
  return added.id;
}

HostWindowId SimScreen::AddOwn(WindowRole role, int x, int y, int w, int h) {
  auto win = std::make_unique<SimWindow>();
  win->id = nextId_++;
  win->own = true;
  win->band = role == WindowRole::Dialog ? 2 : 0;
  win->x = x, win->y = y, win->w = std::max(w, 0), win->h = std::max(h, 0);
  win->picture.assign(static_cast<size_t>(win->w) * win->h * bytes_, 0);
  SimWindow* raw = win.get();
  order_.insert(order_.begin(), std::move(win));
  Restack(*raw, Stacking::Top);  // a new window opens on top of its band
  return raw->id;
}

SimWindow* SimScreen::Find(HostWindowId id) {
  for (auto& w : order_)
    if (w->id == id) return w.get();
  return nullptr;
}

size_t SimScreen::IndexOf(const SimWindow& win) const {
  for (size_t i = 0; i < order_.size(); ++i)
    if (order_[i].get() == &win) return i;
  return order_.size();
}

void SimScreen::Restack(SimWindow& win, Stacking stacking) {
  if (stacking == Stacking::Keep) return;
  if (win.band != 2) {
    if (stacking == Stacking::Topmost) win.band = 1;
    if (stacking == Stacking::Bottom) win.band = 0;
  }
  size_t from = IndexOf(win);
  std::unique_ptr<SimWindow> moving = std::move(order_[from]);
  order_.erase(order_.begin() + static_cast<long>(from));
  size_t to;
  if (stacking == Stacking::Bottom) {
    // The bottom of the whole order; a dialog only goes to the bottom of
    // its own band, which stays above every other window.
    to = order_.size();
    if (win.band > 0) {
      to = 0;
      while (to < order_.size() && order_[to]->band >= win.band) ++to;
    }
  } else {
    to = 0;  // the top of its own band
    while (to < order_.size() && order_[to]->band > win.band) ++to;
  }
  order_.insert(order_.begin() + static_cast<long>(to), std::move(moving));
}

// Moves, sizes, stacks, shows or hides `win` the way SetWindowPos with
// SWP_NOCOPYBITS does for a window that never paints itself:
// - where the window is now on top, the screen keeps what it showed, and the
//   window's picture becomes exactly that;
// - where the window was on top and no longer is, the area is uncovered and
//   repaints from what now lies there: a lower window's picture or the wallpaper.
// Rows that no window above crosses are handled whole; only crossed rows go
// pixel by pixel.
void SimScreen::Change(SimWindow& win, Geometry next, Stacking stacking) {
  const Span oldSpan = win.visible ? Clip(win.x, win.y, win.w, win.h, width_, height_) : Span{0, 0, 0, 0};
  const std::vector<const SimWindow*> aboveBefore = Above(order_, IndexOf(win), oldSpan);
  // Only points of the old rectangle that no window above covered were on top.
  auto wasTop = [&](int px, int py) {
    return px >= oldSpan.x0 && py >= oldSpan.y0 && px < oldSpan.x1 && py < oldSpan.y1 &&
           !CoveredBy(aboveBefore, px, py);
  };

  win.x = next.x, win.y = next.y, win.w = std::max(next.w, 0), win.h = std::max(next.h, 0);
  win.visible = next.visible;
  Restack(win, stacking);

  // The new rectangle: the window takes over what the screen shows there.
  if (win.visible) {
    win.picture.assign(static_cast<size_t>(win.w) * win.h * bytes_, 0);
    const Span s = Clip(win.x, win.y, win.w, win.h, width_, height_);
    const std::vector<const SimWindow*> aboveAfter = Above(order_, IndexOf(win), s);
    for (int py = s.y0; py < s.y1 && !s.Empty(); ++py) {
      if (Crosses(aboveAfter, py, s.x0, s.x1))
        for (int px = s.x0; px < s.x1; ++px) {
          const SimWindow* top = nullptr;
          if (CoveredBy(aboveAfter, px, py, &top) && wasTop(px, py)) {
            // Lowered under another window here: that window shows again.
            std::memcpy(&screen_[(static_cast<size_t>(py) * width_ + px) * bytes_],
                        &top->picture[(static_cast<size_t>(py - top->y) * top->w + (px - top->x)) * bytes_],
                        bytes_);
          }
        }
      std::memcpy(&win.picture[(static_cast<size_t>(py - win.y) * win.w + (s.x0 - win.x)) * bytes_],
                  &screen_[(static_cast<size_t>(py) * width_ + s.x0) * bytes_],
                  static_cast<size_t>(s.x1 - s.x0) * bytes_);
    }
  } else if (static_cast<size_t>(win.w) * win.h * bytes_ != win.picture.size()) {
    win.picture.assign(static_cast<size_t>(win.w) * win.h * bytes_, 0);
  }

  // The old rectangle outside the new one, where the window was on top:
  // uncovered, it repaints itself. Each open run of a row leaves at most two
  // runs outside the new rectangle.
  for (int py = oldSpan.y0; py < oldSpan.y1; ++py) {
    const bool rowInNew = win.visible && py >= win.y && py < win.y + win.h;
    const int cut0 = rowInNew ? std::clamp(win.x, oldSpan.x0, oldSpan.x1) : oldSpan.x1;
    const int cut1 = rowInNew ? std::clamp(win.x + win.w, oldSpan.x0, oldSpan.x1) : oldSpan.x1;
    ForEachOpenRun(aboveBefore, py, oldSpan.x0, oldSpan.x1, [&](int x0, int x1) {
      RepaintRun(win, py, x0, std::min(x1, cut0));
      RepaintRun(win, py, std::max(x0, cut1), x1);
    });
  }
}

// Repaints screen row py from x0 to x1 with what lies beneath `win`: the
// wallpaper at once where no other window crosses the run, else pixel by pixel.
void SimScreen::RepaintRun(const SimWindow& win, int py, int x0, int x1) {
  if (x0 >= x1) return;
  bool crossed = false;
  for (auto& w : order_)
    if (w.get() != &win && w->visible && py >= w->y && py < w->y + w->h && w->x < x1 && x0 < w->x + w->w)
      crossed = true;
  uint8_t* row = &screen_[(static_cast<size_t>(py) * width_ + x0) * bytes_];
  if (!crossed) {
    std::memcpy(row, &wallpaper_[(static_cast<size_t>(py) * width_ + x0) * bytes_],
                static_cast<size_t>(x1 - x0) * bytes_);
    return;
  }
  for (int px = x0; px < x1; ++px) std::memcpy(row + static_cast<size_t>(px - x0) * bytes_, Beneath(win, px, py), bytes_);
}

// What shows at a screen point when `win` is not there: the top other window's
// picture, or the wallpaper.
const uint8_t* SimScreen::Beneath(const SimWindow& win, int px, int py) const {
  for (auto& w : order_)
    if (w.get() != &win && w->Contains(px, py))
      return &w->picture[(static_cast<size_t>(py - w->y) * w->w + (px - w->x)) * bytes_];
  return &wallpaper_[(static_cast<size_t>(py) * width_ + px) * bytes_];
}

void SimScreen::Place(HostWindowId id, int x, int y, int w, int h, Stacking stacking) {
  if (SimWindow* win = Find(id)) Change(*win, {x, y, w, h, win->visible}, stacking);
}

void SimScreen::Show(HostWindowId id, bool visible) {
  SimWindow* win = Find(id);
  if (win && win->visible != visible) Change(*win, {win->x, win->y, win->w, win->h, visible}, Stacking::Keep);
}

void SimScreen::Destroy(HostWindowId id) {
  SimWindow* win = Find(id);
  if (!win) return;
  if (win->visible) Change(*win, {win->x, win->y, win->w, win->h, false}, Stacking::Keep);
  order_.erase(order_.begin() + static_cast<long>(IndexOf(*win)));
}

// Paints client pixels into the window's picture and, where the window shows
// on the screen and no window above covers it, into the framebuffer.
void SimScreen::Paint(HostWindowId id, int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  SimWindow* win = Find(id);
  if (!win || !src) return;
  const Span s = Clip(x, y, w, h, win->w, win->h);  // client coordinates
  if (s.Empty()) return;
  const std::vector<const SimWindow*> above =
      Above(order_, IndexOf(*win), {win->x + s.x0, win->y + s.y0, win->x + s.x1, win->y + s.y1});
  const size_t rowBytes = static_cast<size_t>(s.x1 - s.x0) * bytes_;
  for (int cy = s.y0; cy < s.y1; ++cy) {
    const uint8_t* row = src + static_cast<ptrdiff_t>(cy - y) * srcStride + static_cast<ptrdiff_t>(s.x0 - x) * bytes_;
    std::memcpy(&win->picture[(static_cast<size_t>(cy) * win->w + s.x0) * bytes_], row, rowBytes);
    const int sy = win->y + cy;
    if (!win->visible || sy < 0 || sy >= height_) continue;
    const int sx0 = std::max(win->x + s.x0, 0), sx1 = std::min(win->x + s.x1, width_);
    ForEachOpenRun(above, sy, sx0, sx1, [&](int x0, int x1) {
      std::memcpy(&screen_[(static_cast<size_t>(sy) * width_ + x0) * bytes_],
                  row + static_cast<ptrdiff_t>(x0 - (win->x + s.x0)) * bytes_,
                  static_cast<size_t>(x1 - x0) * bytes_);
    });
  }
}

HostWindowId SimScreen::TopAt(int x, int y) const {
  for (auto& w : order_)
    if (w->Contains(x, y)) return w->id;
  return 0;
}

void SimScreen::Read(int x, int y, int w, int h, uint8_t* dst, int dstStride) const {
  if (!dst || w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row) {
    uint8_t* out = dst + static_cast<ptrdiff_t>(row) * dstStride;
    std::memset(out, 0, static_cast<size_t>(w) * bytes_);
    int sy = y + row;
    if (sy < 0 || sy >= height_) continue;
    int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
    if (x0 >= x1) continue;
    std::memcpy(out + static_cast<ptrdiff_t>(x0 - x) * bytes_,
                &screen_[(static_cast<size_t>(sy) * width_ + x0) * bytes_],
                static_cast<size_t>(x1 - x0) * bytes_);
  }
}

void SimScreen::Write(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  if (!src) return;
  Span s = Clip(x, y, w, h, width_, height_);
  if (s.Empty()) return;
  for (int sy = s.y0; sy < s.y1; ++sy)
    std::memcpy(&screen_[(static_cast<size_t>(sy) * width_ + s.x0) * bytes_],
                src + static_cast<ptrdiff_t>(sy - y) * srcStride + static_cast<ptrdiff_t>(s.x0 - x) * bytes_,
                static_cast<size_t>(s.x1 - s.x0) * bytes_);
}

std::vector<uint8_t> SimScreen::ToRgb() const {
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) Decode(&screen_[i * bytes_], &rgb[i * 3]);
  return rgb;
}

}  // namespace winapi::sim
