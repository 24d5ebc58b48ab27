// Logical palettes: CreatePalette, SelectPalette, RealizePalette and
// SetSystemPaletteUse. How realization maps entries into the display's 256
// system colours is the model in pixels.h, carried out in syspal.cpp.
#include <memory>

#include "gdi32/objects.h"
#include "gdi32/pixels.h"
#include "win/gdi.h"

using namespace winapi;
using namespace winapi::gdi;

HPALETTE WINAPI CreatePalette(const LOGPALETTE* logical) {
  if (!logical || logical->palVersion != 0x300 || logical->palNumEntries == 0) return nullptr;
  auto palette = std::make_unique<PaletteObject>();
  const PALETTEENTRY* entries = logical->palPalEntry;  // palNumEntries of them follow
  for (WORD i = 0; i < logical->palNumEntries; ++i)
    palette->entries.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue,
                                entries[i].peFlags});
  return static_cast<HPALETTE>(Register(std::move(palette))->handle);
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpalette, BOOL forceBackground) {
  (void)forceBackground;  // the model has no background palettes
  DcObject* dc = Lookup<DcObject>(hdc);
  PaletteObject* palette = Lookup<PaletteObject>(hpalette);
  if (!dc || !palette) return nullptr;
  PaletteObject* previous = dc->palette;
  if (previous != palette) {
    if (!previous->stock) --previous->selectCount;
    if (!palette->stock) ++palette->selectCount;
    dc->palette = palette;
  }
  return static_cast<HPALETTE>(previous->handle);
}

UINT WINAPI RealizePalette(HDC hdc) {
  DcObject* dc = Lookup<DcObject>(hdc);
  if (!dc) return 0;
  // The default palette sits where the static colours are: nothing to take.
  if (dc->palette->stock) return 0;
  return RealizeIntoSystem(*dc->palette);
}

UINT WINAPI SetSystemPaletteUse(HDC hdc, UINT use) {
  if (!Lookup<DcObject>(hdc)) return SYSPAL_ERROR;
  if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC && use != SYSPAL_NOSTATIC256)
    return SYSPAL_ERROR;
  SystemPalette& sys = TheSystemPalette();
  UINT previous = sys.use;
  sys.use = use;
  return previous;
}
