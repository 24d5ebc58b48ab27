// The installed faces behind the layer's fonts: FreeType and fontconfig,
// opened at the first text; the faces fontconfig offers for a requested face,
// best first; and each face file opened once per pixel size, on first need,
// in a bounded table. Start at CandidatesFor, then OpenFace.
#pragma once
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <string>
#include <vector>

namespace winapi::gdi::faces {

// The functions the fonts use, bound when the libraries open.
struct TextLibraries {
  decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
  decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
  decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table = nullptr;
  decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
  decltype(&::FT_Load_Glyph) FT_Load_Glyph = nullptr;
  decltype(&::FT_New_Face) FT_New_Face = nullptr;
  decltype(&::FT_Outline_Embolden) FT_Outline_Embolden = nullptr;
  decltype(&::FT_Render_Glyph) FT_Render_Glyph = nullptr;
  decltype(&::FT_Select_Charmap) FT_Select_Charmap = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
  decltype(&::FcCharSetCopy) FcCharSetCopy = nullptr;
  decltype(&::FcCharSetHasChar) FcCharSetHasChar = nullptr;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
  decltype(&::FcFontSetDestroy) FcFontSetDestroy = nullptr;
  decltype(&::FcFontSort) FcFontSort = nullptr;
  decltype(&::FcInit) FcInit = nullptr;
  decltype(&::FcPatternAddString) FcPatternAddString = nullptr;
  decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
  decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;
  decltype(&::FcPatternGetBool) FcPatternGetBool = nullptr;
  decltype(&::FcPatternGetCharSet) FcPatternGetCharSet = nullptr;
  decltype(&::FcPatternGetInteger) FcPatternGetInteger = nullptr;
  decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
};

// Null when FreeType or fontconfig cannot be loaded (told once on stderr).
const TextLibraries* Libraries();
// Only once Libraries() has answered non-null.
const TextLibraries& Text();

// A face's figures as its font file gives them, in font units: what the
// layer needs to lay text out in that face's proportions without the file.
struct Figures {
  int unitsPerEm = 0;
  int winAscent = 0, winDescent = 0;  // the OS/2 table's Windows ascent and descent
  int latinAdvance = 0;               // every Latin letter's advance (a face with half-width Latin)
};

// A Windows face this system lacks and the installed face that stands in for
// it, with that face's figures when they are known.
struct Substitute {
  const char* windowsFace;
  const char* linuxFace;
  Figures figures;
};
// The entry for `typeface` (case-blind), or null.
const Substitute* SubstituteFor(const std::string& typeface);
// The figures of the face that the dialog's own face stands for: the layout
// of last resort when neither a record nor a usable face is at hand.
const Figures& DesignFigures();

// One installed face fontconfig offers for a request.
struct Candidate {
  std::string path;
  int index = 0;
  std::string family;                // its first family name
  const FcCharSet* chars = nullptr;  // the characters it maps; null when fontconfig knows none
  bool scalable = false;
  bool asked = false;  // one of its family names is the requested face or its stand-in
};

// The faces fontconfig offers for `typeface` (its stand-in first, then those
// for Traditional Chinese, then the rest), best first, at most a bounded
// number; made once per typeface and kept. Empty without the libraries.
const std::vector<Candidate>& CandidatesFor(const std::string& typeface);

// Whether fontconfig says the face maps `c`.
bool Covers(const Candidate& face, char32_t c);

// The face opened at `emPixels`, shared by every font that asks for the same
// file at that size. Null when it cannot serve: the file is gone or broken,
// the face is not scalable or has no Unicode map, the size cannot be set,
// or the table of open faces is full.
FT_Face OpenFace(const Candidate& face, int emPixels);

}  // namespace winapi::gdi::faces
