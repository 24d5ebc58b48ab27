// The soak: a million ticks of the real pet (real layer, real compose step) on
// the simulated desktop, driven the way the window procedure drives it, with
// random cursor moves, grabs, pulls and releases, foreign pet windows coming
// and going, sound switched on and off, over four screens of different sizes
// and depths. After every tick it checks the record's invariants, the window
// against the sprite, the GDI object count, and that the tick allocated nothing.
#define KIBBO_COUNTING_NEW_OPERATORS
#include "app/tests/counting_new.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "behaviour/tests/pet_driver.h"

namespace {

using namespace petdrive;

constexpr long TICKS_PER_SCREEN = 250000;  // four screens: a million ticks

struct Screen {
  int width, height, bitsPerPixel;
};

// A small generator of the soak's own, apart from the pet's.
struct Dice {
  uint64_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 11);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
};

bool FrameOfShownAction() {
  const FrameNode* slot = &pet.actions[pet.action];
  if (pet.currentFrame == slot) return true;
  for (const FrameNode* f = slot->next; f != nullptr; f = f->next)
    if (f == pet.currentFrame) return true;
  return false;
}

// Warms the layer's view of a foreign window (its handle is made the first
// time a probe finds it) at a point where it shows, so that only the pet's own
// work counts inside a tick. A window hidden everywhere is never found.
void SeeWindow(winapi::HostWindowId id, int x, int y, int w, int h) {
  for (int py = y; py < y + h; py += 2)
    for (int px = x; px < x + w; px += 2)
      if (sim::Host().WindowAt(px, py) == id) {
        WindowFromPoint(POINT{px, py});
        return;
      }
}

class Soak {
 public:
  Soak(const Screen& screen, uint64_t seed) : screen_(screen), dice_{seed} {}

  void Run() {
    Start();
    if (testing::Test::HasFatalFailure()) return;
    const int gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    long quietTicks = 0;
    for (long tick = 0; tick < TICKS_PER_SCREEN; ++tick) {
      if (tick % 5000 == 0) Rearrange();
      const int mode = NextInput();
      const int dragBefore = dragTicks;

      counting::CountingScope scope;
      pet.Tick(mode);
      const counting::Tally allocations = scope.Now();

      const bool drew = !(pet.stepX == STEP_ARRIVED && pet.stepY == STEP_ARRIVED);
      ASSERT_GE(pet.state, 0) << Where(tick);
      ASSERT_LE(pet.state, 10) << Where(tick);
      ASSERT_GE(pet.action, 0) << Where(tick);
      ASSERT_LE(pet.action, 10) << Where(tick);
      ASSERT_TRUE(FrameOfShownAction()) << Where(tick);
      if (drew) {
        const winapi::sim::SimWindow* window = PetWindowOnScreen();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->x, pet.posX - pet.margin) << Where(tick);
        ASSERT_EQ(window->y, pet.posY - pet.margin) << Where(tick);
        ASSERT_EQ(window->w, pet.frameWidth + pet.border) << Where(tick);
        ASSERT_EQ(window->h, pet.frameHeight + pet.border) << Where(tick);
      }
      ASSERT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiObjects) << Where(tick);
      // A change of action makes the surfaces again (the layer allocates the
      // new bitmaps); every other tick allocates nothing at all.
      const bool switched =
          mode == INPUT_HELD
              ? pet.previousInputMode == INPUT_FREE || dragTicks == 1 ||
                    (dragBefore != 100 && dragTicks == 100)
              : pet.previousInputMode == INPUT_HELD || pet.stateTicks == 1;
      if (!drew) ++arrivals_;
      if (switched) ++switches_;
      if (!switched) {
        ++quietTicks;
        ASSERT_EQ(allocations.news, 0) << Where(tick);
        ASSERT_EQ(allocations.deletes, 0) << Where(tick);
      }
    }
    EXPECT_GT(quietTicks, TICKS_PER_SCREEN * 9 / 10);
    // The dice reached every path: grabs, pulls, arrivals and many changes.
    EXPECT_GT(grabs_, TICKS_PER_SCREEN / 1000);
    EXPECT_GT(pulls_, TICKS_PER_SCREEN / 100);
    EXPECT_GT(arrivals_, 0);
    EXPECT_GT(switches_, TICKS_PER_SCREEN / 200);
  }

 private:
  std::string Where(long tick) const {
    return std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x" +
           std::to_string(screen_.bitsPerPixel) + " tick " + std::to_string(tick) + " state " +
           std::to_string(pet.state) + " action " + std::to_string(pet.action);
  }

  void Start() {
    const std::string scenario =
        R"({"width": )" + std::to_string(screen_.width) + R"(, "height": )" +
        std::to_string(screen_.height) + R"(, "bitsPerPixel": )" +
        std::to_string(screen_.bitsPerPixel) + "}";
    program::ResetProgram(scenario);
    // The trace goes nowhere: a million ticks of it would only fill memory.
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    ASSERT_NE(nowhere, nullptr);
    ASSERT_TRUE(sim::Reset(scenario, nullptr, nowhere));
    program::StartProgram();
    ASSERT_NE(pet.currentFrame, nullptr);
    GetDesktopWindow();  // made on first use, as a probe of the bare desktop would
    pet.Tick(INPUT_FREE);  // the first tick sets what later ticks keep
  }

  // Foreign pet windows come and go beside the pet, and the sound is switched.
  void Rearrange() {
    winapi::sim::SimScreen& screen = sim::Host().Screen();
    for (winapi::HostWindowId id : foreign_) screen.Destroy(id);
    foreign_.clear();
    const int gap = pet.border + 10;
    const int spots[4][2] = {{pet.posX, pet.posY - gap},
                             {pet.posX + pet.frameWidth + gap, pet.posY},
                             {pet.posX + pet.frameWidth, pet.posY + pet.frameHeight + gap},
                             {pet.posX - pet.margin - gap, pet.posY + pet.frameHeight}};
    struct Placed {
      winapi::HostWindowId id;
      int x, y, w, h;
    };
    std::vector<Placed> placed;
    const int count = dice_.Below(3);
    for (int i = 0; i < count; ++i) {
      const int* spot = spots[dice_.Below(4)];
      const Placed p{0, spot[0] - 20, spot[1] - 15, 56, 40};
      placed.push_back(p);
      placed.back().id = screen.AddForeign(p.x, p.y, p.w, p.h, PET_CLASS_MARK);
    }
    // A pet window somewhere else on the screen too.
    const Placed away{0, dice_.Below(screen_.width - 56), dice_.Below(screen_.height - 40), 56, 40};
    placed.push_back(away);
    placed.back().id = screen.AddForeign(away.x, away.y, away.w, away.h, PET_CLASS_MARK);
    for (const Placed& p : placed) {
      foreign_.push_back(p.id);
      SeeWindow(p.id, p.x, p.y, p.w, p.h);
    }
    pet.SetSoundMode(dice_.Below(2) == 0 ? OPTION_ON : OPTION_OFF);
  }

  void MoveCursor(int x, int y) {
    x = std::min(std::max(x, 0), screen_.width - 1);
    y = std::min(std::max(y, 0), screen_.height - 1);
    sim::Host().MoveCursor(x, y);
  }

  // What reaches Pet::Tick next: a timer tick, or a press or release on the
  // pet window, after moving the cursor as a user might.
  int NextInput() {
    const int roll = dice_.Below(1000);
    POINT cursor{};
    sim::Host().CursorPos(cursor.x, cursor.y);
    if (buttonHeld == 0) {
      if (roll < 4) {  // a press somewhere on the pet's window
        MoveCursor(pet.posX - pet.margin + dice_.Below(pet.frameWidth + pet.border),
                   pet.posY - pet.margin + dice_.Below(pet.frameHeight + pet.border));
        buttonHeld = 1;
        ++grabs_;
        return INPUT_HELD;
      }
      if (roll < 40) MoveCursor(dice_.Below(screen_.width), dice_.Below(screen_.height));
      return INPUT_FREE;
    }
    if (roll < 15) {  // the release, over the pet
      buttonHeld = 0;
      return INPUT_FREE;
    }
    if (roll < 18) {  // a release elsewhere reaches nobody: the button stays held
      MoveCursor(dice_.Below(screen_.width), dice_.Below(screen_.height));
      return INPUT_HELD;
    }
    if (roll < 120) {  // a pull sideways
      const int dx = dice_.Between(11, 90) * (dice_.Below(2) == 0 ? 1 : -1);
      MoveCursor(cursor.x + dx, cursor.y + dice_.Between(-20, 20));
      ++pulls_;
      return INPUT_HELD;
    }
    if (roll < 300) MoveCursor(cursor.x + dice_.Between(-5, 5), cursor.y + dice_.Between(-5, 5));
    return INPUT_HELD;
  }

  Screen screen_;
  Dice dice_;
  std::vector<winapi::HostWindowId> foreign_;
  long grabs_ = 0, pulls_ = 0, arrivals_ = 0, switches_ = 0;
};

TEST(Soak, AMillionTicksKeepThePetWholeAndAllocateNothing) {
  const Screen screens[] = {{1024, 768, 32}, {800, 600, 16}, {640, 480, 8}, {1280, 800, 24}};
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (const Screen& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Soak soak(screen, seed++);
    soak.Run();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
