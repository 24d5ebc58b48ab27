// The X servers the tests run on, each started here and stopped with the
// object: plain Xvfb; Xvfb under a compositing manager (picom, xcompmgr,
// GNOME's mutter) or under openbox, a window manager that composites nothing;
// Weston with Xwayland, its output a window on a private Xvfb. Start with
// XServer::Start; Shoot is what a person sees.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testkit/picture.h"
#include "testkit/process.h"
#include "testkit/xclient.h"

namespace testkit {

enum class Desktop { Xvfb, Picom, Xcompmgr, Mutter, Weston, Openbox };
std::string NameOf(Desktop d);

struct ServerOptions {
  Desktop desktop = Desktop::Xvfb;
  int width = 1024, height = 768, depth = 24;
  // The desktop picture of the screen's size: the root background on X
  // (mutter draws its own over it), Weston's background image. Unset: the
  // server's own.
  std::optional<Picture> wallpaper;
  std::vector<std::string> xvfbArgs;  // more arguments for the (first) Xvfb
  // Logs and scratch files go here; a new directory under /tmp when empty.
  std::string dir;
};

class XServer {
 public:
  // Starts everything and waits, bounded, until the screen shows the desktop
  // and stands still; null with the reason in `error` when something is
  // missing or does not come up.
  static std::unique_ptr<XServer> Start(const ServerOptions& options, std::string& error);
  ~XServer();  // stops what it started, the last started first
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  Desktop desktop() const { return options_.desktop; }
  // The display X clients run on (Xwayland's under Weston), and our
  // connection to it.
  const std::string& display() const { return client_->name(); }
  XClient& client() { return *client_; }
  int Width() const { return options_.width; }
  int Height() const { return options_.height; }
  const std::string& dir() const { return options_.dir; }
  // How far (8-bit steps) a compositor may draw a colour from the picture it
  // was given: mutter dithers its background.
  int Tolerance() const { return options_.desktop == Desktop::Mutter ? 3 : 0; }
  // Whether the server itself can be grabbed for consistent pictures: only
  // without a compositor does the root show the windows' state at that moment.
  bool Composited() const {
    return options_.desktop != Desktop::Xvfb && options_.desktop != Desktop::Openbox;
  }

  // What a person sees now. Under Weston: the output's part of the host
  // Xvfb's root, after moving the host pointer to the bottom-right corner
  // (the nested output repaints after pointer motion; the pointer is drawn
  // into it, there).
  Picture Shoot();
  // xdotool with these arguments for the pointer and its buttons: on the
  // host Xvfb under Weston, where a person's mouse is.
  bool Pointer(const std::vector<std::string>& args, std::string* error = nullptr);
  // xdotool with these arguments on the clients' display (window commands).
  bool Xdo(const std::vector<std::string>& args, std::string* error = nullptr);
  // wmctrl with these arguments on the clients' display: asks the window
  // manager to change a window (-r NAME -b add,fullscreen; -a NAME).
  bool Wmctrl(const std::vector<std::string>& args, std::string* error = nullptr);
  // Ends the X server at once (tests of a server that goes away).
  void Kill();

 private:
  XServer() = default;
  bool StartXvfb(Process& p, std::string& displayName, std::string& error);
  bool StartCompositor(std::string& error);
  bool StartWeston(std::string& error);
  bool Settle(std::string& error);
  bool RunXdo(const std::string& display, const std::vector<std::string>& args,
              std::string* error);
  bool StartWindowManager(std::string& error);

  ServerOptions options_;
  bool ownDir_ = false;
  Process xvfb_, compositor_;
  std::string xvfbDisplay_;
  std::unique_ptr<XClient> host_;    // our connection to the Xvfb (Weston's host there)
  std::unique_ptr<XClient> client_;  // ... and to the clients' display
};

}  // namespace testkit
