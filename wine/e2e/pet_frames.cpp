// The pet's frames read from the resource script's BMP files, and the judgement
// of one picture of its window against the desktop and those frames. Start
// with Judge; LoadFrames and its BMP reader come first.
#include "wine/e2e/pet_frames.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_set>

#include "testkit/pet_facts.h"

namespace wine_e2e {
namespace {

// Copies four bytes from `at` in the host's byte order, which matches the BMP's little-endian
// fields only on a little-endian host; ReadBmp8 checks the file's length before any header read.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// An uncompressed 8-bit BMP file as 0xRRGGBB pixels; empty when it is not one.
Picture ReadBmp8(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kFileHeader = 14, kInfoHeader = 40;
  // A file shorter than the 14-byte file header plus the 40-byte info header, or one without the
  // BM signature, gives the empty picture; every later fixed-offset read stays inside those 54
  // bytes.
  if (b.size() < kFileHeader + kInfoHeader || b[0] != 'B' || b[1] != 'M') return {};
  const uint32_t bitsAt = U32(b, 10), infoSize = U32(b, 14);
  const int32_t width = static_cast<int32_t>(U32(b, 18)), height = static_cast<int32_t>(U32(b, 22));
  // Offset 28 holds the bits per pixel and offset 30 the compression, so only 8-bit files with
  // compression 0 pass.
  if (infoSize < kInfoHeader || U16(b, 28) != 8 || U32(b, 30) != 0) return {};
  // A negative height marks rows stored top to bottom; its magnitude is the row count either way.
  const int rows = height < 0 ? -height : height;
  if (width <= 0 || width > 4096 || rows == 0 || rows > 4096) return {};
  const uint32_t used = U32(b, 46);
  // A colours-used field of 0, or one above 256, means a full 256-entry table: 16 gives 16
  // entries, while 0 or 300 gives 256.
  const size_t colours = used != 0 && used <= 256 ? used : 256;
  const size_t tableAt = kFileHeader + infoSize;
  // Each stored row is padded to a multiple of four bytes: a width of 48 keeps 48, and a width of
  // 50 takes 52.
  const size_t stride = (size_t(width) + 3) / 4 * 4;
  // Both the colour table and every row are checked against the file's length before any pixel is
  // read.
  if (tableAt + 4 * colours > b.size() || bitsAt + stride * size_t(rows) > b.size()) return {};
  Picture p(width, rows);
  for (int y = 0; y < rows; ++y) {
    // In a bottom-up file, picture row 0 comes from the last stored row, rows - 1.
    const size_t stored = height < 0 ? size_t(y) : size_t(rows - 1 - y);  // bottom-up unless negative
    for (int x = 0; x < width; ++x) {
      const size_t index = static_cast<uint8_t>(b[bitsAt + stride * stored + size_t(x)]);
      // An index past the table gives up on the whole file rather than guessing a colour.
      if (index >= colours) return {};
      const size_t q = tableAt + 4 * index;  // blue, green, red, reserved
      p.Set(x, y, testkit::Rgb(uint8_t(b[q + 2]), uint8_t(b[q + 1]), uint8_t(b[q])));
    }
  }
  return p;
}

// NAME BITMAP "path" lines of the resource script.
std::map<std::string, std::string> BitmapFiles(const std::string& script) {
  std::ifstream in(script);
  std::map<std::string, std::string> files;
  for (std::string text; std::getline(in, text);) {
    std::istringstream line(text);
    std::string name, type, path;
    // Lines with fewer than two words, or a second word other than BITMAP, are skipped.
    if (!(line >> name >> type) || type != "BITMAP") continue;
    // The path is the rest of the line after whitespace and must be quoted: "a.bmp" // x yields
    // a.bmp. A name given twice keeps its last path.
    std::getline(line >> std::ws, path);
    const size_t close = path.find('"', 1);
    if (path.size() > 2 && path[0] == '"' && close != std::string::npos)
      files[name] = path.substr(1, close - 1);
  }
  return files;
}

// What the window must show at (x, y) with frame `f` over the sprite's place.
struct Expected {
  uint32_t rgb;
  bool dog;  // a pixel of the frame itself, not the desktop through its key
};
Expected ExpectedAt(const Picture& desktop, const Rect& sprite, const Frame& f, bool mirrored,
                    int x, int y) {
  if (sprite.Contains(x, y)) {
    // Facing right reads the frame from its far edge: with a 48-wide sprite, the window's first
    // sprite column shows frame column 47.
    const int fx = mirrored ? sprite.w - 1 - (x - sprite.x) : x - sprite.x;
    const uint32_t v = f.picture.At(fx, y - sprite.y);
    // A key pixel falls through to the desktop, so only non-key pixels count as the dog's.
    if (v != f.key) return {v, true};
  }
  return {desktop.At(x, y), false};
}

}  // namespace

std::vector<Frame> LoadFrames(const std::string& sourceDir, std::string& error) {
  const std::string script = sourceDir + "/resources/kibbo.rc";
  const std::map<std::string, std::string> files = BitmapFiles(script);
  std::vector<Frame> frames;
  // Frames come in kActionFacts order, numbered from 1 up to each action's count; the first
  // missing name or unreadable file empties the whole result.
  for (const testkit::ActionFacts& action : testkit::kActionFacts)
    for (int i = 1; i <= action.frames; ++i) {
      Frame f;
      f.name = testkit::FrameName(action, i);
      auto file = files.find(f.name);
      if (file == files.end()) {
        error = script + " names no BITMAP " + f.name;
        return {};
      }
      const std::string path = sourceDir + "/resources/" + file->second;
      f.picture = ReadBmp8(path);
      if (f.picture.Empty()) {
        error = path + " is missing or not an uncompressed 8-bit BMP";
        return {};
      }
      f.key = f.picture.At(0, 0);
      frames.push_back(std::move(f));
    }
  return frames;
}

Judgement Judge(const Picture& screen, const Picture& desktop, const Rect& window,
                const std::vector<Frame>& frames) {
  Judgement best;
  const Rect sprite = window.Inset(kPetMargin);
  // An empty sprite, a window not wholly on the screen, or a desktop of another size returns the
  // default, unfitted Judgement.
  if (sprite.Empty() || !screen.Whole().Contains(window) || screen.width != desktop.width ||
      screen.height != desktop.height)
    return best;

  // The window before its first frame, or wiped for a change of action, shows
  // the desktop alone: a frame of nothing but its key stands for that.
  Frame nothing;
  nothing.picture = Picture(sprite.w, sprite.h);
  std::vector<const Frame*> candidates{&nothing};
  for (const Frame& f : frames)
    if (f.picture.width == sprite.w && f.picture.height == sprite.h) candidates.push_back(&f);

  int bestWrong = std::numeric_limits<int>::max();
  const Frame* chosen = nullptr;
  for (const Frame* candidate : candidates) {
    const Frame& f = *candidate;
    for (bool mirrored : {false, true}) {
      Judgement j;
      // Set only when at least one real frame has the sprite's size, not merely the desktop-alone
      // candidate.
      j.fitted = candidates.size() > 1;
      j.frame = f.name;
      j.mirrored = mirrored;
      for (int y = window.y; y < window.y + window.h; ++y)
        for (int x = window.x; x < window.x + window.w; ++x) {
          const Expected e = ExpectedAt(desktop, sprite, f, mirrored, x, y);
          if (screen.At(x, y) != e.rgb) ++(e.dog ? j.dogWrong : j.backgroundWrong);
        }
      // The strict comparison keeps the earlier of equal scores, so the desktop-alone candidate
      // wins ties, and unmirrored beats mirrored.
      if (j.dogWrong + j.backgroundWrong < bestWrong) {
        bestWrong = j.dogWrong + j.backgroundWrong;
        best = j;
        chosen = &f;
      }
    }
  }
  // Counts the kAround ring outside the window, with the window itself left out.
  best.aroundWrong =
      testkit::Compare(screen, desktop, window.Grown(kAround), {window}).count;
  // With no wrong background pixel, unexplained and the shift fields stay zero.
  if (best.backgroundWrong == 0) return best;

  // The wrong background pixels, and where a desktop pixel of their colour lies.
  std::unordered_set<uint32_t> frameColours;
  // The colours of every frame are gathered, not just those of the chosen frame, so a ghost of
  // another frame counts as explained.
  for (const Frame& f : frames)
    for (uint32_t v : f.picture.pixels)
      if (v != f.key) frameColours.insert(v);
  struct Wrong {
    int x, y;
  };
  std::vector<Wrong> wrong;
  for (int y = window.y; y < window.y + window.h; ++y)
    for (int x = window.x; x < window.x + window.w; ++x)
      if (!ExpectedAt(desktop, sprite, *chosen, best.mirrored, x, y).dog &&
          screen.At(x, y) != desktop.At(x, y))
        wrong.push_back({x, y});
  constexpr int kSide = 2 * kReach + 1;
  std::vector<int> matched(kSide * kSide, 0);
  for (const Wrong& w : wrong) {
    const uint32_t shown = screen.At(w.x, w.y);
    bool explained = shown == kNewAreaBlack || frameColours.count(shown) > 0;
    // Each offset within kReach where the desktop shows the same colour counts once for this
    // pixel, so a single pixel may count toward many offsets.
    for (int dy = -kReach; dy <= kReach; ++dy)
      for (int dx = -kReach; dx <= kReach; ++dx) {
        const int sx = w.x + dx, sy = w.y + dy;
        if (!desktop.Whole().Contains(sx, sy) || desktop.At(sx, sy) != screen.At(w.x, w.y)) continue;
        ++matched[(dy + kReach) * kSide + dx + kReach];
        explained = true;
      }
    if (!explained) ++best.unexplained;
  }
  // max_element takes the first highest count, so ties go to the lowest dy, then the lowest dx.
  // For dx 4, dy -3 the index is 13*33+20=449, which decodes back to 449%33-16=4 and 449/33-16=-3.
  const auto most = std::max_element(matched.begin(), matched.end());
  best.shiftMatched = *most;
  best.shiftX = int(most - matched.begin()) % kSide - kReach;
  best.shiftY = int(most - matched.begin()) / kSide - kReach;
  return best;
}

Picture SideBySide(const Picture& screen, const Picture& desktop, const Rect& window,
                   const std::vector<Frame>& frames, const Judgement& judgement, int zoom) {
  const Rect area = window.Grown(kAround).Clipped(screen.Whole());
  const Rect sprite = window.Inset(kPetMargin);
  const Frame* frame = nullptr;  // none: the desktop alone
  // The desktop-alone candidate's empty name matches no frame, which leaves frame null.
  for (const Frame& f : frames)
    if (f.name == judgement.frame) frame = &f;
  Picture shown = screen.Cropped(area);
  Picture must(area.w, area.h), diff(area.w, area.h);
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x) {
      const int sx = area.x + x, sy = area.y + y;
      uint32_t e = desktop.At(sx, sy);
      if (frame && window.Contains(sx, sy)) e = ExpectedAt(desktop, sprite, *frame, judgement.mirrored, sx, sy).rgb;
      must.Set(x, y, e);
      diff.Set(x, y, e == shown.At(x, y) ? testkit::Rgb(255, 255, 255) : testkit::Rgb(255, 0, 0));
    }
  constexpr int kGap = 2;
  // Three panels, each area.w wide, with two black gaps of kGap between them.
  Picture out(3 * area.w + 2 * kGap, area.h, testkit::Rgb(0, 0, 0));
  int at = 0;
  for (const Picture* part : {&shown, &must, &diff}) {
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x) out.Set(at + x, y, part->At(x, y));
    at += area.w + kGap;
  }
  // Cropping the whole picture with `zoom` enlarges it `zoom` times.
  return out.Cropped(out.Whole(), zoom);
}

std::string ToString(const Judgement& j) {
  // Without a fitted frame the counts say nothing about a frame, so only that fact is reported.
  if (!j.fitted) return "no frame has the window's size";
  std::ostringstream s;
  s << (j.frame.empty() ? "no frame" : j.frame) << (j.mirrored ? " (facing right)" : "") << ": dog " << j.dogWrong
    << ", background " << j.backgroundWrong << ", around " << j.aroundWrong << " wrong";
  // The unexplained count and the shift are reported only when some background pixel is wrong,
  // because otherwise Judge leaves them at zero.
  if (j.backgroundWrong > 0)
    s << "; unexplained " << j.unexplained << "; desktop offset " << j.shiftX << "," << j.shiftY
      << " accounts for " << j.shiftMatched;
  return s.str();
}

}  // namespace wine_e2e
