// What the pet's window must show, for checks that photograph it: its frames as
// resources/kibbo.rc names them (read from their BMP files), and a picture of
// the window judged against the desktop with a frame blended over it by the
// frame's key. Start with LoadFrames, then Judge.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/picture.h"
#include "testkit/rect.h"

namespace wine_e2e {

using testkit::Picture;
using testkit::Rect;

constexpr int kPetMargin = 4;  // the window reaches this far past the frame on every side

struct Frame {
  std::string name;  // resource name, e.g. WALK3
  Picture picture;   // 0xRRGGBB, rows top to bottom
  uint32_t key = 0;  // its top-left pixel: where the screen under the window shows
};

// Every frame of the eleven actions, or none with a message in `error` when
// the script or a file is missing or not an uncompressed 8-bit BMP.
std::vector<Frame> LoadFrames(const std::string& sourceDir, std::string& error);

// How one picture of the pet's window compares with what it must show: the
// desktop under the window with the frame that fits best over the sprite's
// place (a frame of the window's size less the margins, either way round).
struct Judgement {
  bool fitted = false;      // some frame has the window's size
  std::string frame;        // the best fitting frame
  bool mirrored = false;    // drawn facing right (the stored frames face left)
  int dogWrong = 0;         // the frame's own pixels (not its key) that differ
  int backgroundWrong = 0;  // pixels of the window that must show the desktop and do not
  int aroundWrong = 0;      // pixels within kAround outside the window that are not the desktop
  // The background's wrong pixels that no desktop pixel within kReach of
  // their place, no colour of any frame and not kNewAreaBlack account for: a
  // picture from nowhere (a copy from far away, the key, noise).
  int unexplained = 0;
  // The offset (x, y) of the desktop that the background matches best, and
  // how many of its wrong pixels that offset accounts for: a background
  // copied from one step away shows as a nonzero offset that accounts for most.
  int shiftX = 0, shiftY = 0, shiftMatched = 0;
  bool Exact() const { return fitted && dogWrong + backgroundWrong + aroundWrong == 0; }
};

constexpr int kAround = 8;   // the ring outside the window that must stay the desktop
constexpr int kReach = 16;   // how far a misplaced desktop pixel may have come from
// What Wine shows in the part a window grows by until the window's surface
// reaches the X server.
constexpr uint32_t kNewAreaBlack = 0x000000;

Judgement Judge(const Picture& screen, const Picture& desktop, const Rect& window,
                const std::vector<Frame>& frames);

// The window (and kAround around it) as shown, as it must show, and their
// difference in red, side by side and enlarged `zoom` times.
Picture SideBySide(const Picture& screen, const Picture& desktop, const Rect& window,
                   const std::vector<Frame>& frames, const Judgement& judgement, int zoom);

std::string ToString(const Judgement& j);

}  // namespace wine_e2e
