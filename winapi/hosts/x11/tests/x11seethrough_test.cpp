// The see-through presentation: the backdrop colour no bitmap can show, the
// holes as SHAPE rectangles, and on a real Xvfb the desktop showing through
// the holes, clicks passing through them, nothing shown before the first
// paint and nothing written back to the screen.
#include "x11_fixture.h"  // first: it includes host.h before Xlib

#include <X11/extensions/shape.h>

#include <random>

#include "gdi32/dib.h"
#include "kernel32/resources.h"

namespace winapi {
namespace {

// --- The backdrop colour ----------------------------------------------------------

// Every pixel of every bitmap resource, converted as the loader converts it,
// differs from the backdrop at each depth the host draws.
TEST(X11Backdrop, NoBitmapPixelOfTheProgramHasTheBackdropColour) {
  for (int bpp : {16, 24, 32}) {
    uint32_t backdrop = 0;
    uint8_t rgb[3];
    ASSERT_TRUE(x11ChooseBackdrop(bpp, backdrop, rgb)) << bpp;
    EXPECT_EQ(backdrop, gdi::TrueColorPixel(rgb[0], rgb[1], rgb[2], bpp)) << bpp;
    const int bytes = bpp / 8;
    int bitmaps = 0;
    for (const resfile::Resource& r : ProgramResources().all()) {
      if (r.type.isName() || r.type.ordinal != 2) continue;
      gdi::DibView dib;
      ASSERT_TRUE(gdi::ParseDib(r.data, r.size, true, dib));
      bitmaps++;
      uint32_t table[256];
      const gdi::ColorTarget target{bpp};
      gdi::BuildColorTable(dib, target, table);
      std::vector<uint8_t> row(size_t(dib.width) * size_t(bytes));
      for (int y = 0; y < dib.height; y++) {
        gdi::ConvertDibRow(dib, dib.bits + size_t(y) * dib.stride, 0, dib.width, table, target,
                           row.data(), bytes);
        for (int x = 0; x < dib.width; x++) {
          const uint8_t* p = row.data() + size_t(x) * size_t(bytes);
          uint32_t v = bytes == 2 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16);
          ASSERT_NE(v, backdrop) << "a bitmap pixel at " << x << "," << y << ", " << bpp << " bits";
        }
      }
    }
    EXPECT_GE(bitmaps, 44) << "43 frames and the logo";
  }
}

TEST(X11Backdrop, UnknownDepthsHaveNone) {
  uint32_t pixel;
  uint8_t rgb[3];
  EXPECT_FALSE(x11ChooseBackdrop(8, pixel, rgb));
  EXPECT_FALSE(x11ChooseBackdrop(4, pixel, rgb));
}

// --- Holes as rectangles -------------------------------------------------------------

// The rectangles cover exactly the shown pixels, and come in bands as SHAPE's
// YXBanded order requires: sorted by y then x, one y and height per band.
void CheckRectangles(const std::vector<uint8_t>& mask, int w, int h) {
  std::vector<XRectangle> rects;
  x11MaskRectangles(mask, w, h, rects);
  std::vector<uint8_t> covered(mask.size());
  for (size_t i = 0; i < rects.size(); i++) {
    const XRectangle& r = rects[i];
    ASSERT_GT(r.width, 0);
    ASSERT_GT(r.height, 0);
    for (int y = r.y; y < r.y + r.height; y++)
      for (int x = r.x; x < r.x + r.width; x++) {
        ASSERT_TRUE(x < w && y < h);
        ASSERT_EQ(covered[size_t(y) * w + x], 0) << "covered twice at " << x << "," << y;
        covered[size_t(y) * w + x] = 1;
      }
    if (i == 0) continue;
    const XRectangle& p = rects[i - 1];
    if (p.y == r.y) {
      EXPECT_EQ(p.height, r.height) << "one height per band";
      EXPECT_LT(p.x + p.width, r.x + 1) << "sorted by x within a band";
    } else {
      EXPECT_GE(r.y, p.y + p.height) << "bands follow one another downwards";
    }
  }
  EXPECT_EQ(covered, mask);
}

TEST(X11Holes, RectanglesCoverExactlyTheShownPixels) {
  struct Case {
    const char* name;
    int w, h;
    const char* rows;  // '#' shown, '.' hole
  } cases[] = {
      {"empty", 3, 2, "......"},
      {"full", 3, 2, "######"},
      {"repeated rows make one band", 4, 3, ".##..##..##."},
      {"two runs, then one", 5, 3, "##.####.##.###."},
      {"a gap between equal rows", 3, 3, "#.#...#.#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> mask;
    for (const char* p = c.rows; *p; p++) mask.push_back(*p == '#');
    CheckRectangles(mask, c.w, c.h);
  }
  std::vector<XRectangle> rects;
  x11MaskRectangles(std::vector<uint8_t>(12, 1), 4, 3, rects);
  EXPECT_EQ(rects.size(), 1u) << "a full window is one rectangle";

  std::mt19937 random(7);
  for (int n = 0; n < 200; n++) {
    int w = 1 + int(random() % 60), h = 1 + int(random() % 45);
    std::vector<uint8_t> mask(size_t(w) * h);
    for (auto& m : mask) m = random() % 3 != 0;
    for (int y = 1; y < h; y += 3)  // some rows repeat the one above
      std::copy_n(mask.begin() + (y - 1) * w, w, mask.begin() + y * w);
    CheckRectangles(mask, w, h);
  }
}

// --- On a real server ----------------------------------------------------------------

class X11SeeThroughTest : public X11Test, public ::testing::WithParamInterface<int> {
 protected:
  // The screen as it shows now, read by a host of the copy presentation.
  Picture Screen(int x, int y, int w, int h) {
    setenv("KIBBO_DESKTOP", "copy", 1);
    if (!reader_) reader_ = x11OpenHost(server_->display().c_str());
    std::vector<uint8_t> b(size_t(w * h * Bpp()));
    reader_->ReadScreen(x, y, w, h, b.data(), w * Bpp());
    return FromLayer(b.data(), w, h, Bpp());
  }
  // The presentation the pet window tells of, as another client reads it.
  std::string PresentationOf(Window w) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::string text;
    Atom a = XInternAtom(other_, "_KIBBO_PRESENTATION", False);
    if (XGetWindowProperty(other_, w, a, 0, 64, False, XA_STRING, &type, &format, &n, &after,
                           &data) == Success && data)
      text.assign(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
    return text;
  }
  // The backdrop as the program reads it: any pixel of a screen read.
  Picture Backdrop(int w, int h) { return Read(5000, -70, w, h); }
  void TearDown() override {
    reader_.reset();
    X11Test::TearDown();
  }
  std::unique_ptr<Host> reader_;
};

// A pet picture: the backdrop around a block of other colours with a hole in it.
Picture PetPicture(const Picture& backdrop, int w, int h, int bpp) {
  Picture p = backdrop;
  for (int y = 8; y < h - 8; y++)
    for (int x = 10; x < w - 10; x++) {
      if (x >= 24 && x < 30 && y >= 14 && y < 20) continue;  // a hole inside the dog
      uint8_t bytes[4];
      for (int i = 0; i < bpp; i++) bytes[i] = uint8_t(40 + x * 3 + y + i * 50);
      p.Set(x, y, FromLayer(bytes, 1, 1, bpp).At(0, 0));
    }
  return p;
}

TEST_P(X11SeeThroughTest, TheDesktopShowsThroughTheHolesAndNothingBeforeTheFirstPaint) {
  Start(GetParam(), "see-through");
  PaintRootBackground();
  const int x = 200, y = 150, w = 56, h = 40;
  const Picture desktop = Screen(x, y, w, h), desktopRight = Screen(x + 100, y, w, h);

  // Reads are the backdrop everywhere, on and off the screen, and a write
  // changes nothing of the real screen.
  Picture backdrop = Backdrop(w, h);
  for (int i = 0; i < w * h; i++) ASSERT_EQ(backdrop.At(i % w, i / w), backdrop.At(0, 0));
  EXPECT_NE(desktop.At(0, 0), backdrop.At(0, 0));
  Write(x, y, backdrop);

  HostWindowId id = host().CreateWindow(WindowRole::Popup, x, y, w, h);
  host().ShowWindow(id, true);
  Pump();
  EXPECT_EQ(Screen(x, y, w, h), desktop) << "shown before its first paint";
  EXPECT_EQ(PresentationOf(Window(id)).rfind("see-through #", 0), 0u) << PresentationOf(Window(id));

  const Picture pet = PetPicture(backdrop, w, h, Bpp());
  Paint(id, pet);
  EXPECT_EQ(Read(x, y, w, h), backdrop) << "the program reads the backdrop over its pet";
  Pump();
  auto expectShown = [&](int at, const Picture& beneath, const char* when) {
    Picture shown = Screen(at, y, w, h);
    for (int py = 0; py < h; py++)
      for (int px = 0; px < w; px++) {
        const bool hole = pet.At(px, py) == backdrop.At(0, 0);
        ASSERT_EQ(shown.At(px, py), hole ? beneath.At(px, py) : pet.At(px, py))
            << when << ": " << (hole ? "hole" : "pet") << " at " << px << "," << py;
      }
  };
  expectShown(x, desktop, "first paint");

  // A move followed at once by the same picture, as on every tick: the
  // outline is the same, and so is what shows.
  host().PlaceWindow(id, x + 100, y, w, h, Stacking::Topmost);
  Paint(id, pet);
  Pump();
  expectShown(x + 100, desktopRight, "moved and painted");
  EXPECT_EQ(Screen(x, y, w, h), desktop) << "the old place";
  host().PlaceWindow(id, x, y, w, h, Stacking::Topmost);
  Paint(id, pet);
  Pump();
  expectShown(x, desktop, "moved back and painted");

  // Moved, it shows holes only until painted again; the old place is desktop.
  host().PlaceWindow(id, x + 100, y, w, h, Stacking::Topmost);
  Pump();
  EXPECT_EQ(Screen(x, y, w, h), desktop);
  EXPECT_EQ(Screen(x + 100, y, w, h), desktopRight) << "a placed window showed pixels";
}

INSTANTIATE_TEST_SUITE_P(Depths, X11SeeThroughTest, ::testing::Values(24, 16),
                         [](const auto& info) { return "depth" + std::to_string(info.param); });

// Clicks on a hole reach the window beneath; clicks on the dog reach the pet.
// Another pet still counts by its whole rectangle, holes and all.
TEST_F(X11SeeThroughTest, ClicksPassThroughHolesAndPetsCountByTheirRectangle) {
  Start(24, "see-through");
  const int x = 100, y = 100, w = 56, h = 40;
  Window below = OtherWindow(80, 80, 200, 100);
  XSelectInput(other_, below, ButtonPressMask);
  HostWindowId id = host().CreateWindow(WindowRole::Popup, x, y, w, h);
  host().SetClassMark(id, 78);
  host().ShowWindow(id, true);
  const Picture backdrop = Backdrop(w, h);
  const Picture pet = PetPicture(backdrop, w, h, Bpp());
  Paint(id, pet);
  Pump();

  int rects = 0, ordering = 0;
  XRectangle* input = XShapeGetRectangles(other_, Window(id), ShapeInput, &rects, &ordering);
  EXPECT_GT(rects, 0);
  if (input) XFree(input);

  Xdo({"mousemove", "103", "103", "click", "1"});  // a hole in the corner
  XEvent e{};
  bool belowGotIt = false;
  for (int i = 0; i < 50 && !belowGotIt; i++) {
    while (XPending(other_)) {
      XNextEvent(other_, &e);
      belowGotIt |= e.type == ButtonPress && e.xbutton.window == below;
    }
    if (!belowGotIt) usleep(20000);
  }
  EXPECT_TRUE(belowGotIt) << "a click on a hole went to the pet";
  Xdo({"mousemove", "130", "120", "click", "1"});  // the dog
  InputEvent got;
  const uint32_t deadline = host().TickCount() + 2000;
  bool petGotIt = false;
  while (!petGotIt && host().WaitEvent(true, deadline, got))
    petGotIt = got.type == InputEvent::ButtonDown && got.x == 130 && got.y == 120;
  EXPECT_TRUE(petGotIt);

  // A second pet process, played by a second host, probes a hole of this one.
  std::unique_ptr<Host> neighbour = x11OpenHost(server_->display().c_str());
  ASSERT_TRUE(neighbour);
  const HostWindowId seen = neighbour->WindowAt(x + 1, y + 1);
  EXPECT_EQ(seen, id);
  EXPECT_EQ(neighbour->ClassMarkOf(seen), 78);
}

// The copy presentation, asked for, keeps a plain rectangle that reads the
// real screen, and says so.
TEST_F(X11SeeThroughTest, CopyIsAPlainRectangleOverTheRealScreen) {
  Start(24, "copy");
  PaintRootBackground();
  const Picture desktop = Screen(300, 300, 56, 40);
  EXPECT_EQ(Read(300, 300, 56, 40), desktop);
  HostWindowId id = host().CreateWindow(WindowRole::Popup, 300, 300, 56, 40);
  host().ShowWindow(id, true);
  Pump();
  EXPECT_EQ(PresentationOf(Window(id)), "copy");
  int rects = 0, ordering = 0;
  XRectangle* bounding = XShapeGetRectangles(other_, Window(id), ShapeBounding, &rects, &ordering);
  ASSERT_EQ(rects, 1);
  EXPECT_EQ(bounding[0].width, 56);
  EXPECT_EQ(bounding[0].height, 40);
  XFree(bounding);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(other_, Window(id), XInternAtom(other_, "_COMPTON_SHADOW", False), 0,
                               1, False, XA_CARDINAL, &type, &format, &n, &after, &data),
            Success);
  ASSERT_TRUE(data && n == 1);
  EXPECT_EQ(*reinterpret_cast<long*>(data), 0) << "compositors draw no shadow around the pet";
  XFree(data);
}

}  // namespace
}  // namespace winapi
