// Starting and stopping the tests' X servers, compositors and Weston, and
// what a person would see on them. Start with XServer::Start.
#include "testkit/xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace testkit {

namespace {

constexpr int kStartMs = 20000;  // a server or compositor comes up within this
constexpr int kHostMargin = 32;  // Weston's host screen is this much larger than its output

std::string Str(int v) { return std::to_string(v); }

}  // namespace

std::string NameOf(Desktop d) {
  switch (d) {
    case Desktop::Xvfb: return "xvfb";
    case Desktop::Picom: return "picom";
    case Desktop::Xcompmgr: return "xcompmgr";
    case Desktop::Mutter: return "mutter";
    case Desktop::Weston: return "weston";
    case Desktop::Openbox: return "openbox";
  }
  return "?";
}

std::unique_ptr<XServer> XServer::Start(const ServerOptions& options, std::string& error) {
  std::unique_ptr<XServer> s(new XServer);
  s->options_ = options;
  if (s->options_.dir.empty()) {
    char tmpl[] = "/tmp/kibbo-x-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "no scratch directory";
      return nullptr;
    }
    s->options_.dir = tmpl;
    s->ownDir_ = true;
  }
  if (!s->StartXvfb(s->xvfb_, s->xvfbDisplay_, error)) return nullptr;
  s->host_ = XClient::Open(s->xvfbDisplay_, error);
  if (!s->host_) return nullptr;
  if (options.desktop == Desktop::Weston) {
    if (!s->StartWeston(error)) return nullptr;
  } else {
    if (options.wallpaper) s->host_->ShowDesktop(*options.wallpaper);
    if (options.desktop == Desktop::Openbox) {
      if (!s->StartWindowManager(error)) return nullptr;
    } else if (options.desktop != Desktop::Xvfb && !s->StartCompositor(error)) {
      return nullptr;
    }
    s->client_ = XClient::Open(s->xvfbDisplay_, error);
    if (!s->client_) return nullptr;
  }
  if (!s->Settle(error)) return nullptr;
  return s;
}

XServer::~XServer() {
  client_.reset();
  compositor_.Stop();
  host_.reset();
  xvfb_.Stop();
  if (ownDir_) std::filesystem::remove_all(options_.dir);
}

void XServer::Kill() {
  xvfb_.Stop();
}

// -displayfd: Xvfb picks a free display and writes its number once it is ready.
bool XServer::StartXvfb(Process& p, std::string& displayName, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return false;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string log = options_.dir + "/xvfb.log";
  // Under Weston the pointer must be able to leave the output's window.
  const int margin = options_.desktop == Desktop::Weston ? kHostMargin : 0;
  std::vector<std::string> argv = {"Xvfb", "-displayfd", Str(fds[1]), "-screen", "0",
                                   Str(options_.width + margin) + "x" +
                                       Str(options_.height + margin) + "x" + Str(options_.depth),
                                   "-nolisten", "tcp"};
  argv.insert(argv.end(), options_.xvfbArgs.begin(), options_.xvfbArgs.end());
  const bool started = p.Start(argv, {}, log);
  close(fds[1]);
  std::string number;
  pollfd pfd = {fds[0], POLLIN, 0};
  char c;
  while (started && poll(&pfd, 1, kStartMs) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty()) {
    error = started ? "Xvfb did not start: " + Tail(log) : "cannot run Xvfb (is it installed?)";
    return false;
  }
  displayName = ":" + number;
  return true;
}

bool XServer::StartCompositor(std::string& error) {
  const std::string name = NameOf(options_.desktop);
  std::vector<std::string> argv;
  std::vector<std::string> env = {"DISPLAY=" + xvfbDisplay_};
  switch (options_.desktop) {
    case Desktop::Picom: argv = {"picom", "--config", "/dev/null", "--backend", "xrender", "-c"}; break;
    case Desktop::Xcompmgr: argv = {"xcompmgr", "-c"}; break;
    case Desktop::Mutter: {
      // A session bus of its own, its settings in memory, its runtime files here.
      const std::string run = options_.dir + "/run";
      mkdir(run.c_str(), 0700);
      argv = {"dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"};
      env.insert(env.end(), {"XDG_RUNTIME_DIR=" + run, "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"});
      break;
    }
    default: error = "no compositor for " + name; return false;
  }
  const std::string log = options_.dir + "/" + name + ".log";
  if (!compositor_.Start(argv, env, log)) {
    error = "cannot run " + argv[0] + " (is it installed?)";
    return false;
  }
  // A compositing manager owns _NET_WM_CM_S0 once it draws the screen.
  const bool up = Eventually(
      [&] { return !compositor_.Running() || host_->SelectionOwned("_NET_WM_CM_S0"); }, kStartMs,
      100);
  if (!up || !compositor_.Running()) {
    error = name + (up ? " ended: " : " never took the screen: ") + Tail(log);
    return false;
  }
  return true;
}

// openbox with its stock settings, its home and settings in the scratch
// directory; it manages the screen once it owns WM_S0.
bool XServer::StartWindowManager(std::string& error) {
  const std::string& dir = options_.dir;
  const std::string log = dir + "/openbox.log";
  if (!compositor_.Start({"openbox", "--sm-disable"},
                         {"DISPLAY=" + xvfbDisplay_, "HOME=" + dir,
                          "XDG_CONFIG_HOME=" + dir + "/config", "XDG_CACHE_HOME=" + dir + "/cache"},
                         log)) {
    error = "cannot run openbox (is it installed?)";
    return false;
  }
  const bool up = Eventually(
      [&] { return !compositor_.Running() || host_->SelectionOwned("WM_S0"); }, kStartMs, 100);
  if (!up || !compositor_.Running()) {
    error = std::string("openbox ") + (up ? "ended: " : "never managed the screen: ") + Tail(log);
    return false;
  }
  return true;
}

// Weston's x11 backend draws its output into a window on our Xvfb; its
// xwayland module names the display X clients reach it on.
bool XServer::StartWeston(std::string& error) {
  const std::string& dir = options_.dir;
  const std::string run = dir + "/run", ini = dir + "/weston.ini", log = dir + "/weston.log";
  mkdir(run.c_str(), 0700);
  std::ofstream conf(ini);
  conf << "[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n";
  if (options_.wallpaper) {
    const std::string png = dir + "/wallpaper.png";
    if (!options_.wallpaper->SavePng(png)) {
      error = "cannot write " + png;
      return false;
    }
    conf << "background-image=" << png << "\nbackground-type=tile\n";
  } else {
    conf << "background-color=0xff204060\n";
  }
  conf.close();
  if (!compositor_.Start({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                          "--width=" + Str(options_.width), "--height=" + Str(options_.height),
                          "-c", ini, "--socket=wayland-kibbo", "--log=" + log},
                         {"DISPLAY=" + xvfbDisplay_, "XDG_RUNTIME_DIR=" + run},
                         dir + "/weston.out")) {
    error = "cannot run weston (is it installed?)";
    return false;
  }
  const std::string listening = "xserver listening on display :";
  std::string display;
  Eventually(
      [&] {
        std::ifstream f(log);
        std::string line;
        while (std::getline(f, line)) {
          const size_t at = line.find(listening);
          if (at == std::string::npos) continue;
          const std::string number = line.substr(at + listening.size());
          const size_t digits = number.find_first_not_of("0123456789");
          if (digits != 0) display = ":" + number.substr(0, digits);
        }
        return !display.empty() || !compositor_.Running();
      },
      kStartMs, 100);
  if (display.empty()) {
    error = "weston named no Xwayland display: " + Tail(log) + Tail(dir + "/weston.out");
    return false;
  }
  // The first client starts Xwayland.
  client_ = XClient::Open(display, error, kStartMs);
  if (!client_) return false;
  if (!Eventually([&] { return !host_->TopLevels().empty(); }, kStartMs, 100)) {
    error = "weston's output window never showed on " + xvfbDisplay_;
    return false;
  }
  return true;
}

// The screen shows the desktop it was given (or, with a compositor that draws
// its own, stands still).
bool XServer::Settle(std::string& error) {
  if (options_.desktop == Desktop::Xvfb && !options_.wallpaper) return true;  // nothing draws
  const bool ownBackground = options_.desktop == Desktop::Mutter || !options_.wallpaper;
  // Under Weston the pointer sits in the bottom-right corner.
  const std::vector<Rect> pointer = {{options_.width - 24, options_.height - 24, 24, 24}};
  // A screen of fewer bits a channel than the picture keeps fewer levels.
  const int levels = options_.depth == 24 ? 0 : 256 >> std::min(options_.depth / 3, 8);
  const int tolerance = std::max(Tolerance(), levels);
  Picture last;
  Difference d;
  const bool settled = Eventually(
      [&] {
        Picture now = Shoot();
        if (now.Empty()) return false;
        d = ownBackground ? Compare(now, last, now.Whole(), {}, tolerance)
                          : Compare(now, *options_.wallpaper, now.Whole(),
                                    options_.desktop == Desktop::Weston ? pointer : std::vector<Rect>{},
                                    tolerance);
        last = std::move(now);
        return d.count == 0;
      },
      kStartMs, 200);
  if (!settled) {
    const std::string shot = options_.dir + "/unsettled.png";
    last.SavePng(shot);
    error = NameOf(options_.desktop) + "'s screen never showed the desktop: " + ToString(d) +
            " (the last picture: " + shot + ")";
  }
  return settled;
}

Picture XServer::Shoot() {
  if (options_.desktop != Desktop::Weston) return host_->ReadRoot();
  // Out of the output's window and back in: Weston's x11 backend follows the
  // pointer from its entering, and repaints the output after the motion.
  const int x = options_.width - 1, y = options_.height - 1;
  Pointer({"mousemove", Str(x + kHostMargin / 2), Str(y + kHostMargin / 2), "mousemove", Str(x),
           Str(y)});
  SleepMs(50);  // a frame or two of the nested output
  return host_->ReadRoot().Cropped({0, 0, options_.width, options_.height});
}

bool XServer::RunXdo(const std::string& display, const std::vector<std::string>& args,
                     std::string* error) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const Output out = Run(argv, {"DISPLAY=" + display}, 10000, true);
  if (out.exitCode == 0) return true;
  if (error)
    *error = out.timedOut ? "xdotool hangs" : out.exitCode < 0 ? "cannot run xdotool" : "xdotool failed: " + out.out;
  return false;
}

bool XServer::Pointer(const std::vector<std::string>& args, std::string* error) {
  return RunXdo(xvfbDisplay_, args, error);
}

bool XServer::Xdo(const std::vector<std::string>& args, std::string* error) {
  return RunXdo(display(), args, error);
}

bool XServer::Wmctrl(const std::vector<std::string>& args, std::string* error) {
  std::vector<std::string> argv = {"wmctrl"};
  argv.insert(argv.end(), args.begin(), args.end());
  const Output out = Run(argv, {"DISPLAY=" + display()}, 10000, true);
  if (out.exitCode == 0) return true;
  if (error)
    *error = out.timedOut ? "wmctrl hangs" : out.exitCode < 0 ? "cannot run wmctrl" : "wmctrl failed: " + out.out;
  return false;
}

}  // namespace testkit
