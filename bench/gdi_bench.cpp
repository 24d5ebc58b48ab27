// Costs of the GDI calls a pet tick makes (BitBlt between surfaces, the
// screen and the window, Get/SetBitmapBits, GetDC/ReleaseDC) and of loading a
// frame at start-up, on the simulated desktop. Start at TickTransfers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hosts/sim/sim.h"
#include "windows.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcA(window, message, w, l);
}

// A desktop of one depth with the surfaces of a 48 x 32 frame in a 56 x 40 window.
struct Desk {
  HDC screen, capture, sprite;
  HBITMAP captureBitmap, spriteBitmap;
  HGDIOBJ oldCapture, oldSprite;
  HWND window;
  explicit Desk(int depth) {
    sim::Reset("{\"width\": 1024, \"height\": 768, \"bitsPerPixel\": " + std::to_string(depth) + "}");
    screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    capture = CreateCompatibleDC(screen);
    sprite = CreateCompatibleDC(screen);
    captureBitmap = CreateCompatibleBitmap(screen, 56, 40);
    spriteBitmap = CreateCompatibleBitmap(screen, 48, 32);
    oldCapture = SelectObject(capture, captureBitmap);
    oldSprite = SelectObject(sprite, spriteBitmap);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "gdiBench";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "gdiBench", "", WS_POPUP | WS_VISIBLE, 300, 200, 56, 40, nullptr, nullptr,
                             nullptr, nullptr);
  }
  ~Desk() {
    SelectObject(capture, oldCapture);
    SelectObject(sprite, oldSprite);
    DeleteDC(capture);
    DeleteDC(sprite);
    DeleteObject(captureBitmap);
    DeleteObject(spriteBitmap);
    DeleteDC(screen);
  }
};

// The seven transfers and the bits round trip of one compose step.
void TickTransfers(benchmark::State& state) {
  Desk desk(int(state.range(0)));
  std::vector<uint8_t> buffer(48 * 32 * 4);
  for (auto _ : state) {
    BitBlt(desk.capture, 0, 0, 56, 40, desk.screen, 300, 200, SRCCOPY);
    BitBlt(desk.capture, 3, 5, 48, 32, desk.sprite, 0, 0, SRCCOPY);
    BitBlt(desk.sprite, 0, 0, 48, 32, desk.capture, 4, 4, SRCCOPY);
    GetBitmapBits(desk.spriteBitmap, LONG(buffer.size()), buffer.data());
    SetBitmapBits(desk.spriteBitmap, DWORD(buffer.size()), buffer.data());
    BitBlt(desk.capture, 4, 4, 48, 32, desk.sprite, 0, 0, SRCCOPY);
    HDC dc = GetDC(desk.window);
    BitBlt(dc, 0, 0, 56, 40, desk.capture, 0, 0, SRCCOPY);
    ReleaseDC(desk.window, dc);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TickTransfers)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

// Loading one frame: decoding the DIB into the display format (at 8 bits a
// nearest-colour search per colour-table entry).
void LoadFrame(benchmark::State& state) {
  Desk desk(int(state.range(0)));
  for (auto _ : state) {
    HBITMAP frame = LoadBitmapA(nullptr, "STAND1");
    benchmark::DoNotOptimize(frame);
    DeleteObject(frame);
  }
}
BENCHMARK(LoadFrame)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
