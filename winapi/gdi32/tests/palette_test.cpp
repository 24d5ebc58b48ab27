// The 8-bit system palette model: which entries SYSPAL_STATIC and
// SYSPAL_NOSTATIC leave to programs, identity realization of a PC_RESERVED
// palette, and the program's redraw of a frame through its realized palette.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi32/pixels.h"
#include "support.h"

namespace {

using gditest::UseDisplay;

// A logical palette of 256 distinct colours, flagged as the program flags them.
std::vector<uint8_t> LogicalPalette(BYTE flags) {
  // Two WORDs (palVersion, palNumEntries) make the 4-byte header, followed by 256 PALETTEENTRY of
  // 4 bytes each; the buffer is sized by hand because LOGPALETTE declares only one entry.
  std::vector<uint8_t> memory(4 + 4 * 256);
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  PALETTEENTRY* e = lp->palPalEntry;
  // Entry i is (i, 255 - i, i * 7 truncated to a byte), so i = 40 gives (40, 215, 24); red alone
  // keeps all 256 colours distinct.
  for (int i = 0; i < 256; ++i) e[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), flags};
  return memory;
}

TEST(gdiPalette, NoStaticRealizesReservedEntriesOneToOne) {
  UseDisplay(64, 48, 8);
  const auto memory = LogicalPalette(PC_RESERVED);
  const auto* lp = reinterpret_cast<const LOGPALETTE*>(memory.data());
  HPALETTE palette = CreatePalette(lp);
  ASSERT_NE(palette, nullptr);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(screen, NUMRESERVED), 20);

  // The call returns the previous use, so STATIC here also shows that UseDisplay left the display
  // in its default state.
  EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_NOSTATIC), UINT(SYSPAL_STATIC));
  // A new display DC holds the stock DEFAULT_PALETTE, which SelectPalette hands back as the
  // previous one.
  EXPECT_EQ(SelectPalette(screen, palette, FALSE), GetStockObject(DEFAULT_PALETTE));
  // Under NOSTATIC only slots 0 and 255 stay black and white, so 254 of the 256 logical entries
  // get system slots.
  EXPECT_EQ(RealizePalette(screen), 254u);
  // Switching back to STATIC returns NOSTATIC, and the checks below show it leaves the realized
  // slots 1..254 as they were.
  EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_STATIC), UINT(SYSPAL_NOSTATIC));

  // 1..254 show the logical colours, on the host too; black and white stay.
  const auto& sys = winapi::gdi::TheSystemPalette().colors;
  const auto* host = gditest::HostPalette();
  const PALETTEENTRY* e = lp->palPalEntry;
  for (int i = 1; i <= 254; ++i) {
    const uint8_t want[3] = {e[i].peRed, e[i].peGreen, e[i].peBlue};
    // Logical entry i must land in system slot i, not merely in some free slot, which is why
    // PC_RESERVED colours realize one to one.
    EXPECT_EQ(0, std::memcmp(sys[i], want, 3)) << i;
    EXPECT_EQ(0, std::memcmp(host[i], want, 3)) << i;
  }
  const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
  EXPECT_EQ(0, std::memcmp(sys[0], black, 3));
  EXPECT_EQ(0, std::memcmp(sys[255], white, 3));

  // While selected the palette cannot be deleted.
  EXPECT_FALSE(DeleteObject(palette));
  // Selecting the stock palette hands ours back, and only after that does DeleteObject succeed.
  EXPECT_EQ(SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE), palette);
  EXPECT_TRUE(DeleteObject(palette));
  DeleteDC(screen);
}

TEST(gdiPalette, StaticUseKeepsTheTwentyStaticColours) {
  UseDisplay(64, 48, 8);
  const auto memory = LogicalPalette(PC_RESERVED);
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(memory.data()));
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const auto& sys = winapi::gdi::TheSystemPalette().colors;
  uint8_t before[256][3];
  std::memcpy(before, sys, sizeof before);
  HPALETTE old = SelectPalette(screen, palette, FALSE);
  // STATIC keeps ten colours at each end (0..9 and 246..255), leaving 256 - 20 = 236 slots for the
  // palette.
  EXPECT_EQ(RealizePalette(screen), 236u);
  for (int i : {0, 1, 9, 246, 254, 255}) EXPECT_EQ(0, std::memcmp(sys[i], before[i], 3)) << i;
  for (int i : {10, 100, 245}) {
    // Each middle slot holds its own logical entry, so i = 100 expects (100, 155, 188), since 700
    // mod 256 is 188.
    const uint8_t want[3] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    EXPECT_EQ(0, std::memcmp(sys[i], want, 3)) << i;
  }
  SelectPalette(screen, old, FALSE);
  DeleteObject(palette);
  DeleteDC(screen);
}

TEST(gdiPalette, BadPalettesAndUsesAreRefused) {
  UseDisplay(64, 48, 8);
  auto memory = LogicalPalette(0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  // Only version 0x300 is accepted; the next two calls refuse an empty palette and a null pointer.
  lp->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp), nullptr);
  lp->palVersion = 0x300;
  lp->palNumEntries = 0;
  EXPECT_EQ(CreatePalette(lp), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // 7 is neither use, so the call fails, and so does a null DC.
  EXPECT_EQ(SetSystemPaletteUse(screen, 7), UINT(SYSPAL_ERROR));
  EXPECT_EQ(SetSystemPaletteUse(nullptr, SYSPAL_NOSTATIC), UINT(SYSPAL_ERROR));
  // The refused calls left the use at STATIC, so setting STATIC returns STATIC.
  EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_STATIC), UINT(SYSPAL_STATIC)) << "use unchanged";
  DeleteDC(screen);
}

// The program's start-up on an 8-bit display: a palette from STAND1's colour
// table realized under NOSTATIC, then each frame redrawn from its resource.
TEST(gdiPalette, FramesRedrawnThroughTheProgramPaletteShowTheirOwnColours) {
  // Both frames go through the palette built from STAND1's colour table, so SHACK1 is drawn with
  // another bitmap's palette.
  for (const char* name : {"STAND1", "SHACK1"}) {
    SCOPED_TRACE(name);
    UseDisplay(640, 480, 8);
    const auto* stand = static_cast<const uint8_t*>(
        LockResource(LoadResource(nullptr, FindResourceA(nullptr, "STAND1", RT_BITMAP))));
    std::vector<uint8_t> memory(4 + 4 * 256);
    auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
      // The colour table follows a 40-byte header, and its entries are stored B,G,R,reserved,
      // which is why red is q[2].
      const uint8_t* q = stand + 40 + 4 * i;
      lp->palPalEntry[i] = {q[2], q[1], q[0], PC_RESERVED};
    }
    HPALETTE palette = CreatePalette(lp);
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    SetSystemPaletteUse(screen, SYSPAL_NOSTATIC);
    HPALETTE previous = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
    SetSystemPaletteUse(screen, SYSPAL_STATIC);

    HBITMAP frame = LoadBitmapA(nullptr, name);
    ASSERT_NE(frame, nullptr);
    const auto* header = static_cast<const uint8_t*>(
        LockResource(LoadResource(nullptr, FindResourceA(nullptr, name, RT_BITMAP))));
    BITMAPINFOHEADER h;
    std::memcpy(&h, header, sizeof h);
    HDC temporary = CreateCompatibleDC(screen);
    HGDIOBJ kept = SelectObject(temporary, frame);
    // DIB_RGB_COLORS colours are matched through the DC's selected palette, so the memory DC gets
    // the same realized palette as the screen.
    SetSystemPaletteUse(temporary, SYSPAL_NOSTATIC);
    SelectPalette(temporary, palette, FALSE);
    RealizePalette(temporary);
    SetSystemPaletteUse(temporary, SYSPAL_STATIC);
    // The pixels follow the header (h.biSize bytes) and a 256-entry colour table of 4 bytes each.
    const uint8_t* bits = header + h.biSize + 4 * 256;
    // On success the call returns the number of scan lines set, which is the full height here.
    EXPECT_EQ(SetDIBitsToDevice(temporary, 0, 0, DWORD(h.biWidth), DWORD(h.biHeight), 0, 0, 0, UINT(h.biHeight),
                                bits, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS),
              h.biHeight);
    SelectObject(temporary, kept);
    DeleteDC(temporary);

    // Each pixel holds the frame's own colour index, and the display shows
    // STAND1's colour there; the key index 254 is top left.
    const int stride = (h.biWidth + 3) & ~3, widthBytes = (h.biWidth + 1) & ~1;
    std::vector<uint8_t> shown(size_t(widthBytes) * size_t(h.biHeight));
    GetBitmapBits(frame, LONG(shown.size()), shown.data());
    EXPECT_EQ(shown[0], 254);
    const auto* host = gditest::HostPalette();
    int wrong = 0;
    for (int y = 0; y < h.biHeight; ++y)
      for (int x = 0; x < h.biWidth; ++x) {
        // A positive biHeight means the DIB is stored bottom-up, so screen row y reads DIB row
        // biHeight - 1 - y.
        const uint8_t index = bits[size_t((h.biHeight - 1 - y) * stride + x)];
        const uint8_t got = shown[size_t(y * widthBytes + x)];
        const uint8_t* q = stand + 40 + 4 * index;
        const uint8_t want[3] = {q[2], q[1], q[0]};
        // A pixel counts as wrong if it lost its index or if the host shows a colour other than
        // STAND1's entry for that index.
        wrong += got != index || std::memcmp(host[got], want, 3) != 0;
      }
    EXPECT_EQ(wrong, 0);

    // Restoring the previous palette returns ours, and realizing again leaves it unselected so
    // that DeleteObject can free it.
    EXPECT_EQ(SelectPalette(screen, previous, FALSE), palette);
    RealizePalette(screen);
    DeleteObject(frame);
    DeleteObject(palette);
    DeleteDC(screen);
  }
}

TEST(gdiPalette, DeeperDisplaysAcceptPaletteCallsWithoutEffect) {
  UseDisplay(64, 48, 32);
  const auto memory = LogicalPalette(PC_RESERVED);
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(memory.data()));
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // A 32-bit display reports no palette; the calls below still succeed, yet the host palette must
  // come out unchanged.
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
  uint8_t hostBefore[256][3];
  std::memcpy(hostBefore, gditest::HostPalette(), sizeof hostBefore);
  // Even without a palette, the use reads STATIC and the change is reported as if made.
  EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_NOSTATIC), UINT(SYSPAL_STATIC));
  EXPECT_NE(SelectPalette(screen, palette, FALSE), nullptr);
  RealizePalette(screen);
  SetSystemPaletteUse(screen, SYSPAL_STATIC);
  EXPECT_EQ(0, std::memcmp(hostBefore, gditest::HostPalette(), sizeof hostBefore));
  SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(palette);
  DeleteDC(screen);
}

}  // namespace
