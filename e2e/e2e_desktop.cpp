// The end-to-end fixture: Xvfb and the desktop on it, child processes, the
// trace reader and screen captures. Start at DesktopTest::StartDesktop.
#include "e2e_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// Other clients' windows come and go while we look at them.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

std::string Program() {
  if (const char* p = std::getenv("KIBBO_E2E_PROGRAM"); p && *p) return p;
  return KIBBO_E2E_PROGRAM;
}

std::string Tail(const std::string& path, size_t max = 3000) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  return s.size() > max ? "..." + s.substr(s.size() - max) : s;
}

}  // namespace

const Rect DesktopTest::kPlainWindow = {700, 150, 200, 130};
const Rect DesktopTest::kLogo = {120, 430, 160, 160};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Eventually(const std::function<bool()>& f, int timeoutMs, int stepMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (f()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    SleepMs(stepMs);
  }
}

// --- Child processes ------------------------------------------------------------

bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                  const std::string& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extraEnv) replaced |= x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const char* out = log.empty() ? "/dev/null" : log.c_str();
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so a stop reaches whatever it starts too.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  int rc = posix_spawnp(&pid_, args[0], &fa, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

bool Child::Wait(int timeoutMs, int& status) {
  if (pid_ <= 0) return false;
  bool done = Eventually(
      [&] {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        return r == pid_ || r < 0;
      },
      timeoutMs, 10);
  if (done) pid_ = -1;
  return done;
}

void Child::Stop() {
  if (pid_ <= 0) return;
  int status;
  kill(-pid_, SIGTERM);
  if (Wait(3000, status)) return;
  kill(-pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// --- The trace ----------------------------------------------------------------------

const std::vector<Json>& Trace::Lines() {
  std::ifstream f(path_, std::ios::binary);
  if (!f) return lines_;
  f.seekg(std::streamoff(offset_));
  std::string chunk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  offset_ += chunk.size();
  partial_ += chunk;
  size_t start = 0, nl;
  while ((nl = partial_.find('\n', start)) != std::string::npos) {
    Json j = Json::parse(partial_.substr(start, nl - start), nullptr, false);
    if (!j.is_discarded()) lines_.push_back(std::move(j));
    start = nl + 1;
  }
  partial_.erase(0, start);
  return lines_;
}

int Trace::FindIf(const std::function<bool(const Json&)>& pred, size_t from) {
  const std::vector<Json>& lines = Lines();
  for (size_t i = from; i < lines.size(); i++)
    if (pred(lines[i])) return int(i);
  return -1;
}

int Trace::Find(const std::string& ev, const Json& fields, size_t from) {
  return FindIf(
      [&](const Json& line) {
        if (line.value("ev", "") != ev) return false;
        for (const auto& [k, v] : fields.items())
          if (!line.contains(k) || line[k] != v) return false;
        return true;
      },
      from);
}

// --- The desktop --------------------------------------------------------------------

void DesktopTest::StartDesktop(int depth) {
  depth_ = depth;
  char tmpl[] = "/tmp/kibbo-e2e-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl)) << "no scratch directory";
  dir_ = tmpl;

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  server_ = std::make_unique<Child>();
  std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x" +
                       std::to_string(depth);
  bool started = server_->Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 screen, "-nolisten", "tcp"},
                                {}, dir_ + "/xvfb.log");
  close(fds[1]);
  std::string number;
  pollfd p = {fds[0], POLLIN, 0};
  char c;
  while (started && poll(&p, 1, 15000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << Tail(dir_ + "/xvfb.log");
  display_ = ":" + number;

  XSetErrorHandler(IgnoreXErrors);
  Eventually([&] { return (dpy_ = XOpenDisplay(display_.c_str())) != nullptr; }, 5000);
  ASSERT_TRUE(dpy_) << "cannot open " << display_;
  markAtom_ = XInternAtom(dpy_, "_KIBBO_CLASS_WORD", False);
  Visual* v = DefaultVisual(dpy_, DefaultScreen(dpy_));
  const unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
  for (int i = 0; i < 3; i++) {
    mask_[i] = masks[i];
    shift_[i] = __builtin_ctzl(masks[i]);
    bits_[i] = __builtin_popcountl(masks[i]);
  }

  PaintDesktop();
  OpenPlainWindow();
  Shot bare = Capture();
  StartLogo();
  // xlogo draws when it is exposed: wait for its picture, and for the screen to settle.
  Shot last = bare;
  bool settled = Eventually(
      [&] {
        Shot now = Capture();
        bool drawn = DiffIn(now, bare, kLogo, {}) > 0;
        bool same = now.px == last.px;
        last = std::move(now);
        return drawn && same;
      },
      10000, 200);
  ASSERT_TRUE(settled) << "xlogo did not show";
  reference_ = std::move(last);
}

// The desktop picture: a gradient with 32-pixel tiles and a fine pattern, so a
// pixel in the wrong place shows; its red never comes near the key colour's 0.
void DesktopTest::PaintDesktop() {
  int s = DefaultScreen(dpy_);
  Window root = RootWindow(dpy_, s);
  XImage* img = XCreateImage(dpy_, DefaultVisual(dpy_, s), unsigned(depth_), ZPixmap, 0, nullptr,
                             kWidth, kHeight, 32, 0);
  ASSERT_TRUE(img);
  img->data = static_cast<char*>(std::calloc(size_t(img->bytes_per_line), kHeight));
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      int r = 40 + x * 150 / kWidth;
      int g = 50 + y * 150 / kHeight;
      int b = ((x / 32 + y / 32) % 2 ? 200 : 140) + ((x ^ y) & 15);
      XPutPixel(img, x, y, PixelOf(r, g, b));
    }
  Pixmap pm = XCreatePixmap(dpy_, root, kWidth, kHeight, unsigned(depth_));
  GC gc = XCreateGC(dpy_, pm, 0, nullptr);
  XPutImage(dpy_, pm, gc, img, 0, 0, 0, 0, kWidth, kHeight);
  XFreeGC(dpy_, gc);
  XDestroyImage(img);
  XSetWindowBackgroundPixmap(dpy_, root, pm);
  XClearWindow(dpy_, root);
  XFreePixmap(dpy_, pm);
  XSync(dpy_, False);
}

// An ordinary window whose picture the server keeps: it repaints at once when uncovered.
void DesktopTest::OpenPlainWindow() {
  int s = DefaultScreen(dpy_);
  const Rect& r = kPlainWindow;
  Pixmap pm = XCreatePixmap(dpy_, RootWindow(dpy_, s), unsigned(r.w), unsigned(r.h),
                            unsigned(depth_));
  GC gc = XCreateGC(dpy_, pm, 0, nullptr);
  for (int y = 0; y < r.h; y++)
    for (int x = 0; x < r.w; x++) {
      bool stripe = ((x + y) / 10) % 2;
      XSetForeground(dpy_, gc,
                     stripe ? PixelOf(230, 210, 70 + x % 7) : PixelOf(70, 80, 200 + y % 9));
      XDrawPoint(dpy_, pm, gc, x, y);
    }
  XFreeGC(dpy_, gc);
  XSetWindowAttributes a{};
  a.background_pixmap = pm;
  a.override_redirect = True;
  Window w = XCreateWindow(dpy_, RootWindow(dpy_, s), r.x, r.y, unsigned(r.w), unsigned(r.h), 0,
                           CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWOverrideRedirect, &a);
  XFreePixmap(dpy_, pm);
  XMapRaised(dpy_, w);
  XSync(dpy_, False);
}

void DesktopTest::StartLogo() {
  logo_ = std::make_unique<Child>();
  std::string geometry = std::to_string(kLogo.w) + "x" + std::to_string(kLogo.h) + "+" +
                         std::to_string(kLogo.x) + "+" + std::to_string(kLogo.y);
  ASSERT_TRUE(logo_->Start({"xlogo", "-geometry", geometry, "-bw", "0"}, {"DISPLAY=" + display_},
                           dir_ + "/xlogo.log"));
}

void DesktopTest::TearDown() {
  const bool failed = HasFailure();
  for (auto& pet : pets_) {
    pet->process.Stop();
    if (failed)
      std::fprintf(stderr, "--- kibbo output (%s):\n%s\n--- trace: %s\n", pet->log.c_str(),
                   Tail(pet->log).c_str(), pet->trace->path().c_str());
  }
  pets_.clear();
  logo_.reset();
  if (dpy_) XCloseDisplay(dpy_);
  dpy_ = nullptr;
  server_.reset();
  // KIBBO_E2E_KEEP keeps the traces and logs of passing tests too.
  if (dir_.empty()) return;
  if (failed || std::getenv("KIBBO_E2E_KEEP"))
    std::fprintf(stderr, "traces and logs kept in %s\n", dir_.c_str());
  else
    std::filesystem::remove_all(dir_);
}

// --- Pets ------------------------------------------------------------------------------

Pet* DesktopTest::StartPet() {
  auto pet = std::make_unique<Pet>();
  std::string name = dir_ + "/pet" + std::to_string(pets_.size() + 1);
  pet->trace = std::make_unique<Trace>(name + ".jsonl");
  pet->log = name + ".log";
  if (!pet->process.Start({Program()},
                          {"DISPLAY=" + display_, "KIBBO_TRACE=" + pet->trace->path()},
                          pet->log)) {
    ADD_FAILURE() << "cannot start " << Program();
    return nullptr;
  }
  Pet* p = pets_.emplace_back(std::move(pet)).get();
  bool shown = Eventually(
      [&] {
        for (Window w : PetWindows()) {
          bool known = false;
          for (auto& other : pets_) known |= other->window == w;
          if (!known) {
            p->window = w;
            return true;
          }
        }
        return false;
      },
      20000);
  if (!shown) {
    ADD_FAILURE() << "no pet window showed within 20 s";
    return nullptr;
  }
  // The window shows before the pet places it: wait until X has it where
  // one of the trace's SetWindowPos lines put it.
  bool placed = Eventually(
      [&] {
        const Rect r = Geometry(p->window);
        return p->trace->FindIf([&](const Json& l) {
          return l.value("ev", "") == "SetWindowPos" &&
                 r == Rect{l.value("x", 0), l.value("y", 0), l.value("w", 0), l.value("h", 0)};
        }) >= 0;
      },
      10000);
  if (!placed) {
    ADD_FAILURE() << "the pet window never stood where the trace put it";
    return nullptr;
  }
  return p;
}

std::vector<Window> DesktopTest::PetWindows() {
  std::vector<Window> found;
  Window r, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &r, &parent, &kids, &n)) return found;
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, kids[i], &a) || a.map_state != IsViewable) continue;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, kids[i], markAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32 && *reinterpret_cast<long*>(data) == kPetMark)
      found.push_back(kids[i]);
    if (data) XFree(data);
  }
  if (kids) XFree(kids);
  return found;
}

Window DesktopTest::DialogWindow() {
  Window found = 0;
  Window r, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &r, &parent, &kids, &n)) return 0;
  std::vector<Window> pets = PetWindows();
  for (unsigned i = 0; i < n && !found; i++) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, kids[i], &a) || a.map_state != IsViewable) continue;
    if (std::find(pets.begin(), pets.end(), kids[i]) != pets.end()) continue;
    XClassHint cls{};
    if (XGetClassHint(dpy_, kids[i], &cls)) {
      if (cls.res_name && std::strcmp(cls.res_name, "kibbo") == 0) found = kids[i];
      XFree(cls.res_name);
      XFree(cls.res_class);
    }
  }
  if (kids) XFree(kids);
  return found;
}

Rect DesktopTest::Geometry(Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, w, &a)) return {};
  return {a.x, a.y, a.width, a.height};
}

bool DesktopTest::Grab(Pet& pet) {
  for (int attempt = 0; attempt < 4; attempt++) {
    Rect r = Geometry(pet.window);
    size_t from = pet.trace->Lines().size();
    Xdo({"mousemove", std::to_string(r.x + r.w / 2), std::to_string(r.y + r.h / 2), "mousedown",
         "1"});
    bool grabbed = Eventually(
        [&] {
          return pet.trace->FindIf(
                     [](const Json& l) {
                       return l.value("ev", "") == "frame" &&
                              l.value("name", "").rfind("SHACK", 0) == 0;
                     },
                     from) >= 0;
        },
        3000);
    if (grabbed) return true;
    Xdo({"mouseup", "1"});  // it walked off under the cursor: try again where it is now
    SleepMs(300);
  }
  return false;
}

// --- Screen -------------------------------------------------------------------------------

Shot DesktopTest::Capture() {
  Shot s;
  XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), 0, 0, kWidth, kHeight, AllPlanes,
                          ZPixmap);
  if (!img) return s;
  s.w = kWidth;
  s.h = kHeight;
  s.px.resize(size_t(kWidth) * kHeight);
  const uint32_t valueMask = depth_ >= 32 ? 0xffffffffu : (1u << depth_) - 1;
  for (int y = 0; y < kHeight; y++) {
    const char* row = img->data + size_t(y) * size_t(img->bytes_per_line);
    uint32_t* out = s.px.data() + size_t(y) * kWidth;
    if (img->bits_per_pixel == 32 && img->byte_order == LSBFirst) {
      std::memcpy(out, row, size_t(kWidth) * 4);
    } else if (img->bits_per_pixel == 16 && img->byte_order == LSBFirst) {
      for (int x = 0; x < kWidth; x++) {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        out[x] = v;
      }
    } else {
      for (int x = 0; x < kWidth; x++) out[x] = uint32_t(XGetPixel(img, x, y));
    }
    for (int x = 0; x < kWidth; x++) out[x] &= valueMask;
  }
  XDestroyImage(img);
  return s;
}

Sample DesktopTest::Take(Window pet) {
  Sample s;
  XGrabServer(dpy_);
  XWindowAttributes a;
  if (XGetWindowAttributes(dpy_, pet, &a)) {
    s.pet = {a.x, a.y, a.width, a.height};
    s.petShown = a.map_state == IsViewable;
  }
  s.screen = Capture();
  XUngrabServer(dpy_);
  XFlush(dpy_);
  return s;
}

uint32_t DesktopTest::PixelOf(int r, int g, int b) const {
  const int c[3] = {r, g, b};
  uint32_t p = 0;
  for (int i = 0; i < 3; i++) {
    unsigned long max = (1ul << bits_[i]) - 1;
    unsigned long v = (unsigned long)std::clamp(c[i], 0, 255);
    p |= uint32_t(((v * max + 127) / 255) << shift_[i]);
  }
  return p;
}

int DesktopTest::CountNear(const Shot& s, const int (&rgb)[3], int tolerance, int& firstX,
                           int& firstY) const {
  // Per channel, which of its raw values lie near the colour's.
  std::vector<uint8_t> near[3];
  for (int i = 0; i < 3; i++) {
    const unsigned long max = (1ul << bits_[i]) - 1;
    near[i].resize(max + 1);
    for (unsigned long v = 0; v <= max; v++)
      near[i][v] = std::abs(int(v * 255 / max) - rgb[i]) <= tolerance;
  }
  int n = 0;
  const uint32_t* p = s.px.data();
  for (size_t i = 0; i < s.px.size(); i++) {
    const uint32_t v = p[i];
    if (near[0][(v & mask_[0]) >> shift_[0]] && near[1][(v & mask_[1]) >> shift_[1]] &&
        near[2][(v & mask_[2]) >> shift_[2]] && n++ == 0) {
      firstX = int(i % size_t(s.w));
      firstY = int(i / size_t(s.w));
    }
  }
  return n;
}

int DesktopTest::CountDiff(const Shot& s, const std::vector<Rect>& skip, int& firstX,
                           int& firstY) const {
  if (s.px.size() != reference_.px.size()) return s.w * s.h + 1;
  int n = 0;
  const uint32_t *a = s.px.data(), *b = reference_.px.data();
  for (size_t i = 0; i < s.px.size(); i++) {
    if (a[i] == b[i]) continue;
    const int x = int(i % size_t(s.w)), y = int(i / size_t(s.w));
    bool skipped = false;
    for (const Rect& r : skip) skipped |= r.Contains(x, y);
    if (skipped) continue;
    if (n++ == 0) {
      firstX = x;
      firstY = y;
    }
  }
  return n;
}

int DiffIn(const Shot& s, const Shot& ref, const Rect& area, const std::vector<Rect>& skip) {
  if (s.px.size() != ref.px.size()) return area.w * area.h;
  int n = 0;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, s.h); y++)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, s.w); x++) {
      if (s.at(x, y) == ref.at(x, y)) continue;
      bool skipped = false;
      for (const Rect& r : skip) skipped |= r.Contains(x, y);
      n += !skipped;
    }
  return n;
}

bool DesktopTest::ScreenBecomesReference(int timeoutMs, int& differing) {
  int x, y;
  return Eventually([&] { return (differing = CountDiff(Capture(), {}, x, y)) == 0; }, timeoutMs,
                    100);
}

void DesktopTest::Xdo(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Child c;
  int status = 0;
  ASSERT_TRUE(c.Start(argv, {"DISPLAY=" + display_}, dir_ + "/xdotool.log"));
  ASSERT_TRUE(c.Wait(10000, status)) << "xdotool hangs";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "xdotool failed: " << Tail(dir_ + "/xdotool.log");
}

}  // namespace e2e
