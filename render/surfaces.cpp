// The compositor's life: Pet::Start places the pet at random, opens the display,
// builds the five surfaces (walking SURFACES, behaviour/pet.h) and the three
// scratch buffers, copies the desktop under the window and arms the timer;
// Pet::Shutdown undoes all of it at exit.
#include <windows.h>

#include <new>

#include "behaviour/pet.h"
#include "behaviour/random.h"

namespace {
// A start coordinate in the band [80, extent - 81]. A screen no larger than the
// two insets has no band: the pet then starts at 0 (the draw is still taken).
int StartCoordinate(int draw, int extent) {
  const int span = extent - BAND_REDUCTION;
  if (span <= 0) return 0;
  return draw % span + BAND_INSET;
}

// Bytes per pixel for a display depth in bits, or 0 for one the blend cannot draw.
int BytesPerPixel(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// Surfaces and buffers are released only if they were made, and their fields
// cleared, so a pet that never started (or a second call) frees nothing twice.
void DeleteIfMade(HBITMAP& bitmap) {
  if (bitmap != nullptr) DeleteObject(bitmap);
  bitmap = nullptr;
}

void DeleteDCIfMade(HDC& dc) {
  if (dc != nullptr) DeleteDC(dc);
  dc = nullptr;
}

void FreeBuffer(BYTE*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}
}  // namespace

void Pet::Start() {
  // Zero-filled once, so every byte a blend leaves unwritten is defined.
  const size_t bufferBytes =
      static_cast<size_t>(maxFrameBytes > 0 ? maxFrameBytes : 0) * BUFFER_BYTES_PER_UNIT;
  frameBuffer = new (std::nothrow) BYTE[bufferBytes]();
  spriteBuffer = new (std::nothrow) BYTE[bufferBytes]();
  mirrorBuffer = new (std::nothrow) BYTE[bufferBytes]();

  currentFrame = &actions[STAND];
  action = STAND;
  state = STAND;
  moveMode = MOVE_STAY;

  // Start-up calls Start only when STAND has its frames; without them there is
  // nothing to size the window by.
  if (actions[STAND].next == nullptr) return;
  BITMAP bm{};
  GetObjectA(actions[STAND].next->bitmap, sizeof(BITMAP), &bm);
  frameWidth = bm.bmWidth;
  frameHeight = bm.bmHeight;
  const int bytesPerPixel = BytesPerPixel(bm.bmBitsPixel);
  if (bytesPerPixel != 0) {
    pixelDepth = bytesPerPixel;
  } else {
    // pixelDepth keeps its bits per pixel; the blend draws nothing with it.
    MessageBoxA(GetDesktopWindow(), "這種電視我怎麼沒看過", "Rusko說", MB_OK);
    SendMessageA(window, WM_DESTROY, 0, 0);
  }

  // The x draw first, then the y draw.
  const int drawX = RandomNext();
  posX = StartCoordinate(drawX, GetSystemMetrics(SM_CXSCREEN));
  const int drawY = RandomNext();
  posY = StartCoordinate(drawY, GetSystemMetrics(SM_CYSCREEN));

  const int windowWidth = frameWidth + border;
  const int windowHeight = frameHeight + border;
  SetWindowPos(window, zOrderAfter, posX - margin, posY - margin, windowWidth, windowHeight,
               PLACE_FLAGS);

  // A fresh display context replaces the one BuildPalette opened. That one gets
  // its original palette back and is closed here, so it leaks nothing; the
  // logical palette itself lives until the process ends.
  if (screenDC != nullptr) {
    if (previousPalette != nullptr) SelectPalette(screenDC, previousPalette, FALSE);
    DeleteDC(screenDC);
  }
  screenDC = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);

  for (const Surface& surface : SURFACES) this->*surface.dc = CreateCompatibleDC(screenDC);
  MakeSurfaceBitmaps();

  // The window is already in place, but it never paints itself, so the screen
  // under it still shows the desktop.
  BitBlt(presentDC, 0, 0, windowWidth, windowHeight, screenDC, posX - margin, posY - margin,
         SRCCOPY);
  BitBlt(captureDC, 0, 0, windowWidth, windowHeight, screenDC, posX - margin, posY - margin,
         SRCCOPY);
  BitBlt(backgroundDC, 0, 0, frameWidth, frameHeight, screenDC, posX, posY, SRCCOPY);

  // Show that desktop copy in the window at once. Where a new window starts
  // out black instead of showing what lies beneath (composited desktops,
  // Wine), every tick's capture would otherwise copy that black ring along
  // for the pet's whole life.
  HDC windowDC = GetDC(window);
  BitBlt(windowDC, 0, 0, windowWidth, windowHeight, presentDC, 0, 0, SRCCOPY);
  ReleaseDC(window, windowDC);

  if (SetTimer(window, static_cast<UINT_PTR>(timerId), static_cast<UINT>(baseInterval), nullptr) ==
      0) {
    MessageBoxA(nullptr, "我很累..不要玩我", "貓說話了", MB_OK);  // runs on without ticks
  }
}

// Runs once from the exit handler, also for a pet that never started: every
// handle may be null and every list empty.
void Pet::Shutdown() {
  // Paint the saved desktop back over the sprite, then over the whole window.
  if (screenDC != nullptr && backgroundDC != nullptr) {
    BitBlt(screenDC, posX, posY, frameWidth, frameHeight, backgroundDC, 0, 0, SRCCOPY);
  }
  if (screenDC != nullptr && captureDC != nullptr) {
    BitBlt(screenDC, posX - margin, posY - margin, frameWidth + border, frameHeight + border,
           captureDC, 0, 0, SRCCOPY);
  }

  for (ActionSlot& slot : actions) {
    FrameNode* node = slot.next;
    while (node != nullptr) {
      FrameNode* following = node->next;
      if (node->bitmap != nullptr) DeleteObject(node->bitmap);
      delete node;
      node = following;
    }
    slot.next = nullptr;
    slot.previous = nullptr;
  }
  currentFrame = nullptr;

  if (screenDC != nullptr && previousPalette != nullptr) {
    SelectPalette(screenDC, previousPalette, FALSE);
    RealizePalette(screenDC);
  }

  // Deleting the DCs first releases the surface bitmaps still selected in them.
  CloseDeviceContexts();
  for (const Surface& surface : SURFACES) DeleteIfMade(this->*surface.bitmap);

  FreeBuffer(frameBuffer);
  FreeBuffer(spriteBuffer);
  FreeBuffer(mirrorBuffer);

  // The logical palette is not deleted: it lives until the process ends.
  KillTimer(window, static_cast<UINT_PTR>(timerId));
}

// Makes the five surface bitmaps at the current frame size and selects each
// into its context, keeping what the context held before.
void Pet::MakeSurfaceBitmaps() {
  for (const Surface& surface : SURFACES) {
    const int extra = surface.windowSized ? border : 0;
    HBITMAP& bitmap = this->*surface.bitmap;
    bitmap = CreateCompatibleBitmap(screenDC, frameWidth + extra, frameHeight + extra);
    this->*surface.previous = static_cast<HBITMAP>(SelectObject(this->*surface.dc, bitmap));
  }
}

// Puts each context's original bitmap back and deletes the surface bitmap it held.
void Pet::FreeSurfaceBitmaps() {
  for (const Surface& surface : SURFACES) {
    HBITMAP& bitmap = this->*surface.bitmap;
    bitmap = static_cast<HBITMAP>(SelectObject(this->*surface.dc, this->*surface.previous));
    DeleteObject(bitmap);
  }
}

// Closes the display context and the five surfaces' contexts that were made,
// and clears their fields so that nothing uses or closes them again. The
// bitmaps selected in them stay until they are deleted themselves.
void Pet::CloseDeviceContexts() {
  DeleteDCIfMade(screenDC);
  for (const Surface& surface : SURFACES) DeleteDCIfMade(this->*surface.dc);
}
