// The end-to-end fixture: the desktop on a test kit server, the trace reader,
// pets and their windows. Start at DesktopTest::StartDesktop.
#include "e2e_desktop.h"

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

namespace {

// Returns KIBBO_E2E_PROGRAM when it is set and not empty, else the fallback, so one variable
// overrides both the sanitized and the release program.
std::string FromEnvironment(const char* fallback) {
  if (const char* p = std::getenv("KIBBO_E2E_PROGRAM"); p && *p) return p;
  return fallback;
}

}  // namespace

std::string SanitizedProgram() { return FromEnvironment(KIBBO_E2E_SANITIZED); }
std::string ReleaseProgram() { return FromEnvironment(KIBBO_E2E_RELEASE); }

const Rect DesktopTest::kPlainWindow = {700, 150, 200, 130};
const Rect DesktopTest::kLogo = {120, 430, 160, 160};

// Scales each edge from dialog units to pixels with truncating division, and takes width and
// height as differences of scaled edges so that neighbouring controls meet without gaps; e.g. a
// dialog 242 wide at x 100 puts unit 5 at 100 + 5*242/121 = 110.
Rect OnScreen(const Rect& dialog, const Rect& units) {
  auto sx = [&](int u) { return dialog.x + u * dialog.w / kDialogUnitsW; };
  auto sy = [&](int u) { return dialog.y + u * dialog.h / kDialogUnitsH; };
  return {sx(units.x), sy(units.y), sx(units.x + units.w) - sx(units.x),
          sy(units.y + units.h) - sy(units.y)};
}

// Fields missing from the line read as 0.
Rect RectOf(const Json& l) {
  return {l.value("x", 0), l.value("y", 0), l.value("w", 0), l.value("h", 0)};
}

// Prefix match: true when the frame's name starts with `action`, so one action covers every frame
// name that begins with it.
bool IsFrame(const Json& line, const char* action) {
  return line.value("ev", "") == "frame" && line.value("name", "").rfind(action, 0) == 0;
}

// --- The trace ----------------------------------------------------------------------

const std::vector<Json>& Trace::Lines() {
  // Reads only what was appended since `offset_`; a missing file leaves the lines already read.
  // Lines only ever grow, so indices from earlier calls stay valid.
  std::ifstream f(path_, std::ios::binary);
  if (!f) return lines_;
  f.seekg(std::streamoff(offset_));
  std::string chunk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  offset_ += chunk.size();
  partial_ += chunk;
  size_t start = 0, nl;
  while ((nl = partial_.find('\n', start)) != std::string::npos) {
    // Parsing without exceptions: a line that is not valid JSON is dropped, not kept.
    Json j = Json::parse(partial_.substr(start, nl - start), nullptr, false);
    if (!j.is_discarded()) lines_.push_back(std::move(j));
    start = nl + 1;
  }
  // Keeps the unterminated tail for the next call, so a line the pet is still writing is parsed
  // once its newline arrives.
  partial_.erase(0, start);
  return lines_;
}

// Rereads the file first, so the search sees the newest lines; -1 when none from `from` on
// matches.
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
        // Every key of `fields` must exist with an equal value; an empty object matches any line
        // of the event.
        for (const auto& [k, v] : fields.items())
          if (!line.contains(k) || line[k] != v) return false;
        return true;
      },
      from);
}

// --- The desktop --------------------------------------------------------------------

void DesktopTest::StartServer(const testkit::ServerOptions& given) {
  // mkdtemp replaces the Xs in place, so `tmpl` becomes the directory's path.
  char tmpl[] = "/tmp/kibbo-e2e-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl)) << "no scratch directory";
  dir_ = tmpl;
  // Size, directory and wallpaper always override what the caller gave.
  testkit::ServerOptions options = given;
  options.width = kWidth;
  options.height = kHeight;
  options.dir = dir_;
  options.wallpaper = testkit::DesktopPattern(kWidth, kHeight);
  std::string error;
  server_ = testkit::XServer::Start(options, error);
  // A fatal assertion returns from this function only; callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop too.
  ASSERT_TRUE(server_) << error;
}

void DesktopTest::StartBareDesktop(Desktop kind) {
  testkit::ServerOptions options;
  options.desktop = kind;
  ASSERT_NO_FATAL_FAILURE(StartServer(options));
  reference_ = Capture();
  ASSERT_FALSE(reference_.Empty()) << "no picture of the " << testkit::NameOf(kind) << " screen";
}

void DesktopTest::StartDesktop(int depth) {
  testkit::ServerOptions options;
  options.depth = depth;
  ASSERT_NO_FATAL_FAILURE(StartServer(options));
  server_->client().OpenWindow(kPlainWindow,
                               testkit::StripesPattern(kPlainWindow.w, kPlainWindow.h));
  // Taken before xlogo starts, so any difference inside kLogo later means xlogo has drawn.
  const Picture bare = Capture();
  StartLogo();
  // xlogo draws when it is exposed: wait for its picture, and for the screen to settle.
  Picture last = bare;
  // Done only when the logo area differs from `bare` and two successive captures are identical;
  // `last` carries the previous capture between polls.
  bool settled = Eventually(
      [&] {
        Picture now = Capture();
        bool drawn = testkit::Compare(now, bare, kLogo).count > 0;
        bool same = now == last;
        last = std::move(now);
        return drawn && same;
      },
      10000, 200);
  ASSERT_TRUE(settled) << "xlogo did not show";
  reference_ = std::move(last);
}

void DesktopTest::StartLogo() {
  ASSERT_TRUE(logo_.Start({"xlogo", "-geometry", testkit::ToString(kLogo), "-bw", "0"},
                          {"DISPLAY=" + server_->display()}, dir_ + "/xlogo.log"));
}

void DesktopTest::TearDown() {
  // Read once, before cleanup, and used both for the pet logs and for keeping the directory.
  const bool failed = HasFailure();
  for (auto& pet : pets_) {
    pet->process.Stop();
    if (failed)
      std::fprintf(stderr, "--- kibbo output (%s):\n%s\n--- trace: %s\n", pet->log.c_str(),
                   testkit::Tail(pet->log).c_str(), pet->trace->path().c_str());
  }
  pets_.clear();
  logo_.Stop();
  // The server goes after its clients have stopped.
  server_.reset();
  // KIBBO_E2E_KEEP keeps the traces and logs of passing tests too.
  if (dir_.empty()) return;
  if (failed || std::getenv("KIBBO_E2E_KEEP"))
    std::fprintf(stderr, "traces and logs kept in %s\n", dir_.c_str());
  else
    std::filesystem::remove_all(dir_);
}

// --- Pets ------------------------------------------------------------------------------

Pet* DesktopTest::StartPet(const std::string& program, const std::vector<std::string>& env) {
  auto pet = std::make_unique<Pet>();
  // Names count from 1 by the pets started so far: pet1, pet2, ...
  std::string name = dir_ + "/pet" + std::to_string(pets_.size() + 1);
  pet->trace = std::make_unique<Trace>(name + ".jsonl");
  pet->log = name + ".log";
  // Fails before anything is added to `pets_`, so TearDown has nothing of this pet to stop.
  if (!std::filesystem::exists(program)) {
    ADD_FAILURE() << program << " is missing: build it first (make test does)";
    return nullptr;
  }
  std::vector<std::string> all = {"DISPLAY=" + server_->display(),
                                   "KIBBO_TRACE=" + pet->trace->path()};
  all.insert(all.end(), env.begin(), env.end());
  if (!pet->process.Start({program}, all, pet->log)) {
    ADD_FAILURE() << "cannot start " << program;
    return nullptr;
  }
  // Added before the waits, so TearDown stops and reports the process even when a wait below
  // fails.
  Pet* p = pets_.emplace_back(std::move(pet)).get();
  bool shown = Eventually(
      [&] {
        // The first pet window no started pet claims is taken as this one's; `p` still has window
        // 0 here, so it claims nothing.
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
        // Any SetWindowPos line of the trace, mapped to root pixels by ToRoot, may match, not only
        // the latest.
        const Rect r = Geometry(p->window);
        return p->trace->FindIf([&](const Json& l) {
          return l.value("ev", "") == "SetWindowPos" && r == ToRoot(RectOf(l));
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
  for (Window w : server_->client().TopLevels())
    if (server_->client().Cardinal(w, "_KIBBO_CLASS_WORD") == kPetMark) found.push_back(w);
  return found;
}

Window DesktopTest::DialogWindow() {
  const std::vector<Window> pets = PetWindows();
  for (const testkit::ClientWindow& c : server_->client().Clients())
    if (std::find(pets.begin(), pets.end(), c.id) == pets.end() &&
        server_->client().ResourceName(c.id) == "kibbo")
      return c.id;
  // 0 when no such client shows.
  return 0;
}

// An empty Rect when the server gives no geometry, e.g. for a window that has gone.
Rect DesktopTest::Geometry(Window w) { return server_->client().Geometry(w).value_or(Rect{}); }

bool DesktopTest::Grab(Pet& pet) {
  for (int attempt = 0; attempt < 4; attempt++) {
    Rect r = Geometry(pet.window);
    // Counted before the press, so only a SHACK frame caused by this press counts.
    size_t from = pet.trace->Lines().size();
    Xdo({"mousemove", std::to_string(r.x + r.w / 2), std::to_string(r.y + r.h / 2), "mousedown",
         "1"});
    bool grabbed = Eventually(
        [&] { return pet.trace->FindIf([](const Json& l) { return IsFrame(l, "SHACK"); }, from) >= 0; },
        3000);
    if (grabbed) return true;
    // Released before the next attempt, which presses again at the pet's new centre; after 4
    // misses it gives up.
    Xdo({"mouseup", "1"});  // it walked off under the cursor: try again where it is now
    SleepMs(300);
  }
  return false;
}

::testing::AssertionResult DesktopTest::PullAndHang(Pet& pet, int steps) {
  const Rect r = Geometry(pet.window);
  int cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  // Moves towards the screen's middle: a centre at (300, 600) gives dx +12, dy -8, so 12 steps go
  // 144 right and 96 up.
  const int dx = cx < kWidth / 2 ? 12 : -12, dy = cy < kHeight / 2 ? 8 : -8;
  for (int i = 0; i < steps; i++) {
    cx += dx;
    cy += dy;
    Xdo({"mousemove", Str(cx), Str(cy)});
    SleepMs(100);
  }
  Rect held;
  // Snaps the cursor to the program's pixel grid: with s 2 and origin x 0, a cursor at 301 gives
  // px 300.
  const int s = scale_, px = origin_.x + (cx - origin_.x) / s * s, py = origin_.y + (cy - origin_.y) / s * s;
  if (Eventually(
          [&] {
            held = Geometry(pet.window);
            // The top edge must sit exactly s*kMargin above the snapped cursor and the centre
            // within s of it.
            return held.y == py - s * kMargin && std::abs(held.x + held.w / 2 - px) <= s;
          },
          3000))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cursor at " << cx << "," << cy << ", window at " << held;
}

// --- Screen -------------------------------------------------------------------------------

Sample DesktopTest::Take(Window pet) {
  // When the attributes cannot be read, `pet` stays an empty Rect and `petShown` false.
  Sample s;
  s.screen = server_->client().ReadRootGrabbed([&] {
    testkit::XErrorTrap trap(server_->client().dpy());  // the pet may have gone
    XWindowAttributes a;
    if (XGetWindowAttributes(server_->client().dpy(), pet, &a)) {
      s.pet = {a.x, a.y, a.width, a.height};
      s.petShown = a.map_state == IsViewable;
    }
  });
  return s;
}

bool DesktopTest::ScreenBecomesReference(int timeoutMs, int& differing) {
  return Eventually(
      [&] {
        // `differing` keeps the count of the last poll, which is what the caller reports on
        // timeout.
        return (differing = testkit::Compare(Capture(), reference_, server_->Tolerance()).count) == 0;
      },
      timeoutMs, 100);
}

void DesktopTest::Xdo(const std::vector<std::string>& args) {
  std::string error;
  ASSERT_TRUE(server_->Pointer(args, &error)) << error;
}

}  // namespace e2e
