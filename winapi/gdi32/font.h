// Text for the layer's own drawing: a Windows face name mapped through
// fontconfig (with stand-ins for Windows faces that Linux lacks), text laid
// out in that face's figures, each character drawn, antialiased, from the
// first installed face that has it, or as a box. Start at FindFont.
#pragma once
#include <string>
#include <string_view>

#include "gdi32/text_canvas.h"

namespace winapi::gdi {

// A font at one pixel size. Made once per request and never freed: the
// layer's state outlives the program's exit handlers.
struct Font;

// Text metrics as Windows gives them in TEXTMETRIC, in pixels.
struct FontMetrics {
  int ascent = 10, descent = 2, height = 12;  // height = ascent + descent (tmHeight)
  int averageWidth = 6;                       // tmAveCharWidth
};

// The font that stands for `typeface` (UTF-8, a Windows face name such as
// "細明體"), with an em `emPixels` high (the size a negative lfHeight asks
// for) and a weight (FW_BOLD and above embolden). Never null: its figures
// are the face's own when it or its stand-in is installed, else the stand-in's
// recorded ones (so a dialog keeps its size on every machine), else those of
// another installed face with Latin letters and sensible figures. Characters
// that no installed face has are drawn as boxes.
const Font* FindFont(const std::string& typeface, int emPixels, int weight = 0);

FontMetrics GetFontMetrics(const Font* font);
// The family name of the font's main face, which draws its Latin text ("" for none).
std::string FontFamily(const Font* font);
// The family name of the face that draws `c` ("" when it is drawn as a box or not at all).
std::string GlyphFamily(const Font* font, char32_t c);
// The advance of a line of text, in pixels.
int MeasureText(const Font* font, std::u32string_view text);
// Draws one line with its baseline at `baseline`, its start at `x`,
// antialiased in `color` over what the canvas holds, within the canvas clip.
void DrawText(const Font* font, Canvas& canvas, int x, int baseline, std::u32string_view text, Rgb color);

// Windows' dialog base units for a font: the average width of the 52 Latin
// letters, rounded as the dialog manager rounds it, and the height; both in
// the figures the font is laid out in.
void DialogBaseUnits(const Font* font, int& baseX, int& baseY);

}  // namespace winapi::gdi
