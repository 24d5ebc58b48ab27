// Fonts for the layer's own drawing. A font lays its text out in the figures
// of the face asked for (measured when that face or its stand-in is
// installed, else taken from the stand-in table's record), draws each
// character from the first face that has it (the main face, then the others
// fontconfig offers, opened one by one as characters need them), and draws a
// box for a character that no face has. Every font and glyph, once made,
// stays for the life of the process. Start at FindFont, then GlyphOf.
#include "gdi32/font.h"

#include "gdi32/font_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace winapi::gdi {

using faces::Candidate;
using faces::Text;

struct Glyph {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  int face = -1;                  // the candidate it was drawn from; -1 for a box or nothing
  std::vector<uint8_t> coverage;  // width * rows, 0..255
};

struct Font {
  int em = 12;
  bool bold = false;
  const std::vector<Candidate>* candidates = nullptr;  // never null once made
  int main = -1;  // the candidate that draws Latin text, tried first for every character
  FT_Face mainFace = nullptr;
  FontMetrics metrics;
  int letterWidth = 6;  // the Latin letters' average advance, for the dialog base units
  std::unordered_map<char32_t, Glyph> glyphs;
};

namespace {

constexpr std::u32string_view kLetters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A character every Chinese face has: among faces of sensible figures with
// Latin letters, one that also has it is the better main face.
constexpr char32_t kChineseProbe = 0x7e7c;  // 繼

// Glyphs kept per font; texts beyond that are rendered each time.
constexpr size_t kGlyphCacheLimit = 4096;
// Faces opened in the search for a main face before giving up on one.
constexpr int kMainFaceTries = 8;

constexpr int kBoldWeight = 700;  // FW_BOLD

// Coverage to ink: thin strokes of a light face at dialog sizes come out
// pale when blended linearly, so partial coverage is darkened (gamma 1/1.6).
const uint8_t* InkTable() {
  static const auto* table = [] {
    auto* t = new uint8_t[256];
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1 / 1.6)));
    return t;
  }();
  return table;
}

int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// TEXTMETRIC's figures: Windows scales the OS/2 table's Windows ascent and
// descent to the em, and rounds each.
FontMetrics MeasureFace(FT_Face face, int emPixels) {
  FontMetrics m;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(Text().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double scale = static_cast<double>(emPixels) / std::max<int>(face->units_per_EM, 1);
  if (os2 && os2->version != 0xffff && (os2->usWinAscent || os2->usWinDescent)) {
    m.ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
    m.descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
    m.averageWidth = static_cast<int>(std::lround(os2->xAvgCharWidth * scale));
  } else {
    m.ascent = Round26(face->size->metrics.ascender);
    m.descent = -Round26(face->size->metrics.descender);
    m.averageWidth = std::max(1, emPixels / 2);
  }
  m.height = m.ascent + m.descent;
  return m;
}

// The same figures from a recorded face.
FontMetrics FromFigures(const faces::Figures& f, int emPixels) {
  FontMetrics m;
  double scale = static_cast<double>(emPixels) / std::max(f.unitsPerEm, 1);
  m.ascent = static_cast<int>(std::lround(f.winAscent * scale));
  m.descent = static_cast<int>(std::lround(f.winDescent * scale));
  m.height = m.ascent + m.descent;
  m.averageWidth = std::max(1, static_cast<int>(std::lround(f.latinAdvance * scale)));
  return m;
}

// Lines between three quarters of the em and one and three quarters: CJK
// and Latin text faces fall in there; a face made for mathematics or
// symbols, whose Windows ascent and descent span several ems, does not.
bool Sensible(const FontMetrics& m, int emPixels) {
  return m.ascent > 0 && m.descent >= 0 && m.ascent >= m.descent && 4 * m.height >= 3 * emPixels &&
         4 * m.height <= 7 * emPixels;
}

bool HasLatin(const Candidate& c) {
  for (char32_t ch : kLetters)
    if (!faces::Covers(c, ch)) return false;
  return true;
}

// The face the font's Latin text and its layout come from: the face asked
// for (or its stand-in) when installed, else the first of fontconfig's
// faces that has Chinese, else the first at all; always an outline face
// with every Latin letter and sensible figures. -1 when none is.
int ChooseMain(Font& font) {
  const auto& all = *font.candidates;
  std::vector<bool> tried(all.size());
  int tries = 0;
  enum Pass { kAsked, kChinese, kAny };
  for (Pass pass : {kAsked, kChinese, kAny}) {
    for (size_t i = 0; i < all.size() && tries < kMainFaceTries; ++i) {
      const Candidate& c = all[i];
      if (tried[i] || (pass == kAsked && !c.asked)) continue;
      if (pass == kChinese && !faces::Covers(c, kChineseProbe)) continue;
      if (!c.scalable || !HasLatin(c)) continue;
      tried[i] = true;
      ++tries;
      FT_Face face = faces::OpenFace(c, font.em);
      if (!face || !Sensible(MeasureFace(face, font.em), font.em)) continue;
      bool letters = true;  // the file may have changed since fontconfig looked
      for (char32_t ch : kLetters) letters = letters && Text().FT_Get_Char_Index(face, ch) != 0;
      if (!letters) continue;
      font.mainFace = face;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Characters that show nothing and take no room when no face has them.
bool Invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff;
}

// Spaces: when no face has them they are blank, as wide as a box would be.
bool Blank(char32_t c) {
  return c == 0x20 || c == 0xa0 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f || c == 0x3000;
}

// East Asian wide characters: a box for one of them is a whole em wide.
bool Wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0x303e) || (c >= 0x3041 && c <= 0x33ff) ||
         (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xa000 && c <= 0xa4cf) ||
         (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
         (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f) ||
         (c >= 0x20000 && c <= 0x3fffd);
}

// The advance of a character that no face has: an em for a wide one, half for the others.
int MissingAdvance(const Font& font, char32_t c) {
  return Wide(c) ? font.em : std::max(2, static_cast<int>(std::lround(font.em / 2.0)));
}

// What a face shows for a character it lacks (its .notdef), drawn the same
// way for every face: a hollow box within the line, one pixel in from the
// sides of its advance and from the top and bottom of the line.
Glyph Box(const Font& font, char32_t c) {
  Glyph g;
  g.advance = MissingAdvance(font, c);
  g.width = std::max(g.advance - 2, 1);
  g.rows = std::max(font.metrics.height - 2, 1);
  g.left = 1;
  g.top = font.metrics.ascent - 1;
  g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.width; ++x)
      if (x == 0 || y == 0 || x == g.width - 1 || y == g.rows - 1)
        g.coverage[static_cast<size_t>(y) * g.width + x] = 255;
  return g;
}

// Loads and renders glyph `index` of `face`; false when the face cannot.
// Outlines only, lightly hinted: antialiased text, never the face's one-bit
// bitmap strikes.
bool Render(const Font& font, FT_Face face, FT_UInt index, Glyph& g) {
  if (Text().FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (font.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    Text().FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(face->size->metrics.x_ppem * 64 / 16, 32));
  g.advance = std::clamp(Round26(slot->advance.x), 0, 4 * font.em) + (font.bold ? 1 : 0);
  if (Text().FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return true;  // an advance without ink
  const FT_Bitmap& bm = slot->bitmap;
  // A glyph far larger than its em is a broken outline: it keeps its advance only.
  const unsigned limit = 4u * static_cast<unsigned>(font.em) + 16;
  if (bm.width > limit || bm.rows > limit || !bm.buffer) return true;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.left = std::clamp(slot->bitmap_left, -4 * font.em, 4 * font.em);
  g.top = std::clamp(slot->bitmap_top, -4 * font.em, 4 * font.em);
  g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
  const uint8_t* ink = InkTable();
  const ptrdiff_t pitch = bm.pitch;
  for (int y = 0; y < g.rows; ++y) {
    // A negative pitch stores the rows from the bottom up.
    const uint8_t* row = bm.buffer + (pitch >= 0 ? y * pitch : (g.rows - 1 - y) * -pitch);
    for (int x = 0; x < g.width; ++x) g.coverage[static_cast<size_t>(y) * g.width + x] = ink[row[x]];
  }
  return true;
}

// The glyph for `c`: from the main face when it has it, else from the first
// other face that fontconfig says has it and that really does, else a box.
Glyph MakeGlyph(const Font& font, char32_t c) {
  Glyph g;
  if (font.mainFace) {
    if (FT_UInt index = Text().FT_Get_Char_Index(font.mainFace, c); index && Render(font, font.mainFace, index, g)) {
      g.face = font.main;
      return g;
    }
  }
  const std::vector<Candidate>& all = *font.candidates;
  for (size_t i = 0; i < all.size(); ++i) {
    if (static_cast<int>(i) == font.main || !faces::Covers(all[i], c)) continue;
    FT_Face face = faces::OpenFace(all[i], font.em);
    if (!face) continue;
    g = Glyph();
    if (FT_UInt index = Text().FT_Get_Char_Index(face, c); index && Render(font, face, index, g)) {
      g.face = static_cast<int>(i);
      return g;
    }
  }
  g = Glyph();
  if (Blank(c)) g.advance = MissingAdvance(font, c);
  if (Invisible(c) || Blank(c)) return g;
  return Box(font, c);
}

const Glyph& GlyphOf(Font& font, char32_t c, Glyph& scratch) {
  if (auto it = font.glyphs.find(c); it != font.glyphs.end()) return it->second;
  Glyph g = MakeGlyph(font, c);
  if (font.glyphs.size() >= kGlyphCacheLimit) {
    scratch = std::move(g);
    return scratch;
  }
  return font.glyphs.emplace(c, std::move(g)).first->second;
}

int Advance(Font& font, std::u32string_view text) {
  int width = 0;
  Glyph scratch;
  for (char32_t c : text) width += GlyphOf(font, c, scratch).advance;
  return width;
}

// Said once per face asked for: which face its texts come from when its
// own is not installed.
void TellStandIn(const std::string& typeface, const Font& font) {
  static auto* told = new std::set<std::string>;
  if (!told->insert(typeface).second) return;
  const faces::Substitute* s = faces::SubstituteFor(typeface);
  std::string standIn = s ? std::string(" (here ") + s->linuxFace + ")" : std::string();
  std::string from = font.main >= 0
                         ? "\"" + (*font.candidates)[font.main].family + "\" and any face that has a character"
                         : std::string("any face that has a character");
  std::fprintf(stderr,
               "winapi: \"%s\"%s is not installed; its texts keep its layout, drawn with %s, boxes for the rest\n",
               typeface.c_str(), standIn.c_str(), from.c_str());
}

}  // namespace

const Font* FindFont(const std::string& typeface, int emPixels, int weight) {
  emPixels = std::clamp(emPixels, 1, 256);
  bool bold = weight >= kBoldWeight;
  static auto* made = new std::map<std::tuple<std::string, int, bool>, Font*>;
  auto key = std::make_tuple(typeface, emPixels, bold);
  if (auto it = made->find(key); it != made->end()) return it->second;

  auto* font = new Font;
  font->em = emPixels;
  font->bold = bold;
  static const std::vector<Candidate> kNone;
  font->candidates = faces::Libraries() ? &faces::CandidatesFor(typeface) : &kNone;
  font->main = ChooseMain(*font);
  // The layout follows the face asked for: measured when it (or its
  // stand-in) is what draws, else from its record, so that a dialog keeps
  // its designed size whatever faces a machine has. A face without a record
  // is laid out in the main face's figures, and with no main face either, in
  // those of the dialog's own face.
  const faces::Substitute* substitute = faces::SubstituteFor(typeface);
  bool recorded = substitute && substitute->figures.unitsPerEm > 0;
  bool asked = font->main >= 0 && (*font->candidates)[font->main].asked;
  if (font->main >= 0 && (asked || !recorded)) {
    font->metrics = MeasureFace(font->mainFace, emPixels);
    font->letterWidth = (Advance(*font, kLetters) / 26 + 1) / 2;
  } else {
    const faces::Figures& figures = recorded ? substitute->figures : faces::DesignFigures();
    font->metrics = FromFigures(figures, emPixels);
    font->letterWidth = font->metrics.averageWidth + (bold ? 1 : 0);
  }
  if (!asked && (substitute || font->main < 0)) TellStandIn(typeface, *font);
  (*made)[key] = font;
  return font;
}

FontMetrics GetFontMetrics(const Font* font) { return font ? font->metrics : FontMetrics(); }

std::string FontFamily(const Font* font) {
  return font && font->main >= 0 ? (*font->candidates)[font->main].family : std::string();
}

std::string GlyphFamily(const Font* font, char32_t c) {
  if (!font) return {};
  Glyph scratch;
  int face = GlyphOf(const_cast<Font&>(*font), c, scratch).face;
  return face >= 0 ? (*font->candidates)[face].family : std::string();
}

int MeasureText(const Font* font, std::u32string_view text) {
  if (!font) return static_cast<int>(text.size()) * FontMetrics().averageWidth;
  return Advance(const_cast<Font&>(*font), text);
}

void DrawText(const Font* font, Canvas& canvas, int x, int baseline, std::u32string_view text, Rgb color) {
  if (!font) return;
  Font& f = const_cast<Font&>(*font);
  Glyph scratch;
  for (char32_t c : text) {
    const Glyph& g = GlyphOf(f, c, scratch);
    int gx = x + g.left, gy = baseline - g.top;
    for (int j = 0; j < g.rows; ++j)
      for (int i = 0; i < g.width; ++i)
        canvas.Blend(gx + i, gy + j, color, g.coverage[static_cast<size_t>(j) * g.width + i]);
    x += g.advance;
  }
}

void DialogBaseUnits(const Font* font, int& baseX, int& baseY) {
  baseX = std::max(1, font ? font->letterWidth : FontMetrics().averageWidth);
  baseY = std::max(1, GetFontMetrics(font).height);
}

}  // namespace winapi::gdi

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few hundred bytes while it parses its configuration
// files (in its expat callbacks, before any call of ours returns); the leak
// checker of the sanitizer builds is told to pass over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
