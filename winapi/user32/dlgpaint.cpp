// Painting dialogs and message boxes in the Windows classic look: a 3D face,
// bevelled push buttons (the default one framed in black), sunken check
// boxes with their mark, etched group boxes, static texts, a bitmap button's
// image, the focus rectangle, the dialog frame and a title strip. A whole
// window is drawn on an RGB canvas, then converted to the display's format
// and painted into its host window. Start at RepaintDialog.
#include <algorithm>
#include <unordered_map>

#include "gdi32/objects.h"
#include "gdi32/pixels.h"
#include "user32/dlg_internal.h"

namespace winapi {

namespace {

using gdi::Canvas;
using gdi::Rgb;

// The classic system colours.
constexpr Rgb kFace{212, 208, 200};
constexpr Rgb kHighlight{255, 255, 255};
constexpr Rgb kLight{212, 208, 200};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kDarkShadow{64, 64, 64};
constexpr Rgb kText{0, 0, 0};
constexpr Rgb kWindow{255, 255, 255};
constexpr Rgb kCaptionLeft{10, 36, 106};
constexpr Rgb kCaptionRight{166, 202, 240};
constexpr Rgb kCaptionText{255, 255, 255};

constexpr int kCheckSize = 13;  // the check box square
constexpr int kCheckGap = 4;    // between the square and its text
// The classic check mark, 7 x 7, drawn 3 pixels inside the square.
constexpr const char* kCheckMark[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

struct Box {
  int x, y, w, h;
};

// A one-pixel rectangle outline: top and left in one colour, bottom and right in another.
void Edge(Canvas& c, Box b, Rgb topLeft, Rgb bottomRight) {
  if (b.w <= 0 || b.h <= 0) return;
  c.HLine(b.x, b.y, b.w - 1, topLeft);
  c.VLine(b.x, b.y, b.h - 1, topLeft);
  c.HLine(b.x, b.y + b.h - 1, b.w, bottomRight);
  c.VLine(b.x + b.w - 1, b.y, b.h, bottomRight);
}

Box Inset(Box b, int n) { return {b.x + n, b.y + n, b.w - 2 * n, b.h - 2 * n}; }

// Every other pixel along the outline, as DrawFocusRect shows it.
void FocusRect(Canvas& c, Box b) {
  for (int i = 0; i < b.w; i += 2) c.Put(b.x + i, b.y, kText), c.Put(b.x + i, b.y + b.h - 1, kText);
  for (int j = 0; j < b.h; j += 2) c.Put(b.x, b.y + j, kText), c.Put(b.x + b.w - 1, b.y + j, kText);
}

// Control texts drop the single '&' of a mnemonic ("&&" shows one).
std::u32string Shown(std::u32string text, bool prefixes) {
  if (!prefixes) return text;
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'&' && i + 1 < text.size()) ++i;
    else if (text[i] == U'&') continue;
    out += text[i];
  }
  return out;
}

std::vector<std::u32string> Lines(const std::u32string& text) {
  std::vector<std::u32string> lines(1);
  for (char32_t ch : text) {
    if (ch == U'\r') continue;
    if (ch == U'\n') lines.emplace_back();
    else lines.back() += ch;
  }
  return lines;
}

// One line in a box: `align` 0 left, 1 centre, 2 right; vertically centred
// when `vcenter`, else from the top. Returns where the text went.
Box TextIn(Canvas& c, const gdi::Font* font, Box b, const std::u32string& line, int align, bool vcenter, Rgb color) {
  gdi::FontMetrics m = gdi::GetFontMetrics(font);
  int tw = gdi::MeasureText(font, line);
  int x = align == 1 ? b.x + (b.w - tw) / 2 : align == 2 ? b.x + b.w - tw : b.x;
  int y = vcenter ? b.y + (b.h - m.height) / 2 : b.y;
  gdi::DrawText(font, c, x, y + m.ascent, line, color);
  return {x, y, tw, m.height};
}

// The colour of a pixel of a device-dependent bitmap.
Rgb BitmapPixel(gdi::BitmapObject& bm, int x, int y) {
  const uint8_t* p = bm.Bits().data() + static_cast<size_t>(y) * bm.widthBytes;
  switch (bm.bitsPixel) {
    case 8: {
      const uint8_t* rgb = gdi::TheSystemPalette().colors[p[x]];
      return {rgb[0], rgb[1], rgb[2]};
    }
    case 16: {
      const Rgb888 c = Rgb565Colour(LoadRgb565(p + 2 * x));
      return {c.r, c.g, c.b};
    }
    case 24: return {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
    case 32: return {p[4 * x + 2], p[4 * x + 1], p[4 * x]};
  }
  return kFace;
}

// A bitmap at its stored size, centred on a box. It is not cut to the box:
// an image larger than its button shows whole over the button's edges.
void Image(Canvas& c, HANDLE image, Box b, int shift) {
  auto* bm = Lookup<gdi::BitmapObject>(image);
  if (!bm || bm->Bits().empty()) return;
  int x0 = b.x + (b.w - bm->width) / 2 + shift, y0 = b.y + (b.h - bm->height) / 2 + shift;
  for (int y = 0; y < bm->height; ++y)
    for (int x = 0; x < bm->width; ++x) c.Put(x0 + x, y0 + y, BitmapPixel(*bm, x, y));
}

void PushButton(Canvas& c, HWND hwnd, const Window& w, Box b, const gdi::Font* font, bool isDefault) {
  bool pressed = ControlStateOf(hwnd).pressed;
  bool focused = GetFocus() == hwnd;
  c.Fill(b.x, b.y, b.w, b.h, kFace);
  Box bevel = b;
  if (isDefault) {
    Edge(c, b, kText, kText);
    bevel = Inset(b, 1);
  }
  if (pressed && isDefault) {
    Edge(c, bevel, kShadow, kShadow);
  } else if (pressed) {
    Edge(c, bevel, kDarkShadow, kHighlight);
    Edge(c, Inset(bevel, 1), kShadow, kLight);
  } else {
    Edge(c, bevel, kHighlight, kDarkShadow);
    Edge(c, Inset(bevel, 1), kLight, kShadow);
  }
  int shift = pressed ? 1 : 0;
  Box inner = Inset(bevel, 2);
  if (w.style & BS_BITMAP) {
    Image(c, w.image, bevel, shift);
  } else {
    c.Clip(inner.x, inner.y, inner.w, inner.h);
    for (const auto& line : Lines(Shown(ControlText(hwnd), true))) {
      TextIn(c, font, {inner.x + shift, inner.y + shift, inner.w, inner.h}, line, 1, true, kText);
      break;  // a push button shows one line
    }
  }
  if (focused) {
    c.ResetClip();
    FocusRect(c, Inset(bevel, 3));
  }
}

void CheckBox(Canvas& c, HWND hwnd, const Window& w, Box b, const gdi::Font* font) {
  bool pressed = ControlStateOf(hwnd).pressed;
  Box sq{b.x, b.y + (b.h - kCheckSize) / 2, kCheckSize, kCheckSize};
  Edge(c, sq, kShadow, kHighlight);
  Edge(c, Inset(sq, 1), kDarkShadow, kLight);
  Box well = Inset(sq, 2);
  c.Fill(well.x, well.y, well.w, well.h, pressed ? kFace : kWindow);
  if (w.check == BST_CHECKED)
    for (int j = 0; j < 7; ++j)
      for (int i = 0; i < 7; ++i)
        if (kCheckMark[j][i] == '#') c.Put(sq.x + 3 + i, sq.y + 3 + j, kText);
  Box area{b.x + kCheckSize + kCheckGap, b.y, b.w - kCheckSize - kCheckGap, b.h};
  DWORD h = w.style & BS_CENTER;
  int align = h == BS_CENTER ? 1 : h == BS_RIGHT ? 2 : 0;
  std::u32string text = Shown(ControlText(hwnd), true);
  c.Clip(b.x, b.y, b.w, b.h);
  Box shown = TextIn(c, font, area, text, align, true, kText);
  if (GetFocus() == hwnd && !text.empty()) FocusRect(c, {shown.x - 1, shown.y, shown.w + 2, shown.h});
}

void GroupBox(Canvas& c, HWND hwnd, Box b, const gdi::Font* font) {
  gdi::FontMetrics m = gdi::GetFontMetrics(font);
  int top = b.y + m.height / 2;
  Box frame{b.x, top, b.w, b.h - (top - b.y)};
  // Etched: a shadow line with a highlight line one pixel down and right.
  Edge(c, {frame.x, frame.y, frame.w - 1, frame.h - 1}, kShadow, kShadow);
  Edge(c, {frame.x + 1, frame.y + 1, frame.w - 1, frame.h - 1}, kHighlight, kHighlight);
  c.HLine(frame.x + 1, frame.y + frame.h - 2, frame.w - 3, kShadow);
  c.VLine(frame.x + frame.w - 2, frame.y + 1, frame.h - 3, kShadow);
  std::u32string text = Shown(ControlText(hwnd), true);
  if (text.empty()) return;
  int tw = gdi::MeasureText(font, text);
  c.Fill(b.x + 8, b.y, tw + 4, m.height, kFace);
  gdi::DrawText(font, c, b.x + 10, b.y + m.ascent, text, kText);
}

void StaticText(Canvas& c, HWND hwnd, const Window& w, Box b, const gdi::Font* font) {
  DWORD type = w.style & SS_TYPEMASK;
  int align = type == SS_CENTER ? 1 : type == SS_RIGHT ? 2 : 0;
  std::u32string text = Shown(ControlText(hwnd), !(w.style & SS_NOPREFIX));
  c.Clip(b.x, b.y, b.w, b.h);
  if (w.style & SS_CENTERIMAGE) {
    TextIn(c, font, b, Lines(text).front(), align, true, kText);  // one line, centred down
    return;
  }
  int lineHeight = gdi::GetFontMetrics(font).height;
  int y = b.y;
  for (const auto& line : Lines(text)) {
    TextIn(c, font, {b.x, y, b.w, lineHeight}, line, align, false, kText);
    y += lineHeight;
  }
}

void Control(Canvas& c, HWND dialog, HWND hwnd, const DialogState& s, Box client) {
  Window* w = OwnWindow(hwnd);
  if (!w || !w->visible || !w->cls) return;
  Box b{w->x, w->y, w->w, w->h};
  // Each control draws inside its own rectangle, within the client area.
  int x0 = std::max(b.x, client.x), y0 = std::max(b.y, client.y);
  c.Clip(x0, y0, std::min(b.x + b.w, client.x + client.w) - x0, std::min(b.y + b.h, client.y + client.h) - y0);
  if (w->cls->name == "Static") {
    StaticText(c, hwnd, *w, b, s.font);
  } else if (w->cls->name == "Button") {
    DWORD type = w->style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) GroupBox(c, hwnd, b, s.font);
    else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) CheckBox(c, hwnd, *w, b, s.font);
    else if (IsPushButton(*w)) {
      if (w->style & BS_BITMAP) c.Clip(client.x, client.y, client.w, client.h);  // the image may overhang
      PushButton(c, hwnd, *w, b, s.font, ShownDefaultButton(dialog) == hwnd);
    }
  }
  c.ResetClip();
}

// The frame around the client area: a raised dialog frame, then a sunken
// client edge, then the title strip.
Box Frame(Canvas& c, const DialogState& s) {
  Box b{0, 0, c.width, c.height};
  if (s.frame.modalFrame) {
    Edge(c, b, kLight, kDarkShadow);
    Edge(c, Inset(b, 1), kHighlight, kShadow);
    Edge(c, Inset(b, 2), kFace, kFace);
    b = Inset(b, 3);
  }
  if (s.frame.caption > 0) {
    int h = s.frame.caption - 1;  // a face line parts the strip from the client area
    for (int i = 0; i < b.w; ++i) {
      int t = b.w > 1 ? i * 255 / (b.w - 1) : 0;
      Rgb col{static_cast<uint8_t>((kCaptionLeft.r * (255 - t) + kCaptionRight.r * t) / 255),
              static_cast<uint8_t>((kCaptionLeft.g * (255 - t) + kCaptionRight.g * t) / 255),
              static_cast<uint8_t>((kCaptionLeft.b * (255 - t) + kCaptionRight.b * t) / 255)};
      c.VLine(b.x + i, b.y, h, col);
    }
    const int* cb = s.closeBox;
    Box close{cb[0], cb[1], cb[2], cb[3]};
    c.Clip(b.x, b.y, close.x - 2 - b.x, h);
    TextIn(c, s.captionFont, {b.x + 3, b.y, b.w, h}, s.caption, 0, true, kCaptionText);
    c.ResetClip();
    if (close.w > 0) {
      c.Fill(close.x, close.y, close.w, close.h, kFace);
      Edge(c, close, kHighlight, kDarkShadow);
      Edge(c, Inset(close, 1), kLight, kShadow);
      // The cross: two strokes two pixels wide.
      int cx = close.x + close.w / 2 - 4, cy = close.y + close.h / 2 - 4;
      for (int i = 0; i < 7; ++i) {
        c.Put(cx + i, cy + i, kText), c.Put(cx + i + 1, cy + i, kText);
        c.Put(cx + 6 - i, cy + i, kText), c.Put(cx + 7 - i, cy + i, kText);
      }
    }
    b.y += s.frame.caption, b.h -= s.frame.caption;
  }
  if (s.frame.clientEdge) {
    Edge(c, b, kShadow, kHighlight);
    Edge(c, Inset(b, 1), kDarkShadow, kLight);
    b = Inset(b, 2);
  }
  return b;
}

// The canvas in the display's format. At 8 bits per pixel each colour takes
// the nearest entry of the system palette.
std::vector<uint8_t> ToDisplay(const Canvas& c, int bitsPixel) {
  int bytes = bitsPixel / 8;
  std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * bytes);
  std::unordered_map<uint32_t, uint8_t> nearest;
  for (size_t i = 0, n = static_cast<size_t>(c.width) * c.height; i < n; ++i) {
    uint8_t r = c.rgb[3 * i], g = c.rgb[3 * i + 1], b = c.rgb[3 * i + 2];
    uint32_t value;
    if (bitsPixel == 8) {
      uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
      auto it = nearest.find(key);
      if (it == nearest.end()) it = nearest.emplace(key, static_cast<uint8_t>(gdi::NearestSystemIndex(r, g, b))).first;
      value = it->second;
    } else {
      value = gdi::TrueColorPixel(r, g, b, bitsPixel);
    }
    gdi::StorePixel(&out[i * bytes], value, bytes);
  }
  return out;
}

}  // namespace

void RepaintDialog(HWND dialog) {
  Window* d = OwnWindow(dialog);
  DialogState* s = DialogStateOf(dialog);
  if (!d || !s || !d->host || !d->visible || d->w <= 0 || d->h <= 0) return;
  int bits = TheHost().BitsPerPixel();
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return;  // a depth we cannot draw: left as it is
  Canvas c(d->w, d->h);
  c.Fill(0, 0, c.width, c.height, kFace);
  Box client = Frame(c, *s);
  for (HWND child : d->children) Control(c, dialog, child, *s, client);
  std::vector<uint8_t> pixels = ToDisplay(c, bits);
  TheHost().PaintWindow(d->host, 0, 0, d->w, d->h, pixels.data(), d->w * (bits / 8));
}

}  // namespace winapi
