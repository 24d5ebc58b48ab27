// The sprite loader: the program palette from STAND1 (BuildPalette, run from
// WM_CREATE), the display attachment, and the eleven frame lists (LoadAction).
// Start with Pet::LoadAction; its failure path is AbandonAction below.
#include <climits>
#include <new>

#include "behaviour/pet.h"

namespace {
constexpr DWORD COLOUR_TABLE_OFFSET = 40;  // STAND1's colour table sits right behind a 40-byte header
constexpr DWORD MAX_PALETTE_ENTRIES = 256; // the most colours an 8-bit display can show
constexpr WORD LOGPALETTE_VERSION = 0x300; // the only palette version GDI knows
constexpr int MAX_BASE_NAME = 20;          // longest base name that a frame name is built from
constexpr int FRAME_NAME_SIZE = 32;        // base name, a number of up to 10 digits, terminator
constexpr int MAX_FRAME_UNITS = INT_MAX / BUFFER_BYTES_PER_UNIT;  // Start's buffers stay in range

// A bitmap resource as stored: a BITMAPINFOHEADER, the colour table, the bits.
struct PackedBitmap {
  const BITMAPINFOHEADER* header;  // null when the resource is missing or too short
  DWORD size;                      // bytes of the whole resource
};

PackedBitmap LockBitmapResource(HINSTANCE module, const char* name) {
  HRSRC found = FindResourceA(module, name, RT_BITMAP);
  if (found == nullptr) return {nullptr, 0};
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return {nullptr, 0};
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(module, found);
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) return {nullptr, 0};
  return {static_cast<const BITMAPINFOHEADER*>(data), size};
}

// Entries of a colour table: biClrUsed when set, else by bit count. Depths
// other than 1, 4 and 8 carry no table here (24 bits by the rule, the rest by choice).
DWORD ColourCount(const BITMAPINFOHEADER* header) {
  if (header->biClrUsed != 0) return header->biClrUsed;
  switch (header->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// The failure path of a missing frame: drop the action's frames, close the
// display context and every surface's context the Pet holds (setting them to
// null so nothing uses them again), tell the user and ask the window to end
// the program.
void AbandonAction(Pet& p, FrameNode* slot) {
  FrameNode* node = slot->next;
  while (node != nullptr) {
    FrameNode* following = node->next;
    if (node->bitmap != nullptr) DeleteObject(node->bitmap);
    delete node;
    node = following;
  }
  slot->next = nullptr;
  slot->previous = nullptr;

  p.CloseDeviceContexts();

  MessageBoxA(GetDesktopWindow(), "我壞了,讀不到東東,請重新下載", ".....", MB_OK);
  SendMessageA(p.window, WM_DESTROY, 0, 0);
}

// On an 8-bit display a loaded frame is drawn again from its stored bits through
// the realized program palette, so its indices become STAND1's colours. A
// resource too short for what its header claims is left as LoadBitmapA made it.
void RedrawThroughPalette(const Pet& p, HBITMAP bitmap, const char* name) {
  if (p.palette == nullptr) return;
  const PackedBitmap stored = LockBitmapResource(p.instance, name);
  const BITMAPINFOHEADER* header = stored.header;
  if (header == nullptr || header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 ||
      header->biHeight <= 0) {
    return;
  }
  const unsigned long long stride =
      (static_cast<unsigned long long>(header->biWidth) * header->biBitCount + 31) / 32 * 4;
  const unsigned long long bitsOffset =
      header->biSize + 4ull * static_cast<unsigned long long>(ColourCount(header));
  if (bitsOffset + stride * static_cast<unsigned long long>(header->biHeight) > stored.size) return;
  const BYTE* bits = reinterpret_cast<const BYTE*>(header) + bitsOffset;

  HDC temporary = CreateCompatibleDC(p.screenDC);
  HGDIOBJ kept = SelectObject(temporary, bitmap);
  SetSystemPaletteUse(temporary, SYSPAL_NOSTATIC);
  SelectPalette(temporary, p.palette, FALSE);
  RealizePalette(temporary);
  SetSystemPaletteUse(temporary, SYSPAL_STATIC);
  SetDIBitsToDevice(temporary, 0, 0, static_cast<DWORD>(header->biWidth),
                    static_cast<DWORD>(header->biHeight), 0, 0, 0,
                    static_cast<UINT>(header->biHeight), bits,
                    reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
  SelectObject(temporary, kept);
  DeleteDC(temporary);
}
}  // namespace

// Runs from WM_CREATE with a null module, which names the program's own module.
// Without STAND1 no palette is made; the display context is opened all the same
// and the load of STAND then reports the missing frame.
void Pet::BuildPalette(HINSTANCE module) {
  const PackedBitmap stand1 = LockBitmapResource(module, "STAND1");
  LOGPALETTE* logical = nullptr;
  if (stand1.header != nullptr) {
    DWORD count = ColourCount(stand1.header);
    // Read no entry beyond the resource and no more than one palette holds.
    const DWORD inResource =
        stand1.size > COLOUR_TABLE_OFFSET ? (stand1.size - COLOUR_TABLE_OFFSET) / 4 : 0;
    if (count > inResource) count = inResource;
    if (count > MAX_PALETTE_ENTRIES) count = MAX_PALETTE_ENTRIES;

    logical = static_cast<LOGPALETTE*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 4 * count + 8));
    if (logical != nullptr) {
      logical->palVersion = LOGPALETTE_VERSION;
      logical->palNumEntries = static_cast<WORD>(count);
      const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(
          reinterpret_cast<const BYTE*>(stand1.header) + COLOUR_TABLE_OFFSET);
      PALETTEENTRY* entries = logical->palPalEntry;
      for (DWORD i = 0; i < count; ++i) {
        entries[i].peRed = table[i].rgbRed;
        entries[i].peGreen = table[i].rgbGreen;
        entries[i].peBlue = table[i].rgbBlue;
        entries[i].peFlags = PC_RESERVED;
      }
      palette = CreatePalette(logical);
    }
  }

  screenDC = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (palette != nullptr) {
    SetSystemPaletteUse(screenDC, SYSPAL_NOSTATIC);
    previousPalette = SelectPalette(screenDC, palette, FALSE);
    RealizePalette(screenDC);
    SetSystemPaletteUse(screenDC, SYSPAL_STATIC);
  }
  if (logical != nullptr) HeapFree(GetProcessHeap(), 0, logical);
}

void Pet::AttachDisplay(HINSTANCE instance, HWND window) {
  this->instance = instance;
  this->window = window;
  pixelDepth = screenDC != nullptr ? GetDeviceCaps(screenDC, BITSPIXEL) : 0;
}

void Pet::LoadAction(const char* baseName, int frameCount, int index, const char* soundName,
                     int moveMode) {
  if (index < 0 || index >= ACTION_COUNT || baseName == nullptr || soundName == nullptr) return;

  // A silent action keeps only the mark; a name too long for the field cannot
  // be one of the program's sounds, so that action stays silent too.
  if (soundName[0] == NO_SOUND_MARK || lstrlenA(soundName) >= SOUND_NAME_SIZE) {
    actionSound[index][0] = NO_SOUND_MARK;
  } else {
    wsprintfA(actionSound[index], "%s", soundName);
  }
  actionMoveMode[index] = moveMode;

  FrameNode* const slot = &actions[index];
  FrameNode* last = slot;  // the node the next frame is linked in behind
  const bool nameFits = lstrlenA(baseName) <= MAX_BASE_NAME;
  for (int k = 1; k <= frameCount; ++k) {
    FrameNode* node = new (std::nothrow) FrameNode{};
    if (node == nullptr) {
      AbandonAction(*this, slot);
      return;
    }
    node->previous = k == 1 ? nullptr : last;
    node->next = last->next;
    last->next = node;

    // STAND1 .. STAND6: the base name and the frame number, no leading zeros.
    // A base name too long for the buffer names no frame: the frame is missing.
    char name[FRAME_NAME_SIZE] = {};
    if (nameFits) {
      wsprintfA(name, "%s%d", baseName, k);
      node->bitmap = LoadBitmapA(instance, name);
    }
    if (node->bitmap == nullptr) {
      AbandonAction(*this, slot);
      return;
    }
    if (pixelDepth == 8) RedrawThroughPalette(*this, node->bitmap, name);

    BITMAP bm{};
    GetObjectA(node->bitmap, sizeof(BITMAP), &bm);
    long long frameSize = static_cast<long long>(bm.bmPlanes) * bm.bmWidth * bm.bmHeight;
    if (frameSize > MAX_FRAME_UNITS) frameSize = MAX_FRAME_UNITS;
    if (frameSize > maxFrameBytes) maxFrameBytes = static_cast<int>(frameSize);
    last = node;
  }
  slot->previous = last == slot ? nullptr : last;
}
