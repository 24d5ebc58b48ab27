// PNG pictures of the simulated screen with libpng: 8-bit RGB, the pixels
// decoded from the display format (8-bit displays through the system palette).
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hosts/sim/sim_host.h"

namespace winapi::sim {

// Any failure to create the parent directories is left to fopen to report. Returns false on any
// failure, with the reason in *error when error is not null.
bool SimHost::WritePng(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail("libpng could not start");
  }
  std::vector<uint8_t> rgb = screen_.ToRgb();
  // libpng reports its errors by jumping back here, so this branch releases the write structs and
  // the file after a failure at any later libpng call.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail("libpng failed while writing " + path);
  }
  png_init_io(png, f);
  const int w = screen_.Width(), h = screen_.Height();
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // ToRgb lays the screen out top-down at 3 bytes per pixel, so row y starts at y * w * 3,
  // matching the 8-bit RGB header above.
  for (int y = 0; y < h; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * w * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A failed fclose is reported too, since buffered bytes of the picture may not have reached the
  // file.
  bool closed = std::fclose(f) == 0;
  return closed ? true : fail(path + ": " + std::strerror(errno));
}

}  // namespace winapi::sim
