// How MYDIALOG comes out on the screen: sized in the dialog units of its
// font's stand-in (AR PL UMing TW for 細明體), centred, each control where the
// template puts it; texts inked inside their controls only; check marks and
// the default button's frame following the state; the logo whole and centred
// on its button; and a picture at every display depth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "gdi32/font.h"
#include "user32/dlgtemplate.h"
#include "user32/tests/test_window.h"
#include "user32/tests/program_like_dialog.h"
#include "user32/tests/timed_probes.h"
#include "user32/user_internal.h"

namespace {

using probes::At;
using probes::ShowingDialog;
// A dialog's controls in template order, and a control's class.
std::vector<HWND> Children(HWND dialog) { return winapi::OwnWindow(dialog)->children; }
std::string ClassOf(HWND control) { return winapi::OwnWindow(control)->cls->name; }

using probes::ProgramLikeProc;

// Opens MYDIALOG on a fresh desktop, runs `look` while it shows, then closes it.
void WithDialog(const std::string& scenario, const std::function<void(HWND)>& look) {
  ResetWithClass(scenario);
  probes::Pending().clear();
  At(100, [&] {
    HWND dialog = ShowingDialog();
    look(dialog);
    EndDialog(dialog, 1);
  });
  DialogBoxParamA(nullptr, "MYDIALOG", GetDesktopWindow(), ProgramLikeProc, 0);
}

struct Rgb {
  uint8_t r, g, b;
};
Rgb At(int x, int y) {
  uint8_t c[3];
  sim::ScreenRgb(x, y, c);
  return {c[0], c[1], c[2]};
}
// Text is black on a light face: anything this dark is ink (frames and
// bevels are lighter, but for the black frame of the default button).
bool Ink(Rgb c) { return std::max({c.r, c.g, c.b}) < 110; }
int InkIn(const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += Ink(At(x, y));
  return n;
}
RECT Rect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r;
}
RECT Inset(RECT r, int n) { return {r.left + n, r.top + n, r.right - n, r.bottom - n}; }

winapi::DlgTemplate MyDialog() {
  HRSRC found = FindResourceA(nullptr, "MYDIALOG", RT_DIALOG);
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  winapi::DlgTemplate t;
  EXPECT_TRUE(winapi::ParseDialogTemplate(data, SizeofResource(nullptr, found), t));
  return t;
}

TEST(DialogLayout, ControlsSitWhereTheTemplateFontsUnitsPutThem) {
  // 8 points at 96 dots per inch: an em of 11 pixels.
  const winapi::gdi::Font* font = winapi::gdi::FindFont("細明體", 11);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(winapi::gdi::FontFamily(font), "AR PL UMing TW");
  int bx, by;
  winapi::gdi::DialogBaseUnits(font, bx, by);
  EXPECT_EQ(by, winapi::gdi::GetFontMetrics(font).height);
  EXPECT_GE(bx, 5);
  EXPECT_LE(bx, 7);
  auto px = [&](int du) { return static_cast<int>(std::lround(du * bx / 4.0)); };
  auto py = [&](int du) { return static_cast<int>(std::lround(du * by / 8.0)); };
  winapi::DlgTemplate t = MyDialog();
  const int edge = 3 + 2;  // the modal frame and the client edge

  WithDialog("{}", [&](HWND dialog) {
    RECT d;
    GetWindowRect(dialog, &d);
    EXPECT_EQ(d.right - d.left, px(121) + 2 * edge);
    EXPECT_EQ(d.bottom - d.top, py(165) + 2 * edge);
    EXPECT_EQ(d.left, (1024 - (d.right - d.left)) / 2) << "centred on the screen";
    EXPECT_EQ(d.top, (768 - (d.bottom - d.top)) / 2);
    std::vector<HWND> children = Children(dialog);
    ASSERT_EQ(children.size(), t.items.size());
    for (size_t i = 0; i < children.size(); ++i) {
      const auto& item = t.items[i];
      HWND child = children[i];
      SCOPED_TRACE("control " + std::to_string(item.id) + " at " + std::to_string(item.x) + "," + std::to_string(item.y));
      RECT r;
      GetWindowRect(child, &r);
      EXPECT_EQ(r.left - d.left, edge + px(item.x));
      EXPECT_EQ(r.top - d.top, edge + py(item.y));
      EXPECT_EQ(r.right - r.left, px(item.cx));
      EXPECT_EQ(r.bottom - r.top, py(item.cy));
    }
  });
}

TEST(DialogPaint, TextsAreInkedInsideTheirControlsOnly) {
  WithDialog("{}", [](HWND dialog) {
    // Each static line, the two push buttons' labels (inside their bevel
    // and focus rectangle) and the two check boxes' labels show ink.
    std::vector<RECT> texts;
    for (HWND c : Children(dialog)) {
      RECT r;
      GetWindowRect(c, &r);
      if (ClassOf(c) == "Static") texts.push_back(r);
    }
    ASSERT_EQ(texts.size(), 4u);  // the title, the two greeting lines, the credit
    for (int id : {101, 102}) texts.push_back(Inset(Rect(dialog, id), 5));
    for (int id : {100, 104}) {
      RECT r = Rect(dialog, id);
      texts.push_back({r.left + 17, r.top, r.right, r.bottom});
    }
    for (const RECT& r : texts) EXPECT_GT(InkIn(r), 25) << "text at " << r.left << "," << r.top;

    // Nowhere else in the client area: not between the controls.
    RECT d;
    GetWindowRect(dialog, &d);
    std::vector<RECT> controls;
    for (HWND c : Children(dialog)) {
      RECT r;
      GetWindowRect(c, &r);
      controls.push_back(r);
    }
    RECT logo = Rect(dialog, 103);
    int cx = (logo.left + logo.right) / 2, cy = (logo.top + logo.bottom) / 2;
    controls.push_back({cx - 80, cy - 25, cx + 80, cy + 25});  // the logo overhangs its button
    int stray = 0;
    for (int y = d.top + 5; y < d.bottom - 5; ++y)
      for (int x = d.left + 5; x < d.right - 5; ++x) {
        bool inside = false;
        for (const RECT& r : controls) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        stray += !inside && Ink(At(x, y));
      }
    EXPECT_EQ(stray, 0);
  });
}

TEST(DialogPaint, CheckMarksAndTheDefaultFrameFollowTheState) {
  auto markInk = [](HWND dialog, int id) {
    RECT r = Rect(dialog, id);
    int top = r.top + (r.bottom - r.top - 13) / 2;
    return InkIn({r.left + 3, top + 3, r.left + 10, top + 10});
  };
  // The default frame is the black line along a push button's top edge.
  auto framed = [](HWND dialog, int id) {
    RECT r = Rect(dialog, id);
    Rgb c = At((r.left + r.right) / 2, r.top);
    return c.r == 0 && c.g == 0 && c.b == 0;
  };
  WithDialog(R"({"events": [{"t": 40, "key": "Tab"}]})", [&](HWND dialog) {
    EXPECT_EQ(markInk(dialog, 100), 0);
    EXPECT_GT(markInk(dialog, 104), 10);
    // Tab moved the focus to Quit, which takes the default frame from Continue.
    EXPECT_TRUE(framed(dialog, 102));
    EXPECT_FALSE(framed(dialog, 101));
    SendMessageA(GetDlgItem(dialog, 100), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(dialog, 104), BM_SETCHECK, BST_UNCHECKED, 0);
    SetFocus(GetDlgItem(dialog, 100));
    EXPECT_GT(markInk(dialog, 100), 10);
    EXPECT_EQ(markInk(dialog, 104), 0);
    // With a check box focused, the dialog's default button (Continue) is framed.
    EXPECT_TRUE(framed(dialog, 101));
    EXPECT_FALSE(framed(dialog, 102));
  });
}

TEST(DialogPaint, TheLogoShowsWholeAndCentredOnItsButton) {
  WithDialog("{}", [](HWND dialog) {
    auto logo = reinterpret_cast<HBITMAP>(SendMessageA(GetDlgItem(dialog, 103), BM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(logo, nullptr);
    BITMAP bm;
    ASSERT_TRUE(GetObjectA(logo, sizeof bm, &bm));
    ASSERT_EQ(bm.bmWidth, 160);
    ASSERT_EQ(bm.bmHeight, 50);
    std::vector<uint8_t> bits(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight);
    GetBitmapBits(logo, static_cast<LONG>(bits.size()), bits.data());
    RECT r = Rect(dialog, 103);
    int x0 = r.left + (r.right - r.left - 160) / 2, y0 = r.top + (r.bottom - r.top - 50) / 2;
    int differ = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 160; ++x) {
        const uint8_t* p = &bits[static_cast<size_t>(y) * bm.bmWidthBytes + 4 * x];
        Rgb s = At(x0 + x, y0 + y);
        differ += s.r != p[2] || s.g != p[1] || s.b != p[0];
      }
    EXPECT_EQ(differ, 0) << "every pixel of the logo, its corners included";
  });
}

TEST(DialogPaint, DrawsAtEveryDisplayDepth) {
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(std::to_string(bits) + " bits per pixel");
    WithDialog(R"({"bitsPerPixel": )" + std::to_string(bits) + "}", [](HWND dialog) {
      RECT d;
      GetWindowRect(dialog, &d);
      Rgb face = At(d.left + 6, d.top + 6);  // just inside the client edge
      EXPECT_NEAR(face.r, 212, 24);
      EXPECT_NEAR(face.g, 208, 24);
      EXPECT_NEAR(face.b, 200, 24);
      EXPECT_GT(InkIn(Inset(Rect(dialog, 101), 5)), 25);
    });
  }
}

}  // namespace
