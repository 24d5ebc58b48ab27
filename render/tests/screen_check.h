// Checks of what the simulated screen shows while the pet runs: outside the
// sprite rectangle exactly what lay there before (no trace of the pet), inside
// it the current frame over that same desktop by the colour-key rule. Also the
// rule itself, written out for whole frames (ExpectedBlend). Start at OutsideSprite.
#pragma once
#include <windows.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "behaviour/pet.h"
#include "hosts/sim/sim.h"

namespace screen {

inline int Bytes() { return sim::Host().Screen().BytesPerPixel(); }
inline int Width() { return sim::Host().Screen().Width(); }
inline int Height() { return sim::Host().Screen().Height(); }
inline std::vector<uint8_t> Now() { return sim::Framebuffer(); }

// Bytes of a pixel the blend compares and copies: the fourth of four plays no part.
inline int KeyBytes(int bytesPerPixel) { return bytesPerPixel == 4 ? 3 : bytesPerPixel; }

// The colour-key blend of a whole frame over a background, both `width` x
// `height` pixels of `bpp` bytes in rows of exactly width * bpp bytes: a frame
// pixel whose compared bytes equal those of the frame's first pixel shows the
// background; facing right takes row y's pixels from its far end. Facing
// anything else leaves the background. Bytes beyond the compared ones keep
// the background's value.
inline std::vector<uint8_t> ExpectedBlend(const std::vector<uint8_t>& frame,
                                          const std::vector<uint8_t>& background, int width, int height,
                                          int bpp, int face) {
  std::vector<uint8_t> out = background;
  if (face != FACE_LEFT && face != FACE_RIGHT) return out;
  const int compared = KeyBytes(bpp);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int from = face == FACE_RIGHT ? width - 1 - x : x;
      const uint8_t* s = &frame[(size_t(y) * width + from) * bpp];
      bool key = true;
      for (int i = 0; i < compared; ++i) key = key && s[i] == frame[i];
      if (!key)
        for (int i = 0; i < compared; ++i) out[(size_t(y) * width + x) * bpp + i] = s[i];
    }
  return out;
}

// "" when every pixel outside the pet's sprite rectangle equals `before`;
// otherwise how many differ and where the first one is.
inline std::string OutsideSprite(const std::vector<uint8_t>& before) {
  const std::vector<uint8_t>& now = sim::Framebuffer();
  const int bpp = Bytes(), w = Width(), h = Height();
  long wrong = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= pet.posX && x < pet.posX + pet.frameWidth && y >= pet.posY && y < pet.posY + pet.frameHeight)
        continue;
      const size_t at = (size_t(y) * w + x) * bpp;
      for (int i = 0; i < bpp; ++i)
        if (now[at + i] != before[at + i]) {
          if (wrong++ == 0) firstX = x, firstY = y;
          break;
        }
    }
  if (wrong == 0) return "";
  std::ostringstream out;
  out << wrong << " pixels outside the sprite at (" << pet.posX << "," << pet.posY << ") "
      << pet.frameWidth << "x" << pet.frameHeight << " differ, the first at (" << firstX << "," << firstY << ")";
  return out.str();
}

// "" when the sprite rectangle shows the current frame blended over `before`
// with the given facing (compared bytes only).
inline std::string InsideSprite(const std::vector<uint8_t>& before, int face) {
  const int bpp = Bytes(), w = Width(), fw = pet.frameWidth, fh = pet.frameHeight;
  std::vector<uint8_t> frame(size_t(fw) * fh * bpp), under(frame.size()), shown(frame.size());
  GetBitmapBits(pet.currentFrame->bitmap, LONG(frame.size()), frame.data());
  const std::vector<uint8_t>& now = sim::Framebuffer();
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x)
      for (int i = 0; i < bpp; ++i) {
        const size_t at = (size_t(pet.posY + y) * w + pet.posX + x) * bpp + i;
        under[(size_t(y) * fw + x) * bpp + i] = before[at];
        shown[(size_t(y) * fw + x) * bpp + i] = now[at];
      }
  const std::vector<uint8_t> expected = ExpectedBlend(frame, under, fw, fh, bpp, face);
  long wrong = 0;
  int firstX = -1, firstY = -1;
  for (int p = 0; p < fw * fh; ++p)
    for (int i = 0; i < KeyBytes(bpp); ++i)
      if (shown[size_t(p) * bpp + i] != expected[size_t(p) * bpp + i]) {
        if (wrong++ == 0) firstX = p % fw, firstY = p / fw;
        break;
      }
  if (wrong == 0) return "";
  std::ostringstream out;
  out << wrong << " sprite pixels differ from the frame over the desktop, the first at (" << firstX << ","
      << firstY << ") of the sprite";
  return out.str();
}

// "" when the whole screen equals `before`.
inline std::string WholeScreen(const std::vector<uint8_t>& before) {
  const std::vector<uint8_t>& now = sim::Framebuffer();
  const int bpp = Bytes(), w = Width();
  long wrong = 0;
  size_t first = 0;
  for (size_t p = 0; p < now.size() / size_t(bpp); ++p)
    for (int i = 0; i < bpp; ++i)
      if (now[p * bpp + i] != before[p * bpp + i]) {
        if (wrong++ == 0) first = p;
        break;
      }
  if (wrong == 0) return "";
  std::ostringstream out;
  out << wrong << " screen pixels differ, the first at (" << first % w << "," << first / w << ")";
  return out.str();
}

}  // namespace screen
