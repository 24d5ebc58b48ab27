// Test fixtures for the X11 host: a private Xvfb per test (the test kit's), a
// second X client that plays other programs, and screen pictures converted
// from the layer's own pixel format. Start at X11Test.
#pragma once
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hosts/x11/x11host.h"
#include "rgb565.h"
#include "testkit/xserver.h"

namespace winapi {

using testkit::Picture;

// Xvfb at 800x600 and the given depth, black (-br), stopped with the object.
inline std::unique_ptr<testkit::XServer> StartXvfb(int depth, std::string& error) {
  testkit::ServerOptions o;
  o.width = 800;
  o.height = 600;
  o.depth = depth;
  o.xvfbArgs = {"-br"};
  return testkit::XServer::Start(o, error);
}

// The layer's pixels, as ReadScreen and WriteScreen take them: B, G, R and an
// unused byte at 32 bits per pixel; 5-6-5 words at 16.
inline Picture FromLayer(const uint8_t* b, int w, int h, int bpp) {
  Picture p(w, h);
  for (int i = 0; i < w * h; i++, b += bpp) {
    if (bpp == 4) {
      p.pixels[size_t(i)] = testkit::Rgb(b[2], b[1], b[0]);
    } else {
      const Rgb888 c = Rgb565Colour(LoadRgb565(b));
      p.pixels[size_t(i)] = testkit::Rgb(c.r, c.g, c.b);
    }
  }
  return p;
}
inline std::vector<uint8_t> LayerBytes(const Picture& p, int bpp) {
  std::vector<uint8_t> out(p.pixels.size() * size_t(bpp));
  uint8_t* b = out.data();
  for (uint32_t c : p.pixels) {
    const unsigned r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, bl = c & 0xFF;
    if (bpp == 4) {
      b[0] = uint8_t(bl), b[1] = uint8_t(g), b[2] = uint8_t(r), b[3] = 0;
    } else {
      StoreRgb565(b, Rgb565(r, g, bl));
    }
    b += bpp;
  }
  return out;
}

class X11Test : public ::testing::Test {
 protected:
  // The host reads the screen for real in the copy presentation, which most
  // tests here check; see-through has tests of its own.
  void Start(int depth = 24, const char* presentation = "copy") {
    std::string error;
    server_ = StartXvfb(depth, error);
    ASSERT_TRUE(server_) << error;
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("KIBBO_DESKTOP", presentation, 1);
    host_ = x11OpenHost(server_->display().c_str());
    ASSERT_TRUE(host_);
    other_ = server_->client().dpy();
  }
  void TearDown() override {
    other_ = nullptr;
    host_.reset();
    server_.reset();
  }

  Host& host() { return *host_; }
  int Bpp() { return host_->BitsPerPixel() / 8; }

  Picture Read(int x, int y, int w, int h) {
    std::vector<uint8_t> b(size_t(w * h * Bpp()));
    host_->ReadScreen(x, y, w, h, b.data(), w * Bpp());
    return FromLayer(b.data(), w, h, Bpp());
  }
  void Write(int x, int y, const Picture& p) {
    std::vector<uint8_t> b = LayerBytes(p, Bpp());
    host_->WriteScreen(x, y, p.width, p.height, b.data(), p.width * Bpp());
  }
  void Paint(HostWindowId id, const Picture& p) {
    std::vector<uint8_t> b = LayerBytes(p, Bpp());
    host_->PaintWindow(id, 0, 0, p.width, p.height, b.data(), p.width * Bpp());
  }
  // A picture that differs at every pixel, from a seed; every colour in it is
  // one the layer's format holds.
  Picture Pattern(int w, int h, int seed) {
    std::vector<uint8_t> b(size_t(w * h * Bpp()));
    for (size_t i = 0; i < b.size(); i++) b[i] = uint8_t(i * 7 + size_t(seed) * 31 + i / 5);
    return FromLayer(b.data(), w, h, Bpp());
  }
  // Lets the host handle what the server sent (exposures, focus) for a while.
  void Pump(int ms = 100) {
    InputEvent e;
    uint32_t deadline = host_->TickCount() + uint32_t(ms);
    while (host_->WaitEvent(true, deadline, e)) {
    }
  }

  // The other client's root background: a picture the server repaints by itself.
  void PaintRootBackground() {
    const int w = server_->Width(), h = server_->Height();
    Picture p(w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        p.Set(x, y, uint32_t((x / 8 * 8) * 2654435761ul ^ (y / 8 * 8) * 40503ul) & 0xFFFFFF);
    server_->client().ShowDesktop(p);
  }
  // A plain window of the other client, filled white by the server.
  Window OtherWindow(int x, int y, int w, int h, bool overrideRedirect = true,
                     Window parent = 0) {
    int s = DefaultScreen(other_);
    XSetWindowAttributes a{};
    a.background_pixel = WhitePixel(other_, s);
    a.override_redirect = overrideRedirect;
    Window win = XCreateWindow(other_, parent ? parent : RootWindow(other_, s), x, y, unsigned(w),
                               unsigned(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(other_, win);
    XSync(other_, False);
    return win;
  }
  void SetOtherMark(Window win, long mark) {
    Atom a = XInternAtom(other_, "_KIBBO_CLASS_WORD", False);
    XChangeProperty(other_, win, a, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&mark), 1);
    XSync(other_, False);
  }
  // xdotool with these arguments on the test's server.
  void Xdo(const std::vector<std::string>& args) {
    std::string error;
    ASSERT_TRUE(server_->Pointer(args, &error)) << error;
  }

  std::unique_ptr<testkit::XServer> server_;
  std::unique_ptr<Host> host_;
  Display* other_ = nullptr;
};

}  // namespace winapi
