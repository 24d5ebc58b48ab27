// What the GDI tests need from the simulated desktop: a fresh display of a
// given depth, a window of ours, what a window shows, the frame trace and the
// host's system palette.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi32/pixels.h"
#include "hosts/sim/sim.h"
#include "windows.h"

namespace gditest {

inline void UseDisplay(int width, int height, int bitsPerPixel) {
  std::string error;
  const std::string scenario = "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
                               ", \"bitsPerPixel\": " + std::to_string(bitsPerPixel) + "}";
  ASSERT_TRUE(sim::Reset(scenario, &error)) << error;
  winapi::gdi::ResetSystemPalette();
}

inline LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcA(window, message, w, l);
}

// A pop-up window of ours (the display must be set up first). A reset drops
// the classes too, so the class is registered again each time (or found).
inline HWND MakeWindow(int x, int y, int w, int h) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlainWindowProc;
  wc.lpszClassName = "gdiTestWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "gdiTestWindow", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

// What the window shows at client (x, y), w x h pixels of `bpp` bytes.
inline void ReadWindow(HWND window, int x, int y, int w, int h, uint8_t* dst, int bpp) {
  winapi::sim::SimWindow* win = sim::Host().Screen().Find(winapi::HostWindowOf(window));
  ASSERT_NE(win, nullptr);
  for (int j = 0; j < h; ++j)
    std::memcpy(dst + size_t(j * w * bpp), &win->picture[size_t(((y + j) * win->w + x) * bpp)], size_t(w * bpp));
}

// The names of the frame events since the last ClearTraces.
inline size_t& FramesSeen() {
  static size_t seen = 0;
  return seen;
}
inline void ClearTraces() { FramesSeen() = sim::TraceOf("frame").size(); }
inline std::vector<std::string> FrameTraces() {
  std::vector<std::string> names;
  const std::vector<std::string> lines = sim::TraceOf("frame");
  for (size_t i = FramesSeen(); i < lines.size(); ++i) {
    const std::string key = "\"name\":\"";
    size_t at = lines[i].find(key);
    if (at == std::string::npos) continue;
    at += key.size();
    names.push_back(lines[i].substr(at, lines[i].find('"', at) - at));
  }
  return names;
}

inline const uint8_t (*HostPalette())[3] { return sim::Host().Screen().Palette(); }

}  // namespace gditest
