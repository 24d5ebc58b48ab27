// What a screen read returns right after a window of ours is painted or moved,
// as the pet's compose step relies on: the paint, and after a move with
// SWP_NOCOPYBITS the screen as it was. Under Wine neither holds at once, which
// is why the pet leaves traces in its box there (wine/e2e/pictures_on_wine_test.cpp).
// Run under Wine at 16 and 24 bits per pixel. Start with SurfaceWindow.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kX = 300, kY = 200, kW = 32, kH = 48;
constexpr int kStep = 4;  // one move, as far as the pet's step reaches

// Column x of a stripes picture: every column its own red.
constexpr COLORREF Stripe(int x, int green) { return RGB(8 * x, green, 96); }

int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}
// Which of two pictures' colours a pixel read from the screen shows, whatever
// the display's depth does to them: 1 for `one`, 2 for `two`.
int Shows(COLORREF read, COLORREF one, COLORREF two) {
  return Distance(read, one) < Distance(read, two) ? 1 : 2;
}

// A popup window on top of everything that never paints itself (no background
// brush, no WM_PAINT handling), like the pet's, and the screen under it.
class SurfaceWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    c.lpszClassName = "SurfaceProbe";
    RegisterClassA(&c);
    window_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "SurfaceProbe", "", WS_POPUP | WS_VISIBLE,
                              kX, kY, kW, kH, nullptr, nullptr, c.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    screen_ = GetDC(nullptr);
    pixelDC_ = CreateCompatibleDC(screen_);
    pixel_ = CreateCompatibleBitmap(screen_, 1, 1);
    previous_ = SelectObject(pixelDC_, pixel_);
  }
  void TearDown() override {
    SelectObject(pixelDC_, previous_);
    DeleteObject(pixel_);
    DeleteDC(pixelDC_);
    ReleaseDC(nullptr, screen_);
    DestroyWindow(window_);
    UnregisterClassA("SurfaceProbe", GetModuleHandleA(nullptr));
    WaitForMessages();
  }

  // Paints stripes into the window through its DC, as the pet paints a frame.
  void Paint(int green) {
    HDC dc = GetDC(window_);
    for (int x = 0; x < kW; ++x) {
      HBRUSH brush = CreateSolidBrush(Stripe(x, green));
      RECT column{x, 0, x + 1, kH};
      FillRect(dc, &column, brush);
      DeleteObject(brush);
    }
    ReleaseDC(window_, dc);
  }
  // The screen at (x, y), read the way the pet reads it: BitBlt from the
  // screen's DC into a bitmap of the display's format.
  COLORREF ScreenAt(int x, int y) {
    BitBlt(pixelDC_, 0, 0, 1, 1, screen_, x, y, SRCCOPY);
    return GetPixel(pixelDC_, 0, 0) & 0xFFFFFF;
  }
  // Waits for messages to the thread, not at all long: what the program's
  // message loop does between ticks.
  static void WaitForMessages() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }

  HWND window_ = nullptr;
  HDC screen_ = nullptr, pixelDC_ = nullptr;
  HBITMAP pixel_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A paint is on the screen once the thread has waited for messages: with
// MsgWaitForMultipleObjects, or in GetMessageA until a timer comes, as the
// pet's message loop waits between ticks.
TEST_F(SurfaceWindow, APaintIsOnTheScreenOnceTheThreadWaitsForMessages) {
  for (int green : {0, 200, 0, 200}) {
    Paint(green);
    WaitForMessages();
    EXPECT_EQ(Shows(ScreenAt(kX + 10, kY + 10), Stripe(10, green), Stripe(10, 200 - green)), 1)
        << "the screen shows the picture before the one painted last (green " << green << ")";
  }
  ASSERT_NE(SetTimer(window_, 1, 20, nullptr), 0u);
  for (int green : {0, 200, 0, 200}) {
    Paint(green);
    MSG m{};
    while (GetMessageA(&m, nullptr, 0, 0) > 0 && m.message != WM_TIMER) DispatchMessageA(&m);
    EXPECT_EQ(Shows(ScreenAt(kX + 10, kY + 10), Stripe(10, green), Stripe(10, 200 - green)), 1)
        << "after a tick the screen shows the picture before the one painted last (green "
        << green << ")";
  }
  KillTimer(window_, 1);
}

// Under Wine a window draws into a surface of its own, which reaches the X
// server when the thread next waits for messages. Until then a
// screen read returns the window's previous picture, and neither the call
// Windows documents for finishing drawing (GdiFlush) nor the paint-message
// calls change that. Windows' classic desktop shows the paint at once.
TEST_F(SurfaceWindow, UnderWineAPaintIsNotOnTheScreenBeforeThat) {
  struct Call {
    const char* name;
    void (*call)(HWND);
  };
  const Call calls[] = {
      {"nothing", [](HWND) {}},
      {"GdiFlush", [](HWND) { GdiFlush(); }},
      {"UpdateWindow", [](HWND w) { UpdateWindow(w); }},
      {"ValidateRect", [](HWND w) { ValidateRect(w, nullptr); }},
      {"RedrawWindow RDW_UPDATENOW", [](HWND w) { RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW); }},
  };
  for (const Call& call : calls) {
    Paint(0);
    WaitForMessages();
    ASSERT_EQ(Shows(ScreenAt(kX + 10, kY + 10), Stripe(10, 0), Stripe(10, 200)), 1)
        << "the first picture is not shown";
    Paint(200);
    call.call(window_);
    EXPECT_EQ(Shows(ScreenAt(kX + 10, kY + 10), Stripe(10, 0), Stripe(10, 200)), 1)
        << "after " << call.name << " the screen shows the new paint already";
  }
}

// Nor does GetMessageA bring it there when it finds a message waiting and
// so returns at once: the pet's next tick, when its timer is already due,
// reads the picture before its last one.
TEST_F(SurfaceWindow, UnderWineAPaintStaysOffTheScreenWhenAMessageIsAlreadyWaiting) {
  Paint(0);
  WaitForMessages();
  ASSERT_EQ(Shows(ScreenAt(kX + 10, kY + 10), Stripe(10, 0), Stripe(10, 200)), 1);
  Paint(200);
  ASSERT_TRUE(PostMessageA(window_, WM_USER, 0, 0));
  MSG m{};
  ASSERT_GT(GetMessageA(&m, window_, WM_USER, WM_USER), 0);
  EXPECT_EQ(Shows(ScreenAt(kX + 10, kY + 10), Stripe(10, 0), Stripe(10, 200)), 1)
      << "the screen shows the new paint already";
}

// On Windows' classic desktop a window moved with SWP_NOCOPYBITS leaves the
// screen under its new rectangle as it was until it paints. Under Wine the X
// server carries the window's last picture along with it: the screen at the
// new place shows the old picture moved by the step.
TEST_F(SurfaceWindow, UnderWineAMoveCarriesTheWindowsPictureAlong) {
  Paint(0);
  WaitForMessages();
  const int x = kX + kStep + 10, y = kY + 10;  // column 10 of the moved window
  ASSERT_EQ(Shows(ScreenAt(x, y), Stripe(10, 0), Stripe(10 + kStep, 0)), 2);
  ASSERT_TRUE(SetWindowPos(window_, HWND_TOPMOST, kX + kStep, kY, kW, kH, SWP_NOCOPYBITS | SWP_NOACTIVATE));
  EXPECT_EQ(Shows(ScreenAt(x, y), Stripe(10, 0), Stripe(10 + kStep, 0)), 1)
      << "the screen under the moved window stayed as it was";
  // The same once the thread has waited: nothing paints the moved window anew.
  WaitForMessages();
  EXPECT_EQ(Shows(ScreenAt(x, y), Stripe(10, 0), Stripe(10 + kStep, 0)), 1);
}

}  // namespace
