// Pictures: comparing, finding a colour, cropping, and writing and reading PNG
// files through libpng. Start with Compare.
#include "testkit/picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace testkit {

namespace {

// Only the low three bytes are compared, one 8-bit channel at a time, and every channel must lie
// within `tolerance`; for example, 0x646464 against 0x676164 with tolerance 3 gives steps of 3, 3
// and 0, so the two are near.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  if (a == b) return true;
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// Adds the pixel (x, y) to a difference.
void Count(Difference& d, int x, int y, int& x1, int& y1) {
  // The first pixel sets the first place and a 1x1 box. Later pixels widen the box, with the
  // caller's x1 and y1 holding its inclusive far corner across calls. For example, (1,0) then
  // (4,3) gives {1,0,4,4}.
  if (d.count++ == 0) {
    d.firstX = x;
    d.firstY = y;
    d.box = {x, y, 1, 1};
    x1 = x;
    y1 = y;
    return;
  }
  d.box.x = std::min(d.box.x, x);
  d.box.y = std::min(d.box.y, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
  d.box.w = x1 - d.box.x + 1;
  d.box.h = y1 - d.box.y + 1;
}

// The area is clipped to the picture first, so At never reads outside it. Rows are walked top to
// bottom, so the first pixel counted is the first in reading order. Skip rectangles are tested
// only for pixels that match.
template <typename Match>
Difference Scan(const Picture& p, const Rect& area, const std::vector<Rect>& skip, Match match) {
  Difference d;
  int x1 = -1, y1 = -1;
  const Rect r = area.Clipped(p.Whole());
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++) {
      if (!match(x, y)) continue;
      bool skipped = false;
      for (const Rect& s : skip) skipped |= s.Contains(x, y);
      if (!skipped) Count(d, x, y, x1, y1);
    }
  return d;
}

}  // namespace

std::string ToString(const Difference& d) {
  if (d.count == 0) return "no pixel";
  return std::to_string(d.count) + " pixels in " + ToString(d.box) + ", the first at " +
         std::to_string(d.firstX) + "," + std::to_string(d.firstY);
}

Difference Compare(const Picture& a, const Picture& b, const Rect& area,
                   const std::vector<Rect>& skip, int tolerance) {
  // With sizes that differ, the whole clipped area counts as different, and the count is at least
  // 1 even when the clip is empty (Rect{} puts the first place at 0,0), so callers can always test
  // count > 0.
  if (a.width != b.width || a.height != b.height) {
    const Rect r = area.Clipped({0, 0, std::max(a.width, b.width), std::max(a.height, b.height)});
    return {std::max(r.w * r.h, 1), r.x, r.y, r};
  }
  // Near is symmetric, so swapping a and b gives the same result.
  return Scan(a, area, skip, [&](int x, int y) { return !Near(a.At(x, y), b.At(x, y), tolerance); });
}

Difference Compare(const Picture& a, const Picture& b, int tolerance) {
  return Compare(a, b, {0, 0, std::max(a.width, b.width), std::max(a.height, b.height)}, {},
                 tolerance);
}

Difference FindColour(const Picture& p, uint32_t rgb, int tolerance, const Rect& area) {
  return Scan(p, area, {}, [&](int x, int y) { return Near(p.At(x, y), rgb, tolerance); });
}

Difference FindColour(const Picture& p, uint32_t rgb, int tolerance) {
  return FindColour(p, rgb, tolerance, p.Whole());
}

// Each output pixel maps back by integer division; with zoom 3, output columns 0 to 2 all show
// source column r.x.
Picture Picture::Cropped(const Rect& area, int zoom) const {
  const Rect r = area.Clipped(Whole());
  // An area that misses the picture, or a zoom below 1, gives an empty picture.
  if (r.Empty() || zoom < 1) return {};
  Picture out(r.w * zoom, r.h * zoom);
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++) out.Set(x, y, At(r.x + x / zoom, r.y + y / zoom));
  return out;
}

bool Picture::SavePng(const std::string& path) const {
  if (Empty()) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // It is volatile so that its value holds after libpng's error handler longjmps back to the
  // setjmp below.
  volatile bool ok = false;  // set after setjmp
  std::vector<png_byte> row(size_t(width) * 3);
  // setjmp returns nonzero when libpng reports an error; writing is then abandoned and ok stays
  // false.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const uint32_t p = At(x, y);
        // The 0xRRGGBB pixel is split into red, green and blue bytes.
        row[size_t(3 * x)] = png_byte(p >> 16);
        row[size_t(3 * x + 1)] = png_byte(p >> 8);
        row[size_t(3 * x + 2)] = png_byte(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // Cleanup runs on success and on error alike; info is passed only when it was created.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A failing fclose, for example a failed final flush, also makes the save fail.
  return std::fclose(file) == 0 && ok;
}

Picture LoadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The simplified API is asked for 8-bit RGB whatever the file's colour type; a row stride of 0
  // below means packed rows.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  Picture picture(int(image.width), int(image.height));
  // Pixels arrive as three bytes each, in row order, matching the layout of `pixels`.
  for (size_t i = 0; i < picture.pixels.size(); i++)
    picture.pixels[i] = Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return picture;
}

}  // namespace testkit
