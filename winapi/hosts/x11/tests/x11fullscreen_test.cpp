// The pet under a fullscreen window: the test's own client plays the window
// manager (it names the active window on the root and sets its
// _NET_WM_STATE) and sets RandR monitors; the pet window hides and comes
// back where the program last put it, with its last picture.
#include "x11_fixture.h"  // first: it includes host.h before Xlib

#include <X11/extensions/Xrandr.h>

#include <functional>

namespace winapi {
namespace {

constexpr int kPetW = 40, kPetH = 30;
constexpr uint32_t kWhite = testkit::Rgb(255, 255, 255);

struct Area {
  int x, y, w, h;
};

class X11Fullscreen : public X11Test {
 protected:
  Atom Intern(const char* name) { return XInternAtom(other_, name, False); }
  Window Root() { return DefaultRootWindow(other_); }

  // What a window manager says: the active window, and a window's state.
  void MakeActive(Window w) {
    long v = long(w);
    XChangeProperty(other_, Root(), Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&v), 1);
    XSync(other_, False);
  }
  // Another state first, so the fullscreen one is found in a list.
  void SetFullscreen(Window w, bool on) {
    long states[2] = {long(Intern("_NET_WM_STATE_ABOVE")), long(Intern("_NET_WM_STATE_FULLSCREEN"))};
    XChangeProperty(other_, w, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), on ? 2 : 1);
    XSync(other_, False);
  }
  // A window that goes fullscreen: on top, white, made active.
  Window Fullscreen(const Area& a) {
    Window w = OtherWindow(a.x, a.y, a.w, a.h);
    SetFullscreen(w, true);
    MakeActive(w);
    return w;
  }
  // Monitors as `xrandr --setmonitor` makes them; the first takes the output,
  // so the screen's own monitor gives way.
  void SetMonitors(const std::vector<Area>& monitors) {
    XRRScreenResources* res = XRRGetScreenResources(other_, Root());
    ASSERT_TRUE(res && res->noutput > 0);
    for (size_t i = 0; i < monitors.size(); i++) {
      XRRMonitorInfo* m = XRRAllocateMonitor(other_, i == 0 ? 1 : 0);
      const std::string name = "M" + std::to_string(i);
      m->name = Intern(name.c_str());
      m->x = monitors[i].x;
      m->y = monitors[i].y;
      m->width = monitors[i].w;
      m->height = monitors[i].h;
      m->mwidth = monitors[i].w / 4;
      m->mheight = monitors[i].h / 4;
      if (i == 0) m->outputs[0] = res->outputs[0];
      XRRSetMonitor(other_, Root(), m);
      XRRFreeMonitors(m);
    }
    XRRFreeScreenResources(res);
    int n = 0;
    XRRMonitorInfo* now = XRRGetMonitors(other_, Root(), True, &n);
    XRRFreeMonitors(now);
    ASSERT_EQ(n, int(monitors.size())) << "the server did not take the monitors";
  }

  // A shown, painted pet window.
  HostWindowId Pet(int x, int y, const Picture& picture) {
    HostWindowId id = host().CreateWindow(WindowRole::Popup, x, y, kPetW, kPetH);
    host().PlaceWindow(id, x, y, kPetW, kPetH, Stacking::Topmost);
    host().ShowWindow(id, true);
    Paint(id, picture);
    return id;
  }
  bool Mapped(HostWindowId id) {
    XWindowAttributes a;
    return XGetWindowAttributes(other_, Window(id), &a) && a.map_state == IsViewable;
  }
  Area PlaceOf(HostWindowId id) {
    Window child;
    int x = 0, y = 0;
    XWindowAttributes a{};
    XGetWindowAttributes(other_, Window(id), &a);
    XTranslateCoordinates(other_, Window(id), Root(), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }
  // Lets the host take in everything the server sent so far: a round trip
  // of its own after ours reads the events that came before the reply.
  void Settle() {
    XSync(other_, False);
    int x, y;
    host().CursorPos(x, y);
    Pump(1);
  }
  // The program's next tick: it places its pet and paints it.
  void Tick(HostWindowId pet, int x, int y, const Picture& picture) {
    host().PlaceWindow(pet, x, y, kPetW, kPetH, Stacking::Topmost);
    Paint(pet, picture);
  }
  // A copying pet comes back at its next placement, not before.
  ::testing::AssertionResult BackAtTheNextTick(HostWindowId pet, int x, int y,
                                               const Picture& picture) {
    Settle();
    if (Mapped(pet)) return ::testing::AssertionFailure() << "shown before its next placement";
    Tick(pet, x, y, picture);
    if (!PumpUntil([&] { return Mapped(pet); }))
      return ::testing::AssertionFailure() << "the pet never came back";
    return ::testing::AssertionSuccess();
  }
  // Pumps the host's events until `ok` holds, for at most 5 s.
  bool PumpUntil(const std::function<bool()>& ok) {
    return testkit::Eventually([&] {
      Pump(20);
      return ok();
    }, 5000, 1);
  }
  // Whether `upper` is above `lower` among the root's children.
  bool IsAbove(Window upper, Window lower) {
    Window r, p, *kids = nullptr;
    unsigned n = 0;
    int iu = -1, il = -1;
    if (XQueryTree(other_, Root(), &r, &p, &kids, &n))
      for (unsigned i = 0; i < n; i++) {
        if (kids[i] == upper) iu = int(i);
        if (kids[i] == lower) il = int(i);
      }
    if (kids) XFree(kids);
    return iu >= 0 && il >= 0 && iu > il;
  }
  Picture Screen(const Area& a) {
    return server_->client().ReadRoot().Cropped({a.x, a.y, a.w, a.h});
  }
  // The pet shows at `a` with `picture`, over the window `w`.
  ::testing::AssertionResult ShowsAt(HostWindowId id, const Area& a, const Picture& picture,
                                     Window over) {
    if (!Mapped(id)) return ::testing::AssertionFailure() << "the pet window is not mapped";
    const Area at = PlaceOf(id);
    if (at.x != a.x || at.y != a.y || at.w != a.w || at.h != a.h)
      return ::testing::AssertionFailure() << "the pet stands at " << at.x << "," << at.y << " "
                                           << at.w << "x" << at.h;
    if (over && !IsAbove(Window(id), over))
      return ::testing::AssertionFailure() << "the pet is under the other window";
    const testkit::Difference d = testkit::Compare(Screen(a), picture);
    if (d.count) return ::testing::AssertionFailure() << "its picture differs: " << ToString(d);
    return ::testing::AssertionSuccess();
  }
};

// Hidden, the program's placements and paints are kept, not shown: it is not
// raised over the fullscreen window, a copy-presentation read gives what the
// screen shows (the fullscreen window, not the pet), a write there is not
// painted over it. When the window goes, the read for the next picture finds
// what lies beneath (not the pet's own copy of the window), a write is still
// not painted where the pet is away, and the pet shows at that placement with
// that picture.
TEST_F(X11Fullscreen, HidesAndComesBackWhereTheProgramLastPutIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Picture first = Pattern(kPetW, kPetH, 1), latest = Pattern(kPetW, kPetH, 2);
  HostWindowId pet = Pet(100, 100, first);
  Pump();
  ASSERT_TRUE(ShowsAt(pet, {100, 100, kPetW, kPetH}, first, 0));

  Window video = Fullscreen({0, 0, 800, 600});
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); })) << "the pet stayed over the video";

  host().PlaceWindow(pet, 300, 200, kPetW, kPetH, Stacking::Topmost);
  Paint(pet, latest);
  host().PlaceWindow(pet, 310, 205, kPetW, kPetH, Stacking::Topmost);
  Paint(pet, latest);
  Settle();
  EXPECT_FALSE(Mapped(pet));
  EXPECT_FALSE(IsAbove(Window(pet), video)) << "raised while hidden";
  const Area at = PlaceOf(pet);
  EXPECT_TRUE(at.x == 310 && at.y == 205) << at.x << "," << at.y;
  const Picture read = Read(310, 205, kPetW, kPetH);
  EXPECT_EQ(testkit::FindColour(read, kWhite).count, kPetW * kPetH) << "a read while hidden";
  Write(310, 205, Pattern(kPetW, kPetH, 3));
  Settle();
  EXPECT_EQ(testkit::FindColour(Screen({310, 205, kPetW, kPetH}), kWhite).count, kPetW * kPetH)
      << "painted over the fullscreen window";

  XUnmapWindow(other_, video);
  Settle();
  EXPECT_FALSE(Mapped(pet)) << "shown before its next placement";
  EXPECT_EQ(testkit::FindColour(Read(310, 205, kPetW, kPetH), 0).count, kPetW * kPetH)
      << "the read for the next picture is not the black root beneath";
  Write(310, 205, Pattern(kPetW, kPetH, 3));  // as at the program's end, with its pet away
  Settle();
  EXPECT_EQ(testkit::FindColour(Screen({310, 205, kPetW, kPetH}), 0).count, kPetW * kPetH)
      << "painted where the pet is not";
  ASSERT_TRUE(BackAtTheNextTick(pet, 320, 210, latest));
  Settle();
  EXPECT_TRUE(ShowsAt(pet, {320, 210, kPetW, kPetH}, latest, 0));
}

// Every way a fullscreen window stops hiding the pet, each from the pet hidden.
TEST_F(X11Fullscreen, ComesBackWhenTheFullscreenWindowStopsCovering) {
  struct Case {
    const char* name;
    std::function<void(Window video)> act;
  };
  const Case cases[] = {
      {"leaves fullscreen", [this](Window v) { SetFullscreen(v, false); }},
      {"another window is active", [this](Window) { MakeActive(OtherWindow(600, 500, 50, 50)); }},
      {"no window is active", [this](Window) { MakeActive(0); }},
      {"the root names none",
       [this](Window) {
         XDeleteProperty(other_, Root(), Intern("_NET_ACTIVE_WINDOW"));
         XSync(other_, False);
       }},
      {"it is unmapped",
       [this](Window v) {
         XUnmapWindow(other_, v);
         XSync(other_, False);
       }},
      // The root still names it: the host meets BadWindow and carries on.
      {"it is destroyed",
       [this](Window v) {
         XDestroyWindow(other_, v);
         XSync(other_, False);
       }},
      {"it moves to the other monitor",
       [this](Window v) {
         XMoveResizeWindow(other_, v, 400, 0, 400, 600);
         XSync(other_, False);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SetMonitors({{0, 0, 400, 600}, {400, 0, 400, 600}}));
    const Picture picture = Pattern(kPetW, kPetH, 4);
    HostWindowId pet = Pet(100, 100, picture);
    Window video = Fullscreen({0, 0, 400, 600});
    ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); }));
    c.act(video);
    ASSERT_TRUE(BackAtTheNextTick(pet, 100, 100, picture));
    Settle();
    EXPECT_TRUE(ShowsAt(pet, {100, 100, kPetW, kPetH}, picture, 0));
    TearDown();
  }
}

// With two monitors only the fullscreen window's monitor hides the pet: by
// the pet's centre, decided at each placement without asking the server.
TEST_F(X11Fullscreen, OnlyTheFullscreenWindowsMonitorHidesThePet) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(SetMonitors({{0, 0, 400, 600}, {400, 0, 400, 600}}));
  const Picture picture = Pattern(kPetW, kPetH, 5);
  HostWindowId pet = Pet(100, 100, picture);
  Window video = Fullscreen({400, 0, 400, 600});
  Settle();
  EXPECT_TRUE(ShowsAt(pet, {100, 100, kPetW, kPetH}, picture, 0)) << "on the other monitor";

  struct Step {
    int x;          // the pet's left edge; its centre is 20 to the right
    bool mapped;
  };
  const Step steps[] = {{370, true}, {381, false}, {500, false}, {379, true}, {10, true}};
  for (const Step& s : steps) {
    host().PlaceWindow(pet, s.x, 100, kPetW, kPetH, Stacking::Topmost);
    Paint(pet, picture);
    Settle();
    EXPECT_EQ(Mapped(pet), s.mapped) << "at x " << s.x;
  }
  EXPECT_TRUE(ShowsAt(pet, {10, 100, kPetW, kPetH}, picture, video));

  // One monitor for the whole screen: a fullscreen window anywhere hides it.
  XRRDeleteMonitor(other_, Root(), Intern("M1"));
  XRRDeleteMonitor(other_, Root(), Intern("M0"));
  SetFullscreen(video, false);
  SetFullscreen(video, true);
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); })) << "one monitor: the pet stayed";
}

// Only the active window's state counts: another window in fullscreen, or
// one that was active before, hides nothing.
TEST_F(X11Fullscreen, OnlyTheActiveWindowCounts) {
  ASSERT_NO_FATAL_FAILURE(Start(24, "see-through"));
  HostWindowId pet = Pet(100, 100, Pattern(kPetW, kPetH, 10));
  Window behind = OtherWindow(0, 0, 800, 600);
  Window notes = OtherWindow(600, 400, 100, 80);
  MakeActive(notes);
  SetFullscreen(behind, true);
  Settle();
  EXPECT_TRUE(Mapped(pet)) << "a fullscreen window that is not active";
  MakeActive(behind);
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); }));
  MakeActive(notes);
  ASSERT_TRUE(PumpUntil([&] { return Mapped(pet); }));
  SetFullscreen(behind, false);
  SetFullscreen(behind, true);
  SetFullscreen(notes, false);
  Settle();
  EXPECT_TRUE(Mapped(pet)) << "the window active before changed its state";
}

// A pet the program shows while a fullscreen window is active waits unmapped,
// and comes back with the picture painted meanwhile.
TEST_F(X11Fullscreen, ShownUnderAFullscreenWindowItWaits) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Window video = Fullscreen({0, 0, 800, 600});
  Settle();
  const Picture picture = Pattern(kPetW, kPetH, 6);
  HostWindowId pet = Pet(200, 150, picture);
  Settle();
  EXPECT_FALSE(Mapped(pet));
  host().ShowWindow(pet, false);
  host().ShowWindow(pet, true);
  Settle();
  EXPECT_FALSE(Mapped(pet));
  SetFullscreen(video, false);
  ASSERT_TRUE(BackAtTheNextTick(pet, 200, 150, picture));
  Settle();
  EXPECT_TRUE(ShowsAt(pet, {200, 150, kPetW, kPetH}, picture, video));

  // Hidden by the program while hidden by the host: it stays away after.
  SetFullscreen(video, true);
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); }));
  host().ShowWindow(pet, false);
  SetFullscreen(video, false);
  Settle();
  Pump();
  EXPECT_FALSE(Mapped(pet)) << "shown again though the program hid it";
}

// In the see-through presentation a read gives the backdrop, hidden or not,
// and the pet comes back at once (nothing it reads carries a copy of the
// screen) with its holes: the window that left fullscreen shows through them.
TEST_F(X11Fullscreen, SeeThroughComesBackWithItsHoles) {
  ASSERT_NO_FATAL_FAILURE(Start(24, "see-through"));
  const Picture backdrop = Read(0, 0, kPetW, kPetH);
  const uint32_t hole = backdrop.At(0, 0);
  ASSERT_EQ(testkit::FindColour(backdrop, hole).count, kPetW * kPetH);
  Picture picture = Pattern(kPetW, kPetH, 7);
  for (int y = 0; y < kPetH; y++)
    for (int x = 0; x < kPetW / 2; x++) picture.Set(x, y, hole);  // the left half: holes
  HostWindowId pet = Pet(100, 100, picture);
  Window video = Fullscreen({0, 0, 800, 600});
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); }));
  host().PlaceWindow(pet, 220, 120, kPetW, kPetH, Stacking::Topmost);
  Paint(pet, picture);
  EXPECT_EQ(Read(220, 120, kPetW, kPetH), backdrop) << "a read while hidden";
  SetFullscreen(video, false);
  ASSERT_TRUE(PumpUntil([&] { return Mapped(pet); }));
  Settle();
  Picture expected = picture;
  for (int y = 0; y < kPetH; y++)
    for (int x = 0; x < kPetW / 2; x++) expected.Set(x, y, kWhite);
  EXPECT_TRUE(ShowsAt(pet, {220, 120, kPetW, kPetH}, expected, video));
}

// The program's dialog is left alone, and while it is the active window the
// pet shows; a pet being carried stays in sight until it is let go.
TEST_F(X11Fullscreen, DialogsStayAndACarriedPetWaitsForTheRelease) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Picture picture = Pattern(kPetW, kPetH, 8);
  HostWindowId pet = Pet(100, 100, picture);
  HostWindowId dialog = host().CreateWindow(WindowRole::Dialog, 500, 300, 120, 90);
  host().ShowWindow(dialog, true);
  Paint(dialog, Pattern(120, 90, 9));
  ASSERT_TRUE(PumpUntil([&] { return Mapped(dialog); }));

  Window video = Fullscreen({0, 0, 800, 600});
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); }));
  EXPECT_TRUE(Mapped(dialog));
  MakeActive(Window(dialog));
  ASSERT_TRUE(BackAtTheNextTick(pet, 100, 100, picture)) << "our dialog is active";
  EXPECT_TRUE(Mapped(dialog));
  MakeActive(video);
  ASSERT_TRUE(PumpUntil([&] { return !Mapped(pet); }));
  host().DestroyWindow(dialog);

  // Pressed on while shown, then the fullscreen window comes.
  SetFullscreen(video, false);
  XUnmapWindow(other_, video);
  ASSERT_TRUE(BackAtTheNextTick(pet, 100, 100, picture));
  ASSERT_NO_FATAL_FAILURE(Xdo({"mousemove", "120", "115", "mousedown", "1"}));
  XMapRaised(other_, video);
  SetFullscreen(video, true);
  Settle();
  EXPECT_TRUE(Mapped(pet)) << "hidden while carried";
  ASSERT_NO_FATAL_FAILURE(Xdo({"mouseup", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return !Mapped(pet); })) << "let go, it stayed over the video";
}

}  // namespace
}  // namespace winapi
