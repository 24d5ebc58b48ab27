// DIBs into the display format: colour conversion at each depth through
// SetDIBitsToDevice, its source rectangle and scan range, and LoadBitmapA /
// LoadImageA of the program's own bitmap resources with their frame trace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi32/pixels.h"
#include "support.h"

namespace {

using gditest::UseDisplay;

// Fields are in r, g, b order; DIB tables and pixels store them as b, g, r.
struct Color {
  uint8_t r, g, b;
};

// A DIB header, its colour table and bottom-up bits, built from a top-down
// grid of colours at 4, 8, 24 or 32 bits.
struct Dib {
  std::vector<uint8_t> header;  // BITMAPINFOHEADER + colour table
  std::vector<uint8_t> bits;
  int stride = 0;
  // Points into header, so it stays valid only while header is not resized.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// For 4 and 8 bits the colour table lists each distinct colour once, in order of first appearance.
// The 4x2 test grid has four distinct colours, so it gets four entries.
Dib MakeDib(int bitCount, int width, const std::vector<std::vector<Color>>& rows) {
  const int height = int(rows.size());
  std::vector<Color> table;
  if (bitCount <= 8)
    for (const auto& row : rows)
      for (const Color& c : row) {
        bool known = false;
        for (const Color& t : table) known |= t.r == c.r && t.g == c.g && t.b == c.b;
        if (!known) table.push_back(c);
      }
  Dib dib;
  BITMAPINFOHEADER h = {};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitCount);
  h.biCompression = BI_RGB;
  // Zero for 24 and 32 bits, where no table is built; the header is then exactly 40 bytes.
  h.biClrUsed = DWORD(table.size());
  dib.header.resize(40 + 4 * table.size());
  std::memcpy(dib.header.data(), &h, 40);
  for (size_t i = 0; i < table.size(); ++i) {
    // Each table entry is stored as blue, green, red, then a zero byte.
    const uint8_t q[4] = {table[i].b, table[i].g, table[i].r, 0};
    std::memcpy(&dib.header[40 + 4 * i], q, 4);
  }
  // Rows are padded to 4 bytes: 4 pixels at 4 bits give (16 + 31) / 32 * 4 = 4, and 3 pixels at 24
  // bits give (72 + 31) / 32 * 4 = 12.
  dib.stride = ((width * bitCount + 31) / 32) * 4;
  dib.bits.assign(size_t(dib.stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Grid row 0, the top row, is stored last, because DIB rows run from the bottom up.
    uint8_t* row = &dib.bits[size_t((height - 1 - y) * dib.stride)];  // bottom-up
    for (int x = 0; x < width; ++x) {
      const Color c = rows[size_t(y)][size_t(x)];
      size_t index = 0;
      while (bitCount <= 8 && !(table[index].r == c.r && table[index].g == c.g && table[index].b == c.b)) ++index;
      switch (bitCount) {
        case 4:
          // An even x takes the high nibble. Indices 2 and 3 at x 0 and 1 make the byte 0x20, then
          // 0x23.
          row[x / 2] |= uint8_t(index << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = uint8_t(index);
          break;
        default: {
          // At 32 bits the fourth byte stays 0 from the assign above.
          uint8_t* p = row + x * (bitCount / 8);
          p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
      }
    }
  }
  return dib;
}

// A memory DC holding a display-format bitmap.
struct Target {
  HDC screen, dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  int stride, height;
  // The display-format bitmap is filled with 0xEE, so any pixel a call leaves untouched keeps a
  // known value.
  Target(int w, int h) : height(h) {
    screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(dc, bitmap);
    BITMAP info;
    GetObjectA(bitmap, sizeof info, &info);
    stride = info.bmWidthBytes;
    std::vector<uint8_t> fill(size_t(stride) * h, 0xEE);
    SetBitmapBits(bitmap, DWORD(fill.size()), fill.data());
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // The screen DC is deleted last, after the memory DC made from it.
    DeleteDC(screen);
  }
  std::vector<uint8_t> Bits() const {
    std::vector<uint8_t> bits(size_t(stride) * height);
    GetBitmapBits(bitmap, LONG(bits.size()), bits.data());
    return bits;
  }
};

const Color kKey = {0, 159, 91}, kWhite = {255, 255, 255}, kRed = {255, 0, 0}, kDark = {8, 4, 2};

TEST(gdiDib, ConvertsColoursToEachDepth) {
  // The display bytes of each colour, little-endian: 5-6-5, then B,G,R(,0).
  struct Case {
    int depth;
    std::vector<uint8_t> key, white, red, dark;
  };
  // For 16 bits, the key (0, 159, 91) packs to (0 << 11) | (39 << 5) | 11 = 0x04EB, stored as EB
  // 04. Dark (8, 4, 2) packs to (1 << 11) | (1 << 5) | 0 = 0x0820, stored as 20 08.
  const Case cases[] = {
      {16, {0xEB, 0x04}, {0xFF, 0xFF}, {0x00, 0xF8}, {0x20, 0x08}},
      {24, {0x5B, 0x9F, 0x00}, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0xFF}, {0x02, 0x04, 0x08}},
      {32, {0x5B, 0x9F, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF, 0x00}, {0x02, 0x04, 0x08, 0x00}},
  };
  const std::vector<std::vector<Color>> grid = {{kKey, kWhite, kRed, kDark}, {kDark, kRed, kWhite, kKey}};
  for (const Case& c : cases) {
    for (int bitCount : {4, 8, 24, 32}) {
      SCOPED_TRACE(testing::Message() << bitCount << "-bit DIB on a " << c.depth << "-bit display");
      UseDisplay(64, 48, c.depth);
      const Dib dib = MakeDib(bitCount, 4, grid);
      Target t(4, 2);
      // The return value is the number of scan lines drawn, here both rows.
      EXPECT_EQ(SetDIBitsToDevice(t.dc, 0, 0, 4, 2, 0, 0, 0, 2, dib.bits.data(), dib.info(), DIB_RGB_COLORS), 2);
      // Every pixel gets overwritten, so starting from zeros also checks that the fourth byte of
      // each 32-bit pixel is 0.
      std::vector<uint8_t> want(size_t(t.stride) * 2, 0);
      auto put = [&](int x, int y, const std::vector<uint8_t>& v) {
        // x * v.size() is x times the bytes per pixel, since each colour vector holds exactly one
        // pixel.
        std::memcpy(&want[size_t(y * t.stride) + x * v.size()], v.data(), v.size());
      };
      put(0, 0, c.key), put(1, 0, c.white), put(2, 0, c.red), put(3, 0, c.dark);
      put(0, 1, c.dark), put(1, 1, c.red), put(2, 1, c.white), put(3, 1, c.key);
      EXPECT_EQ(t.Bits(), want);
    }
  }
}

TEST(gdiDib, SourceRectangleCountsFromTheBottomAndSkipsMissingRows) {
  UseDisplay(64, 48, 32);
  // Four rows, each of one colour: DIB row r (from the bottom) is red 10 + 40r.
  std::vector<std::vector<Color>> grid;
  for (int y = 0; y < 4; ++y) {
    // Grid row y is DIB row 3 - y from the bottom, so its red is 10 + 40 * (3 - y): 130 at the
    // top, 10 at the bottom.
    const uint8_t red = uint8_t(10 + 40 * (3 - y));
    grid.push_back({{red, 1, 2}, {red, 3, 4}, {red, 5, 6}});
  }
  const Dib dib = MakeDib(24, 3, grid);
  struct Case {
    const char* what;
    int x, y, w, h, srcX, srcY, startScan, lines;
  };
  const Case cases[] = {
      {"whole image", 0, 0, 3, 4, 0, 0, 0, 4},
      {"upper part from ySrc", 0, 0, 3, 2, 0, 2, 0, 4},
      {"only rows 1 and 2 supplied", 0, 0, 3, 4, 0, 0, 1, 2},
      {"offset and clipped columns", 1, 1, 3, 2, 1, 1, 0, 4},
      {"negative destination", -1, -2, 3, 4, 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target t(3, 4);
    std::vector<uint8_t> want = t.Bits();
    // The bits start at scan line startScan, since only lines startScan .. startScan + lines - 1
    // are passed in.
    const uint8_t* supplied = dib.bits.data() + size_t(c.startScan * dib.stride);
    EXPECT_EQ(SetDIBitsToDevice(t.dc, c.x, c.y, DWORD(c.w), DWORD(c.h), c.srcX, c.srcY, UINT(c.startScan),
                                UINT(c.lines), supplied, dib.info(), DIB_RGB_COLORS),
              c.lines);
    // Destination row j shows DIB row srcY + h - 1 - j (from the bottom) when supplied.
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) {
        // In the case "only rows 1 and 2 supplied" with h = 4, destination row j shows DIB row 3 -
        // j. Rows 3 and 0 are not supplied, so destination rows 0 and 3 keep 0xEE.
        const int row = c.srcY + c.h - 1 - j, col = c.srcX + i, X = c.x + i, Y = c.y + j;
        if (row < c.startScan || row >= c.startScan + c.lines || col >= 3 || X < 0 || Y < 0 || X >= 3 || Y >= 4)
          continue;
        // Converts the bottom-up DIB row back to the top-down grid row.
        const Color s = grid[size_t(3 - row)][size_t(col)];
        const uint8_t px[4] = {s.b, s.g, s.r, 0};
        std::memcpy(&want[size_t(Y * t.stride + X * 4)], px, 4);
      }
    EXPECT_EQ(t.Bits(), want);
  }
}

TEST(gdiDib, RefusesWhatItCannotRead) {
  UseDisplay(64, 48, 32);
  const Dib good = MakeDib(8, 2, {{kKey, kRed}});
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int bytes;
  };
  // Offsets are BITMAPINFOHEADER fields: 0 is biSize, 4 is biWidth, 14 is biBitCount (2 bytes), 16
  // is biCompression and 32 is biClrUsed.
  const Case cases[] = {
      {"core header", 0, 12, 4},          {"huge header", 0, 0x7FFFFFFF, 4}, {"zero width", 4, 0, 4},
      {"run-length compression", 16, BI_RLE8, 4}, {"3 bits per pixel", 14, 3, 2}, {"too many colours", 32, 5000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies the valid DIB and patches a single field, so only that field can cause the refusal.
    Dib bad = good;
    std::memcpy(&bad.header[c.offset], &c.value, size_t(c.bytes));
    Target t(2, 1);
    const std::vector<uint8_t> before = t.Bits();
    // A refused DIB returns 0 and must leave the target's bytes unchanged.
    EXPECT_EQ(SetDIBitsToDevice(t.dc, 0, 0, 2, 1, 0, 0, 0, 1, bad.bits.data(), bad.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(t.Bits(), before);
  }
}

// STAND1 as stored: its colour table and its bottom-up 8-bit rows.
struct StoredFrame {
  // Points at the resource's data, which is read as a 40-byte header followed by a colour table
  // and 8-bit rows.
  const uint8_t* header;
  int width, height, stride;
  Color At(int x, int y) const {  // top-down coordinates
    // 1064 is 40 header bytes plus 256 four-byte table entries, so the rows are read as if they
    // follow a full 256-entry table.
    const uint8_t index = header[1064 + size_t((height - 1 - y) * stride + x)];
    const uint8_t* q = header + 40 + 4 * index;
    return {q[2], q[1], q[0]};
  }
};

StoredFrame Stored(const char* name) {
  HRSRC found = FindResourceA(nullptr, name, RT_BITMAP);
  EXPECT_NE(found, nullptr) << name;
  // Width and height are read from header offsets 4 and 8.
  StoredFrame f{static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found))), 0, 0, 0};
  std::memcpy(&f.width, f.header + 4, 4);
  std::memcpy(&f.height, f.header + 8, 4);
  // 8-bit rows are padded to 4 bytes; 48 pixels give a 48-byte stride.
  f.stride = (f.width + 3) & ~3;
  return f;
}

TEST(gdiDib, LoadBitmapShowsTheFrameColoursAtEachDepth) {
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    UseDisplay(640, 480, depth);
    const StoredFrame stored = Stored("STAND1");
    HBITMAP frame = LoadBitmapA(nullptr, "STAND1");
    ASSERT_NE(frame, nullptr);
    BITMAP info;
    GetObjectA(frame, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 48);
    EXPECT_EQ(info.bmHeight, 32);
    EXPECT_EQ(info.bmBitsPixel, depth);
    const int bpp = depth / 8;
    std::vector<uint8_t> bits(size_t(info.bmWidthBytes) * 32);
    ASSERT_EQ(GetBitmapBits(frame, LONG(bits.size()), bits.data()), LONG(bits.size()));
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const Color c = stored.At(x, y);
        // 16 bits is packed 5-6-5; the other depths are compared as the integer 0x00RRGGBB, whose
        // low bytes in memory are B, G, R.
        uint32_t want = depth == 16 ? uint32_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3))
                                    : uint32_t((c.r << 16) | (c.g << 8) | c.b);
        uint32_t got = 0;
        std::memcpy(&got, &bits[size_t(y * info.bmWidthBytes + x * bpp)], size_t(bpp));
        wrong += got != want;
      }
    EXPECT_EQ(wrong, 0);
    // The key, top left, in the display's bytes.
    const uint32_t key = depth == 16 ? 0x04EB : 0x009F5B;
    EXPECT_EQ(0, std::memcmp(bits.data(), &key, size_t(bpp)));
    DeleteObject(frame);
  }
}

// A resource bitmap keeps its rows in the module until something draws with
// it or into it: reads before and after that (whole, and cut inside a row)
// give the same bytes, and a write through SetBitmapBits reads back.
TEST(gdiDib, ResourceBitmapsReadTheSameBeforeAndAfterTheyAreDrawn) {
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    UseDisplay(640, 480, depth);
    HBITMAP frame = LoadBitmapA(nullptr, "WALK3");
    ASSERT_NE(frame, nullptr);
    BITMAP info;
    GetObjectA(frame, sizeof info, &info);
    const size_t size = size_t(info.bmWidthBytes) * size_t(info.bmHeight);
    // before has 16 spare bytes prefilled with 0xAB to catch a read past the bitmap's size.
    std::vector<uint8_t> before(size + 16, 0xAB), cut(size, 0xAB);
    ASSERT_EQ(GetBitmapBits(frame, LONG(before.size()), before.data()), LONG(size));
    // Ends 5 bytes into row 3, so the read stops partway through a row.
    const LONG cutAt = info.bmWidthBytes * 3 + 5;
    ASSERT_EQ(GetBitmapBits(frame, cutAt, cut.data()), cutAt);
    EXPECT_EQ(0, std::memcmp(cut.data(), before.data(), size_t(cutAt)));
    EXPECT_EQ(cut[size_t(cutAt)], 0xAB);  // nothing past the size asked
    EXPECT_EQ(before[size], 0xAB);

    // Drawn with: copied through a memory DC onto a blank bitmap.
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HDC source = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
    HBITMAP blank = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
    // Selecting frame into a DC and blitting from it is the drawing step after which its bytes
    // must still read the same.
    HGDIOBJ keptSource = SelectObject(source, frame), keptTarget = SelectObject(target, blank);
    ASSERT_TRUE(BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY));
    SelectObject(source, keptSource);
    SelectObject(target, keptTarget);
    std::vector<uint8_t> after(size), copy(size);
    GetBitmapBits(frame, LONG(size), after.data());
    GetBitmapBits(blank, LONG(size), copy.data());
    EXPECT_EQ(after, std::vector<uint8_t>(before.begin(), before.begin() + long(size)));
    EXPECT_EQ(copy, after);

    std::vector<uint8_t> written(size, 0x5A);
    HBITMAP other = LoadBitmapA(nullptr, "WALK3");
    // A second load of the same resource gives its own bitmap, which is written to and read back.
    ASSERT_EQ(SetBitmapBits(other, DWORD(size), written.data()), LONG(size));
    GetBitmapBits(other, LONG(size), after.data());
    EXPECT_EQ(after, written);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(frame), static_cast<HGDIOBJ>(blank),
                      static_cast<HGDIOBJ>(other)})
      EXPECT_TRUE(DeleteObject(o));
    DeleteDC(source);
    DeleteDC(target);
    DeleteDC(screen);
  }
}

TEST(gdiDib, LoadBitmapOnEightBitsTakesTheNearestSystemColours) {
  UseDisplay(640, 480, 8);
  const StoredFrame stored = Stored("STAND1");
  HBITMAP frame = LoadBitmapA(nullptr, "STAND1");
  ASSERT_NE(frame, nullptr);
  // At 8 bits a 48-pixel row is 48 bytes, already even, so rows are packed.
  std::vector<uint8_t> bits(48 * 32);
  GetBitmapBits(frame, LONG(bits.size()), bits.data());
  // Each system palette entry is read as red, green, blue at indices 0, 1, 2.
  const auto& sys = winapi::gdi::TheSystemPalette().colors;
  auto distance = [&](int index, Color c) {
    int dr = sys[index][0] - c.r, dg = sys[index][1] - c.g, db = sys[index][2] - c.b;
    return dr * dr + dg * dg + db * db;
  };
  int farther = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      const Color c = stored.At(x, y);
      const int chosen = distance(bits[size_t(y * 48 + x)], c);
      // Counts palette entries strictly closer than the one chosen, so ties between equally near
      // entries still pass.
      for (int i = 0; i < 256; ++i) farther += distance(i, c) < chosen;
    }
  EXPECT_EQ(farther, 0);
  DeleteObject(frame);
}

TEST(gdiDib, ResourceBitmapsTraceEveryRead) {
  UseDisplay(640, 480, 32);
  HBITMAP walk = LoadBitmapA(nullptr, "WALK3");
  HANDLE logo = LoadImageA(nullptr, "ZBMARKB", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
  ASSERT_TRUE(walk && logo);
  BITMAP info;
  GetObjectA(logo, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 160);
  EXPECT_EQ(info.bmHeight, 50);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP plain = CreateCompatibleBitmap(screen, 48, 32);
  std::vector<uint8_t> buffer(160 * 50 * 4);
  // After clearing, the walk bitmap is read twice, the plain compatible bitmap once, and the
  // loaded logo once. Only resource bitmaps leave a trace, one for each read.
  gditest::ClearTraces();
  GetBitmapBits(walk, LONG(buffer.size()), buffer.data());
  GetBitmapBits(plain, LONG(buffer.size()), buffer.data());
  GetBitmapBits(walk, LONG(buffer.size()), buffer.data());
  GetBitmapBits(static_cast<HBITMAP>(logo), LONG(buffer.size()), buffer.data());
  EXPECT_EQ(gditest::FrameTraces(), (std::vector<std::string>{"WALK3", "WALK3", "ZBMARKB"}));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(walk), logo, static_cast<HGDIOBJ>(plain)}) EXPECT_TRUE(DeleteObject(o));
  DeleteDC(screen);
}

TEST(gdiDib, MissingOrUnsupportedImagesGiveNull) {
  UseDisplay(640, 480, 32);
  const DWORD base = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // A name with no resource, a null name, an integer ID with no resource, a type other than
  // IMAGE_BITMAP, loading from a file, and a nonzero requested size all give null.
  EXPECT_EQ(LoadBitmapA(nullptr, "STAND7"), nullptr);
  EXPECT_EQ(LoadBitmapA(nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, "ZBMARKB", IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, "ZBMARKB", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, "ZBMARKB", IMAGE_BITMAP, 80, 25, LR_DEFAULTCOLOR), nullptr);
  // None of the failed loads leaves a GDI object behind.
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), base);
}

}  // namespace
