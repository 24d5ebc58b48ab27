// Reads a frame's colours straight from its stored RT_BITMAP resource (an
// 8-bit packed DIB), independently of the loader and of GDI, so that tests can
// say which colour each pixel must show. Start at ResourceImage::Load.
#pragma once
#include <windows.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

struct ResourceImage {
  int width = 0, height = 0;
  std::vector<uint8_t> index;                 // top-down, one colour index per pixel
  std::vector<std::array<uint8_t, 3>> table;  // R, G, B of each colour-table entry

  std::array<uint8_t, 3> Rgb(int x, int y) const { return table[index[size_t(y) * width + x]]; }

  // False when the resource is missing or not an uncompressed 8-bit DIB.
  bool Load(const char* name) {
    HRSRC found = FindResourceA(nullptr, name, RT_BITMAP);
    if (found == nullptr) return false;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    const DWORD size = SizeofResource(nullptr, found);
    BITMAPINFOHEADER header;
    if (bytes == nullptr || size < sizeof header) return false;
    std::memcpy(&header, bytes, sizeof header);
    if (header.biBitCount != 8 || header.biCompression != BI_RGB || header.biWidth <= 0) return false;
    const int colours = header.biClrUsed != 0 ? static_cast<int>(header.biClrUsed) : 256;
    width = header.biWidth;
    height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    const size_t bitsAt = header.biSize + 4u * static_cast<size_t>(colours);
    if (bitsAt + stride * static_cast<size_t>(height) > size) return false;
    table.clear();
    for (int i = 0; i < colours; ++i) {
      const uint8_t* q = bytes + header.biSize + 4 * i;  // blue, green, red, reserved
      table.push_back({q[2], q[1], q[0]});
    }
    index.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
      const int stored = header.biHeight < 0 ? y : height - 1 - y;  // bottom-up unless negative
      std::memcpy(&index[size_t(y) * width], bytes + bitsAt + stride * size_t(stored), size_t(width));
    }
    return true;
  }
};
