// Fonts with this machine's own faces: each character is drawn from the first
// face that has it (the dialog's face, then another one for what it lacks),
// a character that no face has is a hollow box inside the line, em wide for
// wide characters and half that for the others, control characters take no
// room, and sizes out of range are clamped instead of failing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "gdi32/font.h"

namespace {

using winapi::gdi::Canvas;
using winapi::gdi::FindFont;
using winapi::gdi::Font;
using winapi::gdi::GlyphFamily;

constexpr winapi::gdi::Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

// A white canvas with `text` drawn in black at (x, baseline).
Canvas Drawn(const Font* font, std::u32string_view text, int x, int baseline, int w = 64, int h = 48) {
  Canvas c(w, h);
  c.Fill(0, 0, w, h, kWhite);
  winapi::gdi::DrawText(font, c, x, baseline, text, kBlack);
  return c;
}
bool Ink(const Canvas& c, int x, int y) { return c.At(x, y) != kWhite; }
int InkCount(const Canvas& c) {
  int n = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) n += Ink(c, x, y);
  return n;
}

// Characters of the dialog's face, of a face that has what it lacks, and of none.
TEST(Fonts, EachCharacterComesFromTheFirstFaceThatHasIt) {
  const Font* font = FindFont("細明體", 11);
  ASSERT_EQ(winapi::gdi::FontFamily(font), "AR PL UMing TW") << "fonts-arphic-uming is not installed";
  struct Case {
    char32_t c;
    const char* family;  // a prefix of the face's family; "" for a box
  } cases[] = {
      {U'繼', "AR PL UMing TW"}, {U'K', "AR PL UMing TW"}, {U'2', "AR PL UMing TW"},
      {U'\u2603', "DejaVu"},  // a snowman: AR PL UMing has none, DejaVu Sans (fonts-dejavu-core) has
      {U'\U0010FFFD', ""},    // a private character no face maps
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("U+" + std::to_string(static_cast<uint32_t>(k.c)));
    std::string family = GlyphFamily(font, k.c);
    if (*k.family)
      EXPECT_EQ(family.rfind(k.family, 0), 0u) << family;
    else
      EXPECT_EQ(family, "");
  }
  // The snowman drawn from DejaVu is a picture, not the box of a missing
  // character: its ink is not one closed outline.
  Canvas snow = Drawn(font, U"\u2603", 4, 20), box = Drawn(font, U"\U0010FFFD", 4, 20);
  EXPECT_NE(InkCount(snow), InkCount(box));
  EXPECT_GT(InkCount(snow), 15);
}

// The box: one pixel in from its advance's sides and the line's top and
// bottom, a one-pixel outline with nothing inside, at every size.
TEST(Fonts, ACharacterNoFaceHasIsAHollowBoxInsideTheLine) {
  struct Case {
    char32_t c;
    bool wide;
  } cases[] = {{U'\U0010FFFD', false}, {U'\U0002FFF0', true}};  // unassigned: no face has them
  for (int em : {8, 11, 12, 16, 24}) {
    const Font* font = FindFont("細明體", em);
    winapi::gdi::FontMetrics m = winapi::gdi::GetFontMetrics(font);
    for (const Case& k : cases) {
      SCOPED_TRACE("em " + std::to_string(em) + (k.wide ? ", wide" : ", narrow"));
      std::u32string text(1, k.c);
      int advance = winapi::gdi::MeasureText(font, text);
      EXPECT_EQ(advance, k.wide ? em : static_cast<int>(std::lround(em / 2.0)));
      const int x0 = 5, baseline = 5 + m.ascent;
      Canvas c = Drawn(font, text, x0, baseline);
      int left = x0 + 1, right = x0 + advance - 2, top = baseline - m.ascent + 1, bottom = baseline + m.descent - 2;
      int wrong = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          bool inBox = x >= left && x <= right && y >= top && y <= bottom;
          bool edge = inBox && (x == left || x == right || y == top || y == bottom);
          wrong += Ink(c, x, y) != edge;
        }
      EXPECT_EQ(wrong, 0) << "box " << left << "," << top << " to " << right << "," << bottom;
      EXPECT_EQ(c.At(left, top), kBlack) << "drawn solid";
    }
  }
}

TEST(Fonts, ControlCharactersTakeNoRoomAndShowNothing) {
  const Font* font = FindFont("細明體", 12);
  for (char32_t c : {U'\u0001', U'\u001f', U'\u0085'}) {
    SCOPED_TRACE("U+" + std::to_string(static_cast<uint32_t>(c)));
    EXPECT_EQ(winapi::gdi::MeasureText(font, std::u32string(1, c)), 0);
    EXPECT_EQ(InkCount(Drawn(font, std::u32string(1, c), 4, 20)), 0);
  }
  EXPECT_EQ(winapi::gdi::MeasureText(font, U"A\u0001B"), winapi::gdi::MeasureText(font, U"AB"));
}

// A size of nothing, below nothing or beyond reason gives a font that still
// measures and draws (clamped to 1..256 pixels), inside the canvas only.
TEST(Fonts, SizesOutOfRangeAreClampedAndStillDraw) {
  struct Case {
    int em, clamped;
  } cases[] = {{0, 1}, {-5, 1}, {INT_MIN, 1}, {100000, 256}, {INT_MAX, 256}};
  for (const Case& k : cases) {
    SCOPED_TRACE("em " + std::to_string(k.em));
    const Font* font = FindFont("細明體", k.em, 700);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, FindFont("細明體", k.clamped, 700)) << "the same font as the clamped size";
    winapi::gdi::FontMetrics m = winapi::gdi::GetFontMetrics(font);
    EXPECT_GT(m.height, 0);
    EXPECT_LE(m.height, 2 * k.clamped + 2);
    EXPECT_GE(winapi::gdi::MeasureText(font, U"Kibbo 繼\U0010FFFD"), 0);
    Canvas c = Drawn(font, U"Kibbo 繼\U0010FFFD", -3, m.ascent, 40, 30);
    EXPECT_EQ(c.rgb.size(), 40u * 30u * 3u);
  }
}

}  // namespace
