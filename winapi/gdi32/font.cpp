// Fonts for the layer's own drawing. fontconfig picks a file for a Windows
// face name, through a stand-in table first (細明體 is AR PL UMing TW here),
// then any face that has Chinese characters; FreeType renders its glyphs.
// Every face and glyph, once made, stays for the life of the process.
// Start at FindFont.
#include "gdi32/font.h"

#include "kernel32/lazylib.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace winapi::gdi {

struct Glyph {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> coverage;  // width * rows, 0..255
};

struct Font {
  FT_Face face = nullptr;
  std::string family;
  bool bold = false;
  FontMetrics metrics;
  std::unordered_map<char32_t, Glyph> glyphs;
};

namespace {

// FreeType and fontconfig, opened when the first text is measured or drawn:
// a pet whose dialog never opens never maps them (with what they pull in,
// they cost about half a megabyte).
struct TextLibraries {
  decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
  decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
  decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table = nullptr;
  decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
  decltype(&::FT_Load_Glyph) FT_Load_Glyph = nullptr;
  decltype(&::FT_New_Face) FT_New_Face = nullptr;
  decltype(&::FT_Outline_Embolden) FT_Outline_Embolden = nullptr;
  decltype(&::FT_Render_Glyph) FT_Render_Glyph = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
  decltype(&::FcCharSetHasChar) FcCharSetHasChar = nullptr;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
  decltype(&::FcFontSetDestroy) FcFontSetDestroy = nullptr;
  decltype(&::FcFontSort) FcFontSort = nullptr;
  decltype(&::FcInit) FcInit = nullptr;
  decltype(&::FcPatternAddString) FcPatternAddString = nullptr;
  decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
  decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;
  decltype(&::FcPatternGetCharSet) FcPatternGetCharSet = nullptr;
  decltype(&::FcPatternGetInteger) FcPatternGetInteger = nullptr;
  decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
};

// Null when either library is missing; told once.
const TextLibraries* LoadTextLibraries() {
  static const TextLibraries* loaded = []() -> const TextLibraries* {
    void* ft = OpenLibrary({"libfreetype.so.6"});
    void* fc = OpenLibrary({"libfontconfig.so.1"});
    auto* t = new TextLibraries;
    bool ok = ft && fc;
#define BIND(library, name) ok = ok && BindSymbol(library, #name, t->name)
    BIND(ft, FT_Done_Face);
    BIND(ft, FT_Get_Char_Index);
    BIND(ft, FT_Get_Sfnt_Table);
    BIND(ft, FT_Init_FreeType);
    BIND(ft, FT_Load_Glyph);
    BIND(ft, FT_New_Face);
    BIND(ft, FT_Outline_Embolden);
    BIND(ft, FT_Render_Glyph);
    BIND(ft, FT_Set_Pixel_Sizes);
    BIND(fc, FcCharSetHasChar);
    BIND(fc, FcConfigSubstitute);
    BIND(fc, FcDefaultSubstitute);
    BIND(fc, FcFontSetDestroy);
    BIND(fc, FcFontSort);
    BIND(fc, FcInit);
    BIND(fc, FcPatternAddString);
    BIND(fc, FcPatternCreate);
    BIND(fc, FcPatternDestroy);
    BIND(fc, FcPatternGetCharSet);
    BIND(fc, FcPatternGetInteger);
    BIND(fc, FcPatternGetString);
#undef BIND
    if (!ok) {
      std::fprintf(stderr, "winapi: FreeType or fontconfig cannot be loaded; texts are not drawn\n");
      delete t;
      return nullptr;
    }
    return t;
  }();
  return loaded;
}

// Only called once a font exists, or from Library(), which loads first.
const TextLibraries& Text() { return *LoadTextLibraries(); }

// Windows faces this system lacks, and the faces that stand in for them.
struct Substitute {
  const char* windowsFace;
  const char* linuxFace;
};
constexpr Substitute kSubstitutes[] = {
    {"細明體", "AR PL UMing TW"},   {"新細明體", "AR PL UMing TW"},
    {"MingLiU", "AR PL UMing TW"}, {"PMingLiU", "AR PL UMing TW"},
    {"標楷體", "AR PL UKai TW"},   {"DFKai-SB", "AR PL UKai TW"},
};

// A character every Chinese face has: a face without it cannot show the
// dialog's texts.
constexpr FcChar32 kChineseProbe = 0x7e7c;  // 繼

// Glyphs kept per font; texts beyond that are rendered each time.
constexpr size_t kGlyphCacheLimit = 4096;

constexpr int kBoldWeight = 700;  // FW_BOLD

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (!LoadTextLibraries()) return static_cast<FT_Library>(nullptr);
    if (Text().FT_Init_FreeType(&lib) != 0) {
      std::fprintf(stderr, "winapi: FreeType cannot start; texts are not drawn\n");
      return static_cast<FT_Library>(nullptr);
    }
    return lib;
  }();
  return library;
}

struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
};

std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file of the best face for `typeface`: its stand-in when the table has
// one, else the face itself, else any face with Chinese characters.
bool MatchFile(const std::string& typeface, FontFile& out) {
  static bool ready = Text().FcInit() == FcTrue;
  if (!ready) return false;
  FcPattern* pattern = Text().FcPatternCreate();
  for (const Substitute& s : kSubstitutes)
    if (ToLower(typeface) == ToLower(s.windowsFace))
      Text().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(s.linuxFace));
  if (!typeface.empty()) Text().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(typeface.c_str()));
  Text().FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  Text().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  Text().FcDefaultSubstitute(pattern);
  FcResult result;
  FcFontSet* sorted = Text().FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  Text().FcPatternDestroy(pattern);
  if (!sorted) return false;
  // Sorted best first: take the first that can show Chinese, else the first.
  FcPattern* chosen = nullptr;
  for (int i = 0; i < sorted->nfont && !chosen; ++i) {
    FcCharSet* chars = nullptr;
    if (Text().FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch &&
        Text().FcCharSetHasChar(chars, kChineseProbe))
      chosen = sorted->fonts[i];
  }
  if (!chosen && sorted->nfont > 0) chosen = sorted->fonts[0];
  bool found = false;
  FcChar8* file = nullptr;
  if (chosen && Text().FcPatternGetString(chosen, FC_FILE, 0, &file) == FcResultMatch) {
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (Text().FcPatternGetInteger(chosen, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    FcChar8* family = nullptr;
    if (Text().FcPatternGetString(chosen, FC_FAMILY, 0, &family) == FcResultMatch)
      out.family = reinterpret_cast<const char*>(family);
    found = true;
  }
  Text().FcFontSetDestroy(sorted);
  return found;
}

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

const Glyph& GlyphOf(Font& font, char32_t c, Glyph& scratch) {
  if (auto it = font.glyphs.find(c); it != font.glyphs.end()) return it->second;
  Glyph g;
  FT_Face face = font.face;
  // Outlines only, lightly hinted: antialiased text, never the face's
  // one-bit bitmap strikes.
  FT_UInt index = Text().FT_Get_Char_Index(face, c);
  if (Text().FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_GlyphSlot slot = face->glyph;
    if (font.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE)
      Text().FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(face->size->metrics.x_ppem * 64 / 16, 32));
    g.advance = Round26(slot->advance.x) + (font.bold ? 1 : 0);
    if (Text().FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const FT_Bitmap& bm = slot->bitmap;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      const uint8_t* ink = InkTable();
      for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
          g.coverage[static_cast<size_t>(y) * g.width + x] = ink[bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + x]];
    }
  }
  if (font.glyphs.size() >= kGlyphCacheLimit) {
    scratch = std::move(g);
    return scratch;
  }
  return font.glyphs.emplace(c, std::move(g)).first->second;
}

}  // namespace

const Font* FindFont(const std::string& typeface, int emPixels, int weight) {
  emPixels = std::clamp(emPixels, 1, 256);
  bool bold = weight >= kBoldWeight;
  static auto* made = new std::map<std::tuple<std::string, int, bool>, Font*>;
  auto key = std::make_tuple(typeface, emPixels, bold);
  if (auto it = made->find(key); it != made->end()) return it->second;

  Font* font = nullptr;
  FontFile file;
  FT_Face face = nullptr;
  if (Library() && MatchFile(typeface, file) &&
      Text().FT_New_Face(Library(), file.path.c_str(), file.index, &face) == 0) {
    if (Text().FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) == 0) {
      font = new Font;
      font->face = face;
      font->family = file.family;
      font->bold = bold;
      font->metrics = MeasureFace(face, emPixels);
    } else {
      Text().FT_Done_Face(face);
    }
  }
  if (!font) std::fprintf(stderr, "winapi: no font can stand for \"%s\"; its texts are not drawn\n", typeface.c_str());
  (*made)[key] = font;
  return font;
}

FontMetrics GetFontMetrics(const Font* font) { return font ? font->metrics : FontMetrics(); }

std::string FontFamily(const Font* font) { return font ? font->family : std::string(); }

int MeasureText(const Font* font, std::u32string_view text) {
  if (!font) return static_cast<int>(text.size()) * FontMetrics().averageWidth;
  Font& f = const_cast<Font&>(*font);
  int width = 0;
  Glyph scratch;
  for (char32_t c : text) width += GlyphOf(f, c, scratch).advance;
  return width;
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
  static const std::u32string kLetters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  baseX = std::max(1, (MeasureText(font, kLetters) / 26 + 1) / 2);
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
