// Text for the layer's own drawing: faces found through fontconfig (with a
// table of stand-ins for Windows faces that Linux lacks), glyphs rendered by
// FreeType and blended, antialiased, onto a Canvas. Start at FindFont.
#pragma once
#include <string>
#include <string_view>

#include "gdi32/text_canvas.h"

namespace winapi::gdi {

// A face at one pixel size. Made once per request and never freed: the
// layer's state outlives the program's exit handlers.
struct Font;

// Text metrics as Windows gives them in TEXTMETRIC, in pixels.
struct FontMetrics {
  int ascent = 10, descent = 2, height = 12;  // height = ascent + descent (tmHeight)
  int averageWidth = 6;                       // tmAveCharWidth
};

// The face that stands for `typeface` (UTF-8, a Windows face name such as
// "細明體"), with an em `emPixels` high (the size a negative lfHeight asks
// for) and a weight (FW_BOLD and above embolden). Null when no face at all
// can be found; text is then measured with the default metrics above and
// not drawn.
const Font* FindFont(const std::string& typeface, int emPixels, int weight = 0);

FontMetrics GetFontMetrics(const Font* font);
// The family name of the face that was chosen ("" for none).
std::string FontFamily(const Font* font);
// The advance of a line of text, in pixels.
int MeasureText(const Font* font, std::u32string_view text);
// Draws one line with its baseline at `baseline`, its start at `x`,
// antialiased in `color` over what the canvas holds, within the canvas clip.
void DrawText(const Font* font, Canvas& canvas, int x, int baseline, std::u32string_view text, Rgb color);

// Windows' dialog base units for a font: the average width of the 52 Latin
// letters, rounded as the dialog manager rounds it, and the height.
void DialogBaseUnits(const Font* font, int& baseX, int& baseY);

}  // namespace winapi::gdi
