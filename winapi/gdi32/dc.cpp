// Device contexts: the display DC, memory DCs, and the window DCs that GetDC
// hands out from a small cache, so a tick's GetDC/ReleaseDC allocates nothing.
// Start at CreateDCA; the kinds of DC are in objects.h (DcType).
#include <strings.h>

#include <memory>

#include "gdi32/objects.h"
#include "gdi32/pixels.h"
#include "host.h"
#include "kernel32/layer_state.h"
#include "win/gdi.h"

namespace winapi::gdi {
namespace {

// Window DCs are cached like Windows' common DCs: they belong to the system,
// not the process, so they are made once, marked stock (never counted, never
// freed) and handed out again after ReleaseDC.
constexpr int kMaxWindowDcs = 16;
constexpr int kFirstWindowDcs = 4;

struct WindowDcCache {
  DcObject* dcs[kMaxWindowDcs] = {};
  int count = 0;
  WindowDcCache() {
    while (count < kFirstWindowDcs) Add();
  }
  DcObject* Add() {
    auto dc = std::make_unique<DcObject>();
    dc->stock = true;
    dc->pooled = true;
    dc->type = DcType::Window;
    InitDc(*dc);
    return dcs[count++] = Register(std::move(dc));
  }
  DcObject* Take() {
    for (int i = 0; i < count; ++i)
      if (!dcs[i]->inUse) return dcs[i];
    return count < kMaxWindowDcs ? Add() : nullptr;
  }
};

WindowDcCache& Cache();

// A reset of the whole layer (between unit tests) takes every window DC back
// and puts the system palette as the display starts.
void ResetGdiState() {
  WindowDcCache& cache = Cache();
  for (int i = 0; i < cache.count; ++i) {
    ReleaseSelections(*cache.dcs[i]);
    cache.dcs[i]->inUse = false;
    cache.dcs[i]->hostWindow = 0;
  }
  ResetSystemPalette();
}

WindowDcCache& Cache() {
  static WindowDcCache* cache = [] {
    OnLayerReset(&ResetGdiState);
    return new WindowDcCache;  // lives as long as the process
  }();
  return *cache;
}

HDC NewDc(DcType type) {
  Cache();  // made with the first DC, so that no later GetDC allocates
  auto dc = std::make_unique<DcObject>();
  dc->type = type;
  InitDc(*dc);
  return static_cast<HDC>(Register(std::move(dc))->handle);
}

}  // namespace
}  // namespace winapi::gdi

using namespace winapi;
using namespace winapi::gdi;

HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  (void)device, (void)output, (void)initData;
  // The one device we drive is the display.
  if (!driver || strcasecmp(driver, "DISPLAY") != 0) return nullptr;
  return NewDc(DcType::Display);
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !Lookup<DcObject>(hdc)) return nullptr;
  return NewDc(DcType::Memory);
}

BOOL WINAPI DeleteDC(HDC hdc) {
  DcObject* dc = Lookup<DcObject>(hdc);
  if (!dc || dc->pooled) return FALSE;  // window DCs go back with ReleaseDC
  ReleaseSelections(*dc);
  return RemoveHandle(hdc) ? TRUE : FALSE;
}

HDC WINAPI GetDC(HWND window) {
  uint32_t hostWindow = 0;
  if (window) {
    hostWindow = HostWindowOf(window);
    if (!hostWindow) return nullptr;
  }
  DcObject* dc = Cache().Take();
  if (!dc) return nullptr;
  dc->type = window ? DcType::Window : DcType::Display;  // GetDC(null): the whole screen
  dc->hostWindow = hostWindow;
  dc->inUse = true;
  return static_cast<HDC>(dc->handle);
}

int WINAPI ReleaseDC(HWND window, HDC hdc) {
  (void)window;
  DcObject* dc = Lookup<DcObject>(hdc);
  if (!dc || !dc->pooled || !dc->inUse) return 0;
  ReleaseSelections(*dc);
  dc->inUse = false;
  dc->hostWindow = 0;
  return 1;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!Lookup<DcObject>(hdc)) return 0;
  Host& host = TheHost();
  const int bits = host.BitsPerPixel();
  const bool palettized = bits == 8;
  switch (index) {
    case HORZRES:
      return host.ScreenWidth();
    case VERTRES:
      return host.ScreenHeight();
    case BITSPIXEL:
      return bits;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return palettized ? 20 : -1;
    case SIZEPALETTE:
      return palettized ? 256 : 0;
    case NUMRESERVED:
      return palettized ? 20 : 0;
    case COLORRES:
      return palettized ? 18 : 24;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | (palettized ? RC_PALETTE : 0);
    default:
      return 0;
  }
}
