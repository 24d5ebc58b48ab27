// LoadIconA and LoadCursorA: a group resource names several images; the one
// that suits the display is picked and parsed. A class cursor is handed to
// the host for the windows of the class. Start at LoadGroup.
#include <cctype>
#include <cstring>
#include <map>

#include "kernel32/layer_state.h"
#include "kernel32/resources.h"
#include "user32/user_internal.h"

namespace winapi {

struct IconImage : Object {
  explicit IconImage(Kind k) : Object(k) {}
  int width = 0, height = 0, bitsPerPixel = 0;
  int hotX = 0, hotY = 0;
  uint8_t andMask[128] = {};  // 32x32, 1 bit, top-down rows of 4 bytes
  uint8_t xorMask[128] = {};
  bool hasMasks = false;
};
struct Icon : IconImage {
  static constexpr Kind kKind = Kind::Icon;
  Icon() : IconImage(Kind::Icon) {}
};
struct Cursor : IconImage {
  static constexpr Kind kKind = Kind::Cursor;
  Cursor() : IconImage(Kind::Cursor) {}
};

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Loaded images are shared, as LoadIcon and LoadCursor give the same handle
// for the same resource on every call.
std::map<std::pair<int, std::string>, HANDLE>& Loaded() {
  static auto* loaded = [] {
    OnLayerReset([] { Loaded().clear(); });
    return new std::map<std::pair<int, std::string>, HANDLE>;
  }();
  return *loaded;
}

// Reads a 1-bit mask of a DIB image (bottom-up rows padded to 4 bytes) into
// 32x32 top-down rows, cropping or padding other sizes.
void ReadMask(const uint8_t* bits, int width, int height, uint8_t out[128]) {
  int stride = ((width + 31) / 32) * 4;
  for (int row = 0; row < 32 && row < height; ++row) {
    const uint8_t* src = bits + static_cast<size_t>(height - 1 - row) * stride;
    for (int b = 0; b < 4 && b < stride; ++b) out[row * 4 + b] = src[b];
  }
}

// Parses an icon or cursor image (after the cursor's hot spot): header,
// colour table, XOR mask, AND mask. False for anything malformed.
bool ParseImage(const uint8_t* p, uint32_t size, IconImage& img) {
  if (size < 40 || U32(p) < 40 || U32(p) > size) return false;
  int width = static_cast<int32_t>(U32(p + 4));
  int height = static_cast<int32_t>(U32(p + 8)) / 2;  // XOR and AND masks stacked
  int bpp = U16(p + 14);
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32))
    return false;
  uint32_t colours = U32(p + 32);
  if (colours == 0 && bpp <= 8) colours = 1u << bpp;
  if (colours > 256) return false;
  size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t xorAt = U32(p) + colours * 4;
  size_t andAt = xorAt + xorStride * height;
  if (andAt + andStride * height > size) return false;
  img.width = width;
  img.height = height;
  img.bitsPerPixel = bpp;
  ReadMask(p + andAt, width, height, img.andMask);
  if (bpp == 1) {
    ReadMask(p + xorAt, width, height, img.xorMask);
    img.hasMasks = true;
  }
  return true;
}

// Picks the image of a group: exact 32x32 first, then the deepest colour
// that the display can show.
int PickEntry(const uint8_t* group, uint32_t size, bool cursor, uint16_t& id) {
  if (size < 6 || U16(group + 2) != (cursor ? 2 : 1)) return -1;
  int count = U16(group + 4);
  if (6 + static_cast<uint32_t>(count) * 14 > size || count == 0) return -1;
  int displayBits = TheHost().BitsPerPixel();
  int best = -1, bestScore = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = group + 6 + i * 14;
    int w = cursor ? U16(e) : (e[0] ? e[0] : 256);
    int h = cursor ? U16(e + 2) / 2 : (e[1] ? e[1] : 256);
    int bpp = U16(e + 6);
    int score = (w == 32 && h == 32 ? 1000 : 0) + (bpp <= displayBits ? 100 + bpp : 0);
    if (score > bestScore) {
      bestScore = score;
      best = i;
      id = U16(e + 12);
    }
  }
  return best;
}

HANDLE LoadGroup(HINSTANCE instance, LPCSTR name, bool cursor) {
  if (!IsProgramModule(instance) || !name) return nullptr;
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto& loaded = Loaded();
  if (auto it = loaded.find({cursor, key}); it != loaded.end() && LookupHandle(it->second)) return it->second;

  const resfile::Resource* group = FindProgramResource(cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, name);
  if (!group) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  uint16_t imageId = 0;
  if (PickEntry(group->data, group->size, cursor, imageId) < 0) return nullptr;
  const resfile::Resource* image =
      FindProgramResource(resfile::Id::number(cursor ? 1 : 3), resfile::Id::number(imageId));
  if (!image) return nullptr;
  std::unique_ptr<IconImage> img;
  if (cursor) img = std::make_unique<Cursor>();
  else img = std::make_unique<Icon>();
  const uint8_t* data = image->data;
  uint32_t size = image->size;
  if (cursor) {
    if (size < 4) return nullptr;
    img->hotX = U16(data);
    img->hotY = U16(data + 2);
    data += 4;
    size -= 4;
  }
  if (!ParseImage(data, size, *img)) return nullptr;
  HANDLE h = AddHandle(std::move(img));
  loaded[{cursor, key}] = h;
  return h;
}

// The predefined arrow: an outline arrow 12 pixels wide, hot spot at its tip.
HCURSOR ArrowCursor() {
  static HCURSOR arrow = [] {
    auto c = std::make_unique<Cursor>();
    c->stock = true;
    c->width = c->height = 32;
    c->bitsPerPixel = 1;
    c->hasMasks = true;
    std::memset(c->andMask, 0xff, sizeof c->andMask);
    for (int y = 0; y < 19; ++y) {
      int span = y < 12 ? y + 1 : 12 - (y - 12);
      for (int x = 0; x < span && x < 32; ++x) {
        c->andMask[y * 4 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        bool edge = x == 0 || x == span - 1 || y == 18;
        if (!edge) c->xorMask[y * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    return static_cast<HCURSOR>(AddHandle(std::move(c)));
  }();
  return arrow;
}

HICON ApplicationIcon() {
  static HICON icon = [] {
    auto i = std::make_unique<Icon>();
    i->stock = true;
    i->width = i->height = 32;
    i->bitsPerPixel = 4;
    return static_cast<HICON>(AddHandle(std::move(i)));
  }();
  return icon;
}

}  // namespace

void ApplyClassCursor(Window& w) {
  if (!w.cls || !w.host) return;
  Cursor* c = Lookup<Cursor>(w.cls->cursor);
  if (c && c->hasMasks) TheHost().SetWindowCursor(w.host, c->andMask, c->xorMask, c->hotX, c->hotY);
}

}  // namespace winapi

using namespace winapi;

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  // A null instance with a predefined id asks for a system icon.
  if (!instance && IS_INTRESOURCE(name)) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32518) return ApplicationIcon();
  }
  return static_cast<HICON>(LoadGroup(instance, name, false));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32651) return ArrowCursor();  // every predefined cursor looks like the arrow here
  }
  return static_cast<HCURSOR>(LoadGroup(instance, name, true));
}

// Shared images are not destroyed, as on Windows.
BOOL WINAPI DestroyIcon(HICON icon) { return Lookup<Icon>(icon) ? TRUE : FALSE; }
BOOL WINAPI DestroyCursor(HCURSOR cursor) { return Lookup<Cursor>(cursor) ? TRUE : FALSE; }

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR previous = current;
  current = cursor;
  return previous;
}
