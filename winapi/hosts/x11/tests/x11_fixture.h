// Test fixtures for the X11 host: a private Xvfb per test (a free display
// number through -displayfd), a second X client that plays other programs,
// and screen pictures in the layer's format. Start at X11Test.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hosts/x11/x11host.h"

extern char** environ;

namespace winapi {

// Xvfb at 800x600 and the given depth, killed when the object goes.
class XvfbServer {
 public:
  explicit XvfbServer(int depth) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]), screen = "800x600x" + std::to_string(depth);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-br", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XvfbServer() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A picture in the layer's format (rows top-down, no padding).
struct Picture {
  int w = 0, h = 0, bpp = 0;  // bytes per pixel
  std::vector<uint8_t> bytes;
  Picture() = default;
  Picture(int w_, int h_, int bpp_) : w(w_), h(h_), bpp(bpp_), bytes(size_t(w_ * h_ * bpp_)) {}
  uint8_t* row(int y) { return bytes.data() + y * w * bpp; }
  const uint8_t* at(int x, int y) const { return bytes.data() + (y * w + x) * bpp; }
  int stride() const { return w * bpp; }
  // Bytes that carry colour (the fourth byte of a 32-bit pixel does not).
  bool Same(int x, int y, const uint8_t* other) const {
    for (int i = 0; i < std::min(bpp, 3); i++)
      if (at(x, y)[i] != other[i]) return false;
    return true;
  }
};

class X11Test : public ::testing::Test {
 protected:
  // The host reads the screen for real in the copy presentation, which most
  // tests here check; see-through has tests of its own.
  void Start(int depth = 24, const char* presentation = "copy") {
    server_ = std::make_unique<XvfbServer>(depth);
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("KIBBO_DESKTOP", presentation, 1);
    host_ = x11OpenHost(server_->display().c_str());
    ASSERT_TRUE(host_);
    other_ = XOpenDisplay(server_->display().c_str());
    ASSERT_TRUE(other_);
  }
  void TearDown() override {
    if (other_) XCloseDisplay(other_);
    host_.reset();
    server_.reset();
  }

  Host& host() { return *host_; }
  int Bpp() { return host_->BitsPerPixel() / 8; }

  Picture Read(int x, int y, int w, int h) {
    Picture p(w, h, Bpp());
    host_->ReadScreen(x, y, w, h, p.bytes.data(), p.stride());
    return p;
  }
  // A picture that differs at every pixel, from a seed.
  Picture Pattern(int w, int h, int seed) {
    Picture p(w, h, Bpp());
    for (size_t i = 0; i < p.bytes.size(); i++) p.bytes[i] = uint8_t(i * 7 + seed * 31 + i / 5);
    return p;
  }
  Picture Solid(int w, int h, uint8_t value) {
    Picture p(w, h, Bpp());
    std::fill(p.bytes.begin(), p.bytes.end(), value);
    return p;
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
    int s = DefaultScreen(other_);
    Window root = RootWindow(other_, s);
    int w = DisplayWidth(other_, s), h = DisplayHeight(other_, s);
    Pixmap pm = XCreatePixmap(other_, root, unsigned(w), unsigned(h), unsigned(DefaultDepth(other_, s)));
    GC gc = XCreateGC(other_, pm, 0, nullptr);
    unsigned long planes = (1ul << DefaultDepth(other_, s)) - 1;
    for (int y = 0; y < h; y += 8)
      for (int x = 0; x < w; x += 8) {
        XSetForeground(other_, gc, (x * 2654435761ul ^ y * 40503ul) & planes);
        XFillRectangle(other_, pm, gc, x, y, 8, 8);
      }
    XFreeGC(other_, gc);
    XSetWindowBackgroundPixmap(other_, root, pm);
    XClearWindow(other_, root);
    XFreePixmap(other_, pm);
    XSync(other_, False);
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
  void Run(const std::string& command) {
    ASSERT_EQ(std::system(("DISPLAY=" + server_->display() + " " + command).c_str()), 0)
        << command;
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<Host> host_;
  Display* other_ = nullptr;
};

}  // namespace winapi
