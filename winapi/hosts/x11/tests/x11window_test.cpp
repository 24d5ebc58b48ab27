// Windows of the X11 host: moves that leave the screen as it was, repaint on
// exposure, the pet mark across clients, stacking, dialogs above the pet, and
// the class cursor.
#include "x11_fixture.h"  // first: it includes host.h before Xlib

#include <X11/extensions/Xfixes.h>

namespace winapi {
namespace {

class X11PlaceTest : public X11Test, public ::testing::WithParamInterface<int> {};

// The window shows what lies beneath until painted; a move shows, at the new
// place, exactly what the screen showed there (the old picture only where the
// two rectangles overlap), and the old place gets its own pixels back.
TEST_P(X11PlaceTest, MoveLeavesTheScreenAsItWasAtBothPlaces) {
  Start(GetParam());
  PaintRootBackground();
  const int ax = 100, ay = 100, w = 60, h = 40, bx = 130, by = 120;
  const int ux = 90, uy = 90, uw = 120, uh = 90;  // covers both rectangles
  Picture before = Read(ux, uy, uw, uh);

  HostWindowId id = host().CreateWindow(WindowRole::Popup, ax, ay, w, h);
  host().ShowWindow(id, true);
  Pump();
  EXPECT_EQ(Read(ux, uy, uw, uh), before);

  Picture pet = Pattern(w, h, 9);
  Paint(id, pet);
  Picture painted = Read(ax, ay, w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) ASSERT_EQ(painted.At(x, y), pet.At(x, y));

  host().PlaceWindow(id, bx, by, w, h, Stacking::Topmost);
  auto expected = [&](int sx, int sy) {  // the screen before the move
    bool inA = sx >= ax && sx < ax + w && sy >= ay && sy < ay + h;
    return inA ? pet.At(sx - ax, sy - ay) : before.At(sx - ux, sy - uy);
  };
  Picture moved = Read(bx, by, w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      ASSERT_EQ(moved.At(x, y), expected(bx + x, by + y)) << "new place " << x << "," << y;

  Pump();
  Picture after = Read(ux, uy, uw, uh);
  for (int y = 0; y < uh; y++)
    for (int x = 0; x < uw; x++) {
      int sx = ux + x, sy = uy + y;
      bool inB = sx >= bx && sx < bx + w && sy >= by && sy < by + h;
      ASSERT_EQ(after.At(x, y), inB ? expected(sx, sy) : before.At(x, y))
          << "screen " << sx << "," << sy;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, X11PlaceTest, ::testing::Values(24, 16),
                         [](const auto& info) { return "depth" + std::to_string(info.param); });

// Uncovered, a window shows its last picture again (the server keeps nothing).
TEST_F(X11Test, UncoveredWindowShowsItsLastPictureAgain) {
  Start();
  HostWindowId id = host().CreateWindow(WindowRole::Popup, 200, 200, 50, 50);
  host().ShowWindow(id, true);
  Picture pet = Pattern(50, 50, 3);
  Paint(id, pet);
  // The read is a round trip: the server has shown our window before the
  // other client's cover comes (it may serve the two clients in any order).
  ASSERT_EQ(Read(200, 200, 50, 50).At(20, 20), pet.At(20, 20));
  Window cover = OtherWindow(210, 210, 100, 100);
  ASSERT_NE(Read(200, 200, 50, 50).At(20, 20), pet.At(20, 20));
  XUnmapWindow(other_, cover);
  XSync(other_, False);
  // The host repaints once it has the exposure; on a busy machine that may
  // take a while.
  Picture back;
  testkit::Eventually(
      [&] {
        Pump(50);
        back = Read(200, 200, 50, 50);
        return back == pet;
      },
      3000, 0);
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 50; x++) ASSERT_EQ(back.At(x, y), pet.At(x, y)) << x << "," << y;
}

// WindowAt and ClassMarkOf see other clients' windows, inside frames too, and
// other clients see our mark.
TEST_F(X11Test, PetMarksAreFoundAcrossClients) {
  Start();
  Window marked = OtherWindow(300, 300, 50, 50);
  SetOtherMark(marked, 78);
  Window frame = OtherWindow(400, 300, 60, 60);
  Window client = OtherWindow(10, 10, 40, 40, false, frame);
  SetOtherMark(client, 78);
  Window plain = OtherWindow(500, 300, 50, 50);
  HostWindowId own = host().CreateWindow(WindowRole::Popup, 600, 300, 50, 50);
  host().SetClassMark(own, 78);
  host().ShowWindow(own, true);

  struct {
    int x, y;
    HostWindowId id;
    uint16_t mark;
    bool own;
  } cases[] = {
      {310, 310, HostWindowId(marked), 78, false},  // another pet
      {420, 320, HostWindowId(client), 78, false},  // another pet inside a frame
      {402, 302, HostWindowId(frame), 0, false},    // the frame's edge
      {510, 310, HostWindowId(plain), 0, false},    // some other program
      {610, 310, own, 78, true},                    // ourselves
      {50, 50, 0, 0, false},                        // the bare desktop
  };
  for (const auto& c : cases) {
    HostWindowId at = host().WindowAt(c.x, c.y);
    EXPECT_EQ(at, c.id) << c.x << "," << c.y;
    EXPECT_EQ(host().ClassMarkOf(at), c.mark) << c.x << "," << c.y;
    EXPECT_EQ(host().IsOwnWindow(at), c.own) << c.x << "," << c.y;
  }

  Atom prop = XInternAtom(other_, "_KIBBO_CLASS_WORD", False), type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(other_, Window(own), prop, 0, 1, False, XA_CARDINAL, &type, &format,
                               &n, &after, &data),
            Success);
  ASSERT_TRUE(data);
  EXPECT_EQ(*reinterpret_cast<long*>(data), 78);
  XFree(data);
}

// WindowAt answers from the host's list of top-level windows: it follows
// another client's windows as they move, restack, hide and go (once their
// events are in), and our own placements at once.
TEST_F(X11Test, WindowAtFollowsTheDesktopsWindows) {
  Start();
  Window a = OtherWindow(100, 100, 50, 50);
  Pump(50);
  EXPECT_EQ(host().WindowAt(110, 110), HostWindowId(a));

  XMoveWindow(other_, a, 300, 100);
  Window b = OtherWindow(320, 100, 50, 50);  // above a, overlapping its right part
  Pump(50);
  EXPECT_EQ(host().WindowAt(110, 110), 0u) << "a has moved away";
  EXPECT_EQ(host().WindowAt(310, 110), HostWindowId(a));
  EXPECT_EQ(host().WindowAt(330, 110), HostWindowId(b));

  XRaiseWindow(other_, a);
  XSync(other_, False);
  Pump(50);
  EXPECT_EQ(host().WindowAt(330, 110), HostWindowId(a)) << "a raised over b";

  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 340, 90, 40, 40);
  host().ShowWindow(pet, true);
  EXPECT_EQ(host().WindowAt(345, 110), pet) << "our window, mapped on top";
  host().PlaceWindow(pet, 340, 90, 40, 40, Stacking::Bottom);
  EXPECT_EQ(host().WindowAt(345, 110), HostWindowId(a)) << "our window, lowered";
  host().PlaceWindow(pet, 500, 300, 40, 40, Stacking::Topmost);
  EXPECT_EQ(host().WindowAt(345, 110), HostWindowId(a));
  EXPECT_EQ(host().WindowAt(510, 310), pet) << "our window, moved";

  XUnmapWindow(other_, a);
  XSync(other_, False);
  Pump(50);
  EXPECT_EQ(host().WindowAt(330, 110), HostWindowId(b)) << "a hidden";
  XDestroyWindow(other_, b);
  XSync(other_, False);
  Pump(50);
  EXPECT_EQ(host().WindowAt(330, 110), 0u) << "b gone";
}

// Topmost and Top raise the pet over other programs; Bottom puts it under
// them but above the desktop window; Keep leaves it where it is.
TEST_F(X11Test, StackingFollowsTheRequest) {
  Start();
  Window desktop = OtherWindow(0, 0, 800, 600);
  Atom type = XInternAtom(other_, "_NET_WM_WINDOW_TYPE", False);
  long desk = long(XInternAtom(other_, "_NET_WM_WINDOW_TYPE_DESKTOP", False));
  XChangeProperty(other_, desktop, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&desk), 1);
  XLowerWindow(other_, desktop);
  Window program = OtherWindow(200, 200, 100, 100);
  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 250, 250, 100, 100);
  host().ShowWindow(pet, true);

  const HostWindowId programId = HostWindowId(program), desktopId = HostWindowId(desktop);
  struct {
    Stacking stacking;
    HostWindowId overlap, petOnly;  // at (260, 260) and at (340, 340)
  } steps[] = {
      {Stacking::Topmost, pet, pet},
      {Stacking::Bottom, programId, pet},
      {Stacking::Keep, programId, pet},
      {Stacking::Top, pet, pet},
  };
  for (const auto& s : steps) {
    host().PlaceWindow(pet, 250, 250, 100, 100, s.stacking);
    EXPECT_EQ(host().WindowAt(260, 260), s.overlap) << int(s.stacking);
    EXPECT_EQ(host().WindowAt(340, 340), s.petOnly) << int(s.stacking);
  }
  EXPECT_EQ(host().WindowAt(5, 5), desktopId);
}

// A dialog is a managed window without decorations that takes the focus, and
// the topmost pet stays under it.
TEST_F(X11Test, DialogTakesTheFocusAndStaysAboveThePet) {
  Start();
  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 100, 100, 80, 80);
  host().ShowWindow(pet, true);
  host().PlaceWindow(pet, 100, 100, 80, 80, Stacking::Topmost);
  HostWindowId dialog = host().CreateWindow(WindowRole::Dialog, 150, 150, 100, 100);
  host().PlaceWindow(dialog, 150, 150, 100, 100, Stacking::Top);
  host().ShowWindow(dialog, true);
  Pump();

  Window focus;
  int revert;
  XGetInputFocus(other_, &focus, &revert);
  EXPECT_EQ(focus, Window(dialog));
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(other_, Window(dialog), &a));
  EXPECT_FALSE(a.override_redirect);

  Atom motif = XInternAtom(other_, "_MOTIF_WM_HINTS", False), type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(other_, Window(dialog), motif, 0, 5, False, motif, &type, &format, &n, &after,
                     &data);
  ASSERT_TRUE(data);
  ASSERT_EQ(n, 5u);
  EXPECT_EQ(reinterpret_cast<long*>(data)[0] & 2, 2);  // decorations given...
  EXPECT_EQ(reinterpret_cast<long*>(data)[2], 0);      // ...as none
  XFree(data);

  for (int i = 0; i < 2; i++) {  // every placement of the pet
    host().PlaceWindow(pet, 100 + i, 100, 80, 80, Stacking::Topmost);
    EXPECT_EQ(host().WindowAt(160, 160), dialog);
    EXPECT_EQ(host().WindowAt(120, 120), pet);
  }
}

// The cursor shown over the window is the Windows cursor's picture: AND and
// XOR masks, most significant bit first, with its hot spot; at a scale it is
// enlarged with the windows.
class X11CursorTest : public X11Test, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    unsetenv("KIBBO_SCALE");
    X11Test::TearDown();
  }
};

TEST_P(X11CursorTest, WindowCursorIsTheMasksPicture) {
  const int s = GetParam();
  setenv("KIBBO_SCALE", std::to_string(s).c_str(), 1);
  Start();
  HostWindowId pet = host().CreateWindow(WindowRole::Popup, 100, 100, 64, 64);
  host().ShowWindow(pet, true);
  uint8_t andMask[128], xorMask[128];
  std::fill(std::begin(andMask), std::end(andMask), 0xFF);  // transparent...
  std::fill(std::begin(xorMask), std::end(xorMask), 0x00);
  enum Kind { Black, White, Clear, Invert };
  struct {
    int x, y;
    Kind kind;
    unsigned long argb;  // what the screen shows
  } pixels[] = {
      {0, 0, Black, 0xFF000000}, {1, 0, White, 0xFFFFFFFF},  {2, 0, Clear, 0},
      {3, 0, Invert, 0xFF000000}, {9, 1, White, 0xFFFFFFFF}, {31, 31, Black, 0xFF000000},
  };
  for (const auto& p : pixels) {
    uint8_t bit = uint8_t(0x80 >> (p.x % 8));
    int i = p.y * 4 + p.x / 8;
    if (p.kind == Black || p.kind == White) andMask[i] &= uint8_t(~bit);
    if (p.kind == White || p.kind == Invert) xorMask[i] |= bit;
  }
  host().SetWindowCursor(pet, andMask, xorMask, 5, 7);
  Xdo({"mousemove", std::to_string(120 * s), std::to_string(130 * s)});
  XFixesCursorImage* img = XFixesGetCursorImage(other_);
  ASSERT_TRUE(img);
  const int side = 32 * s;
  EXPECT_EQ(img->width, side);
  EXPECT_EQ(img->height, side);
  EXPECT_EQ(img->xhot, 5 * s);
  EXPECT_EQ(img->yhot, 7 * s);
  if (img->width != side || img->height != side) {
    XFree(img);
    return;
  }
  for (const auto& p : pixels)
    for (int k = 0; k < s * s; k++) {
      const int x = p.x * s + k % s, y = p.y * s + k / s;
      unsigned long got = img->pixels[y * side + x] & 0xFFFFFFFF;
      if (p.kind == Clear)
        EXPECT_EQ(got >> 24, 0u) << x << "," << y;
      else
        EXPECT_EQ(got, p.argb) << x << "," << y;
    }
  EXPECT_EQ(img->pixels[5 * s * side + 20 * s] >> 24 & 0xFF, 0u);  // the rest is transparent
  XFree(img);
}

INSTANTIATE_TEST_SUITE_P(Scales, X11CursorTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

// A pet window destroyed by another client (as a session ending takes a
// program's windows away) is told once, for the pet and for a dialog alike,
// and the host never touches the window again.
TEST_F(X11Test, WindowsDestroyedByAnotherClientAreToldOnce) {
  Start();
  for (WindowRole role : {WindowRole::Popup, WindowRole::Dialog}) {
    HostWindowId id = host().CreateWindow(role, 100, 100, 56, 40);
    host().ShowWindow(id, true);
    Pump();
    XDestroyWindow(other_, Window(id));
    XSync(other_, False);
    InputEvent e;
    int told = 0;
    const uint32_t deadline = host().TickCount() + 500;
    while (host().WaitEvent(true, deadline, e)) told += e.type == InputEvent::DestroyAll;
    EXPECT_EQ(told, 1) << (role == WindowRole::Popup ? "pet" : "dialog");
    EXPECT_FALSE(host().IsOwnWindow(id));
  }
}

}  // namespace
}  // namespace winapi
