// GDI of our Win32 subset: device contexts, device-dependent bitmaps in the
// display's format, BitBlt, palettes, packed DIBs and bitmap resources.
// Declarations only; the code is in winapi/gdi32/ (start at dc.cpp).
#pragma once
#include "win/types.h"

// --- Bitmaps and DIBs ----------------------------------------------------------
typedef struct tagBITMAP {
  LONG bmType;        // 0
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // bytes per row, always even
  WORD bmPlanes;      // 1
  WORD bmBitsPixel;
  LPVOID bmBits;      // null for device-dependent bitmaps
} BITMAP, *PBITMAP, *LPBITMAP;

// The byte order here is blue, green, red, while COLORREF keeps red in the low byte and
// PALETTEENTRY puts red first, so colours must be swapped field by field when copied between them.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // A negative height marks a top-down DIB whose first stored row is the top one.
  LONG biHeight;  // positive: rows stored bottom-up
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero here means the full table of 1 << biBitCount entries for bit counts up to 8.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declared with one entry but used as a variable-length table: an 8-bit DIB with 256 colours
  // needs 40 + 256 * 4 = 1064 bytes for header and table.
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

// Values for biCompression.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

// colorUse values: with DIB_RGB_COLORS the colour table holds RGBQUADs, with DIB_PAL_COLORS it
// holds WORD indices into the palette selected in the DC.
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// --- Palettes -------------------------------------------------------------------
typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  // Takes the PC_* flags below.
  BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  // Also a variable-length array: a palette of 256 entries takes 4 + 256 * 4 = 1028 bytes.
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Arguments and results of SetSystemPaletteUse.
#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2
#define SYSPAL_NOSTATIC256 3

// --- Colours -----------------------------------------------------------------
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
// RGB(0x12, 0x34, 0x56) gives 0x00563412, so GetRValue yields 0x12 and GetBValue 0x56.
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// RGB always leaves bits 24 to 31 clear, so no RGB result equals this value.
#define CLR_INVALID 0xFFFFFFFF

// --- Raster operations --------------------------------------------------------
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define PATCOPY 0x00F00021
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// --- Device capabilities ------------------------------------------------------
#define HORZRES 8
// Index values for GetDeviceCaps.
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
// SIZEPALETTE and NUMRESERVED have meaning only when RASTERCAPS reports RC_PALETTE.
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// Bits of the value GetDeviceCaps returns for RASTERCAPS.
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200

// --- Stock objects ------------------------------------------------------------
#define WHITE_BRUSH 0
// Indices for GetStockObject; no index 9 is defined.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// An alias, so both names return the same stock object.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// --- GetGuiResources ------------------------------------------------------------
#define GR_GDIOBJECTS 0
// Values for the flags argument of GetGuiResources.
#define GR_USEROBJECTS 1

// --- LoadImageA -------------------------------------------------------------------
#define IMAGE_BITMAP 0
// Values for LoadImageA's type argument; the LR_* flags below may be ORed together.
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// --- Device contexts -------------------------------------------------------------
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// A DC from CreateCompatibleDC or CreateDCA is freed with DeleteDC, one from GetDC with ReleaseDC.
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC dc);
int WINAPI GetDeviceCaps(HDC dc, int index);

// --- Objects ------------------------------------------------------------------
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
HGDIOBJ WINAPI GetStockObject(int index);
DWORD WINAPI GetGuiResources(HANDLE process, DWORD flags);

// --- Bitmaps ------------------------------------------------------------------
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// Rows are bmWidthBytes long, so 11 pixels at 8 bits per pixel take 12 bytes per row, not 11.
LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop);
// startScan and lines select a band of scan lines from bits.
int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                             UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                             UINT colorUse);
HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name);
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                         UINT flags);

// --- Palettes -------------------------------------------------------------------
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Maps the palette that SelectPalette last put into the DC, so it must be called after
// SelectPalette.
UINT WINAPI RealizePalette(HDC dc);
UINT WINAPI SetSystemPaletteUse(HDC dc, UINT use);

// Names without the A suffix: the program is built without UNICODE.
#define CreateDC CreateDCA
// GetObject of a bitmap handle fills a BITMAP.
#define GetObject GetObjectA
#define LoadBitmap LoadBitmapA
#define LoadImage LoadImageA
