// The rectangle every X test speaks in: screen places of windows, areas of
// pictures to compare or to skip. Header only.
#pragma once
#include <algorithm>
#include <ostream>
#include <string>

namespace testkit {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool Contains(const Rect& o) const {
    return o.Empty() || (o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h);
  }
  bool Intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  Rect Inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  Rect Grown(int d) const { return Inset(-d); }
  Rect Moved(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
  Rect Clipped(const Rect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
  }
  bool operator==(const Rect&) const = default;
};

// X's geometry notation: WxH+X+Y.
inline std::string ToString(const Rect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << ToString(r); }

}  // namespace testkit
