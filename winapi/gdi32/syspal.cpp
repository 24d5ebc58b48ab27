// The system palette model of 8-bit displays (see SystemPalette in pixels.h):
// its start-up colours, which entries programs may take, and how a logical
// palette is realized into it. Start at RealizeIntoSystem.
#include <climits>

#include "gdi32/pixels.h"
#include "host.h"
#include "win/gdi.h"

namespace winapi::gdi {
namespace {

// The 20 static colours: black first, white last.
constexpr uint8_t kStaticLow[10][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};
constexpr uint8_t kStaticHigh[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

// Builds the start-up system colours: the static colours at 0-9 and 246-255, a 216-colour cube
// filling 10-225, then 20 greys at 226-245.
struct DefaultColors {
  uint8_t rgb[256][3];
  DefaultColors() {
    for (int i = 0; i < 10; ++i) {
      for (int c = 0; c < 3; ++c) {
        rgb[i][c] = kStaticLow[i][c];
        rgb[246 + i][c] = kStaticHigh[i][c];
      }
    }
    // 10..225: a 6x6x6 colour cube; 226..245: a grey ramp.
    int n = 10;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b, ++n) {
          // Cube steps of 51 span 0 to 255 in six levels. Entry 10 + 36r + 6g + b holds (51r, 51g,
          // 51b); for example, r = 1, g = 0, b = 5 sits at entry 51 with colour (51, 0, 255).
          rgb[n][0] = uint8_t(r * 51);
          rgb[n][1] = uint8_t(g * 51);
          rgb[n][2] = uint8_t(b * 51);
        }
    // The greys run 8, 20, and so on up to 8 + 12 * 19 = 236, so none of them equals black or
    // white.
    for (int k = 0; k < 20; ++k, ++n) rgb[n][0] = rgb[n][1] = rgb[n][2] = uint8_t(8 + 12 * k);
  }
};

const DefaultColors& Defaults() {
  static const DefaultColors colors;
  return colors;
}

// Squared Euclidean distance in RGB, which is zero only for an exact match.
int Distance(const uint8_t* a, uint8_t r, uint8_t g, uint8_t b) {
  int dr = a[0] - r, dg = a[1] - g, db = a[2] - b;
  return dr * dr + dg * dg + db * db;
}

void ResetTo(SystemPalette& palette) {
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) palette.colors[i][c] = Defaults().rgb[i][c];
  // Resetting also returns the use to SYSPAL_STATIC.
  palette.use = SYSPAL_STATIC;
}

}  // namespace

const uint8_t (*DefaultSystemColors())[3] { return Defaults().rgb; }

SystemPalette& TheSystemPalette() {
  static SystemPalette* palette = [] {
    auto* p = new SystemPalette;  // never destroyed: exit handlers still draw
    ResetTo(*p);
    return p;
  }();
  return *palette;
}

void ResetSystemPalette() { ResetTo(TheSystemPalette()); }

bool IsFreeSystemEntry(int index) {
  switch (TheSystemPalette().use) {
    case SYSPAL_NOSTATIC256:
      return index >= 0 && index <= 255;
    case SYSPAL_NOSTATIC:
      return index >= 1 && index <= 254;
    // SYSPAL_STATIC, and any other stored value, leaves entries 10-245 free.
    default:
      return index >= 10 && index <= 245;
  }
}

int NearestSystemIndex(uint8_t r, uint8_t g, uint8_t b) {
  const SystemPalette& sys = TheSystemPalette();
  int best = 0, bestDistance = INT_MAX;
  // The loop stops at the first exact match, and the strict comparison keeps the lowest index
  // among equal distances.
  for (int i = 0; i < 256 && bestDistance != 0; ++i) {
    int d = Distance(sys.colors[i], r, g, b);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

int NearestPaletteIndex(const PaletteObject& palette, uint8_t r, uint8_t g, uint8_t b) {
  int best = 0, bestDistance = INT_MAX;
  for (size_t i = 0; i < palette.entries.size() && bestDistance != 0; ++i) {
    const PaletteColor& e = palette.entries[i];
    const uint8_t rgb[3] = {e.red, e.green, e.blue};
    int d = Distance(rgb, r, g, b);
    if (d < bestDistance) best = int(i), bestDistance = d;
  }
  return best;
}

uint8_t SystemIndexOf(const PaletteObject& palette, int index) {
  // An out-of-range logical index maps to system entry 0.
  if (index < 0 || size_t(index) >= palette.entries.size()) return 0;
  if (palette.realized) return palette.toSystem[size_t(index)];
  const PaletteColor& e = palette.entries[size_t(index)];
  return uint8_t(NearestSystemIndex(e.red, e.green, e.blue));
}

unsigned RealizeIntoSystem(PaletteObject& palette) {
  SystemPalette& sys = TheSystemPalette();
  const size_t n = palette.entries.size();
  // toSystem is rebuilt from scratch on each realization, and `taken` records only the entries
  // written by this call.
  palette.toSystem.assign(n, 0);
  std::vector<bool> mapped(n, false);
  bool taken[256] = {};
  unsigned count = 0;
  auto take = [&](size_t i, int slot) {
    const PaletteColor& e = palette.entries[i];
    sys.colors[slot][0] = e.red;
    sys.colors[slot][1] = e.green;
    sys.colors[slot][2] = e.blue;
    taken[slot] = true;
    palette.toSystem[i] = uint8_t(slot);
    mapped[i] = true;
    ++count;
  };

  // Explicit entries name a system index; the identity rule comes next.
  for (size_t i = 0; i < n; ++i) {
    const PaletteColor& e = palette.entries[i];
    if (e.flags & PC_EXPLICIT) {
      // Explicit entries are mapped without writing any colour and are not counted in the return
      // value.
      palette.toSystem[i] = e.red;  // low byte of the index word
      mapped[i] = true;
    } else if (i < 256 && IsFreeSystemEntry(int(i))) {
      take(i, int(i));
    }
  }
  int nextFree = 0;
  for (size_t i = 0; i < n; ++i) {
    if (mapped[i]) continue;
    const PaletteColor& e = palette.entries[i];
    if (!(e.flags & (PC_RESERVED | PC_NOCOLLAPSE))) {
      // Collapse onto an entry that already shows this colour and that this
      // realization will not overwrite.
      int match = -1;
      for (int s = 0; s < 256 && match < 0; ++s) {
        // A slot that is still free but not taken yet may be overwritten by a later take in this
        // loop. Only taken slots or non-free (static) slots therefore count as stable targets.
        bool stable = taken[s] || !IsFreeSystemEntry(s);
        if (stable && Distance(sys.colors[s], e.red, e.green, e.blue) == 0) match = s;
      }
      if (match >= 0) {
        palette.toSystem[i] = uint8_t(match);
        mapped[i] = true;
        continue;
      }
    }
    while (nextFree < 256 && (taken[nextFree] || !IsFreeSystemEntry(nextFree))) ++nextFree;
    if (nextFree < 256) {
      take(i, nextFree);
    } else {
      // With no free slot left, the entry shares the nearest colour now showing. In the 256-entry
      // SYSPAL_STATIC example, entries 0-9 and 246-255 either collapse onto an exact static colour
      // or end up here.
      palette.toSystem[i] = uint8_t(NearestSystemIndex(e.red, e.green, e.blue));
      mapped[i] = true;
    }
  }
  palette.realized = true;
  // The host receives the whole 256-entry table, but only on 8-bit displays and only when this
  // realization wrote at least one entry.
  if (count > 0 && TheHost().BitsPerPixel() == 8) TheHost().SetSystemPalette(sys.colors, 0, 256);
  return count;
}

}  // namespace winapi::gdi
