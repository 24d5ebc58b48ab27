// Finding and opening faces for the layer's fonts: the libraries bound at
// first use, fontconfig's sorted list of faces for a requested face (with the
// stand-in table for Windows faces), and a bounded table of open FreeType
// faces keyed by file and size. Start at CandidatesFor.
#include "gdi32/font_faces.h"

#include "kernel32/lazylib.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <tuple>

namespace winapi::gdi::faces {

namespace {

// At most this many faces are offered per request: fontconfig sorts every
// installed face, and faces far down its list would only be tried for
// characters that all the better ones lack.
constexpr size_t kMaxCandidates = 64;
// At most this many faces are open at once, all sizes together; a face asked
// for beyond that is not used (its characters fall to the next face or a box).
constexpr size_t kMaxOpenFaces = 32;

// AR PL UMing's figures (the same in its TW, HK and CN faces): 1024 units to
// the em, Windows ascent 917 and descent 155, half-width Latin letters.
constexpr Figures kUMing{1024, 917, 155, 512};

constexpr Substitute kSubstitutes[] = {
    {"細明體", "AR PL UMing TW", kUMing},  {"新細明體", "AR PL UMing TW", kUMing},
    {"MingLiU", "AR PL UMing TW", kUMing}, {"PMingLiU", "AR PL UMing TW", kUMing},
    {"標楷體", "AR PL UKai TW", {}},       {"DFKai-SB", "AR PL UKai TW", {}},
};

std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (!Libraries()) return static_cast<FT_Library>(nullptr);
    if (Text().FT_Init_FreeType(&lib) != 0) {
      std::fprintf(stderr, "winapi: FreeType cannot start; texts are drawn as boxes\n");
      return static_cast<FT_Library>(nullptr);
    }
    return lib;
  }();
  return library;
}

bool FontconfigReady() {
  static bool ready = Libraries() && Text().FcInit() == FcTrue;
  return ready;
}

// Whether any of the pattern's family names is one of `names` (lower case).
bool HasFamily(FcPattern* p, const std::vector<std::string>& names) {
  FcChar8* family = nullptr;
  for (int i = 0; i < 16 && Text().FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    if (std::find(names.begin(), names.end(), ToLower(reinterpret_cast<const char*>(family))) != names.end())
      return true;
  return false;
}

std::vector<Candidate> Sort(const std::string& typeface) {
  std::vector<Candidate> out;
  if (!FontconfigReady()) return out;
  std::vector<std::string> asked;
  FcPattern* pattern = Text().FcPatternCreate();
  if (!pattern) return out;
  if (const Substitute* s = SubstituteFor(typeface)) {
    Text().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(s->linuxFace));
    asked.push_back(ToLower(s->linuxFace));
  }
  if (!typeface.empty()) {
    Text().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(typeface.c_str()));
    asked.push_back(ToLower(typeface));
  }
  Text().FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  Text().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  Text().FcDefaultSubstitute(pattern);
  FcResult result;
  FcFontSet* sorted = Text().FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  Text().FcPatternDestroy(pattern);
  if (!sorted) return out;
  for (int i = 0; i < sorted->nfont && out.size() < kMaxCandidates; ++i) {
    FcPattern* p = sorted->fonts[i];
    FcChar8* file = nullptr;
    if (Text().FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    Candidate c;
    c.path = reinterpret_cast<const char*>(file);
    Text().FcPatternGetInteger(p, FC_INDEX, 0, &c.index);
    FcChar8* family = nullptr;
    if (Text().FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch && family)
      c.family = reinterpret_cast<const char*>(family);
    FcCharSet* chars = nullptr;
    if (Text().FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) == FcResultMatch && chars)
      c.chars = Text().FcCharSetCopy(chars);  // a reference of our own: the set goes below
    FcBool scalable = FcFalse;
    c.scalable = Text().FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
    c.asked = HasFamily(p, asked);
    out.push_back(std::move(c));
  }
  Text().FcFontSetDestroy(sorted);
  return out;
}

}  // namespace

const TextLibraries* Libraries() {
  // FreeType and fontconfig, opened when the first text is measured or
  // drawn: a pet whose dialog never opens never maps them (with what they
  // pull in, they cost about half a megabyte).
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
    BIND(ft, FT_Select_Charmap);
    BIND(ft, FT_Set_Pixel_Sizes);
    BIND(fc, FcCharSetCopy);
    BIND(fc, FcCharSetHasChar);
    BIND(fc, FcConfigSubstitute);
    BIND(fc, FcDefaultSubstitute);
    BIND(fc, FcFontSetDestroy);
    BIND(fc, FcFontSort);
    BIND(fc, FcInit);
    BIND(fc, FcPatternAddString);
    BIND(fc, FcPatternCreate);
    BIND(fc, FcPatternDestroy);
    BIND(fc, FcPatternGetBool);
    BIND(fc, FcPatternGetCharSet);
    BIND(fc, FcPatternGetInteger);
    BIND(fc, FcPatternGetString);
#undef BIND
    if (!ok) {
      std::fprintf(stderr, "winapi: FreeType or fontconfig cannot be loaded; texts are drawn as boxes\n");
      delete t;
      return nullptr;
    }
    return t;
  }();
  return loaded;
}

const TextLibraries& Text() { return *Libraries(); }

const Substitute* SubstituteFor(const std::string& typeface) {
  std::string lower = ToLower(typeface);
  for (const Substitute& s : kSubstitutes)
    if (lower == ToLower(s.windowsFace)) return &s;
  return nullptr;
}

const Figures& DesignFigures() { return kUMing; }

const std::vector<Candidate>& CandidatesFor(const std::string& typeface) {
  static auto* made = new std::map<std::string, std::vector<Candidate>>;
  auto it = made->find(typeface);
  if (it == made->end()) it = made->emplace(typeface, Sort(typeface)).first;
  return it->second;
}

bool Covers(const Candidate& face, char32_t c) {
  return face.chars && Text().FcCharSetHasChar(face.chars, static_cast<FcChar32>(c)) == FcTrue;
}

FT_Face OpenFace(const Candidate& face, int emPixels) {
  // Failures are kept too, so that a broken file is tried once.
  static auto* open = new std::map<std::tuple<std::string, int, int>, FT_Face>;
  static size_t opened = 0;
  auto key = std::make_tuple(face.path, face.index, emPixels);
  if (auto it = open->find(key); it != open->end()) return it->second;
  if (opened >= kMaxOpenFaces || !face.scalable || !Library()) return nullptr;
  FT_Face f = nullptr;
  if (Text().FT_New_Face(Library(), face.path.c_str(), face.index, &f) != 0) f = nullptr;
  // Only outline faces with a Unicode map and a size of their own serve: a
  // bitmap-only face, a face without a character map or with no em would
  // show nothing or divide by nothing.
  bool usable = f && FT_IS_SCALABLE(f) && f->units_per_EM > 0 && f->num_glyphs > 0 &&
                Text().FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0 && f->charmap &&
                Text().FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(emPixels)) == 0 && f->size;
  if (f && !usable) {
    Text().FT_Done_Face(f);
    f = nullptr;
  }
  if (f) ++opened;
  (*open)[key] = f;
  return f;
}

}  // namespace winapi::gdi::faces
