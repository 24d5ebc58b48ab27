// The sprite loader: the shape of the eleven frame lists after start-up, the
// frame that each node holds, maxFrameBytes, sound names and movement modes,
// the palette from STAND1 and the 8-bit redraw of every frame, and a missing
// frame (hidden by the scenario) with its message, its one WM_DESTROY and
// the frames it releases.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/tests/counting_new.h"
#include "app/tests/program_fixture.h"
#include "app/tests/sim_run.h"
#include "gdi32/objects.h"
#include "sprites/tests/resource_image.h"
#include "testkit/pet_facts.h"

namespace {

struct ActionRow {
  const char* name;
  int frames;
  const char* sound;  // as the field must read after loading
  int moveMode;
};
// The resource set's actions, by action number: names and frame counts from
// the tests' one table of actions (testkit/pet_facts.h), sounds and movement here.
constexpr std::array<ActionRow, ACTION_COUNT> kActions = [] {
  constexpr struct {
    const char* sound;
    int moveMode;
  } loaded[ACTION_COUNT] = {
      {"#", MOVE_STAY},         {"#", MOVE_TRAVEL}, {"#", MOVE_TRAVEL}, {"IDR_WAVE2", MOVE_STAY},  // STAND .. CRY
      {"#", MOVE_STAY},         {"#", MOVE_STAY},   {"#", MOVE_STAY},   {"#", MOVE_STAY},          // DANCE .. SHACK
      {"IDR_WAVE1", MOVE_STAY}, {"IDR_WAVE1", MOVE_STAY}, {"#", MOVE_STAY},                       // BARK .. SK
  };
  static_assert(ACTION_COUNT == testkit::kActionCount);
  std::array<ActionRow, ACTION_COUNT> out{};
  for (int a = 0; a < ACTION_COUNT; ++a)
    out[a] = {testkit::kActionFacts[a].base, testkit::kActionFacts[a].frames, loaded[a].sound, loaded[a].moveMode};
  return out;
}();

// The resource a frame's bitmap was loaded from: every read of its bits is
// traced with that name.
std::string FrameName(const FrameNode* node) {
  GetBitmapBits(node->bitmap, 0, nullptr);
  const std::string& line = sim::TraceLines().back();
  const size_t at = line.find("\"name\":\"");
  if (line.find("\"ev\":\"frame\"") == std::string::npos || at == std::string::npos) return "";
  return line.substr(at + 8, line.find('"', at + 8) - at - 8);
}

int GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

TEST(Loader, EveryActionIsANullEndedListOfItsFramesInOrder) {
  program::StartFresh(R"({"bitsPerPixel": 16})");
  for (int a = 0; a < ACTION_COUNT; ++a) {
    const ActionRow& row = kActions[a];
    SCOPED_TRACE(row.name);
    const ActionSlot& slot = pet.actions[a];
    EXPECT_EQ(slot.bitmap, nullptr);
    ASSERT_NE(slot.next, nullptr);
    EXPECT_EQ(slot.next->previous, nullptr);
    const FrameNode* node = slot.next;
    const FrameNode* last = nullptr;
    int count = 0;
    while (node != nullptr && count <= row.frames) {
      ++count;
      EXPECT_EQ(FrameName(node), std::string(row.name) + std::to_string(count));
      EXPECT_NE(node->next, &slot);
      EXPECT_NE(node->previous, &slot);
      if (node->next != nullptr) {
        EXPECT_EQ(node->next->previous, node);
      }
      last = node;
      node = node->next;
    }
    EXPECT_EQ(count, row.frames);
    EXPECT_EQ(slot.previous, last);
    if (row.frames == 1) {  // BARK: one frame is both ends, with no links of its own
      EXPECT_EQ(slot.next, slot.previous);
      EXPECT_EQ(slot.next->next, nullptr);
      EXPECT_EQ(slot.next->previous, nullptr);
    }
    EXPECT_STREQ(pet.actionSound[a], row.sound);
    // "#" alone: nothing of the nine marks but the first is stored.
    for (int i = static_cast<int>(std::strlen(row.sound)); i < SOUND_NAME_SIZE; ++i)
      EXPECT_EQ(pet.actionSound[a][i], 0) << "byte " << i;
    EXPECT_EQ(pet.actionMoveMode[a], row.moveMode);
  }
  EXPECT_EQ(pet.maxFrameBytes, 64 * 40);  // the SK frames
}

// maxFrameBytes is the largest frame so far, whatever order the actions load in.
TEST(Loader, MaxFrameBytesIsTheLargestFrameNotTheLast) {
  struct Load {
    const char* name;
    int frames, index;
  };
  const Load bigFirst[] = {{"SK", 4, SK}, {"SIT", 2, SIT}, {"CRY", 4, CRY}};
  const Load smallFirst[] = {{"SIT", 2, SIT}, {"CRY", 4, CRY}, {"SK", 4, SK}, {"STAND", 6, STAND}};
  for (const auto& [loads, count, expected] :
       {std::tuple{bigFirst, 3, 64 * 40}, std::tuple{smallFirst, 4, 64 * 40}}) {
    program::ResetProgram("{}");
    pet.pixelDepth = 32;  // no palette redraw; the program's own module
    int largest = 0;
    for (int i = 0; i < count; ++i) {
      pet.LoadAction(loads[i].name, loads[i].frames, loads[i].index, "#########", MOVE_STAY);
      BITMAP bm{};
      ASSERT_NE(pet.actions[loads[i].index].next, nullptr) << loads[i].name;
      GetObjectA(pet.actions[loads[i].index].next->bitmap, sizeof bm, &bm);
      largest = std::max(largest, bm.bmWidth * bm.bmHeight * bm.bmPlanes);
      EXPECT_EQ(pet.maxFrameBytes, largest) << "after " << loads[i].name;
    }
    EXPECT_EQ(pet.maxFrameBytes, expected);
  }
}

// A silent action's name only has its first character set to '#'; whatever
// the field held behind it stays. A sound name is copied whole.
TEST(Loader, SoundNamesAreStoredWholeOrMarkedSilent) {
  program::ResetProgram("{}");
  pet.pixelDepth = 32;
  std::strcpy(pet.actionSound[BARK], "leftover");
  std::strcpy(pet.actionSound[SIT], "leftover");
  pet.LoadAction("BARK", 1, BARK, "IDR_WAVE1", MOVE_STAY);
  pet.LoadAction("SIT", 2, SIT, "#########", MOVE_TRAVEL);
  EXPECT_STREQ(pet.actionSound[BARK], "IDR_WAVE1");
  EXPECT_STREQ(pet.actionSound[SIT], "#eftover");
  EXPECT_EQ(pet.actionMoveMode[SIT], MOVE_TRAVEL);
}

// BuildPalette reads STAND1's colour table into a 256-entry palette, each entry
// flagged PC_RESERVED, even with the null module handle WM_CREATE gives it.
TEST(Loader, PaletteHoldsStand1sColourTable) {
  program::StartFresh(R"({"bitsPerPixel": 8})");
  ResourceImage stand1;
  ASSERT_TRUE(stand1.Load("STAND1"));
  auto* palette = winapi::Lookup<winapi::gdi::PaletteObject>(pet.palette);
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->entries.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    const winapi::gdi::PaletteColor& e = palette->entries[i];
    EXPECT_EQ(e.red, stand1.table[i][0]) << "entry " << i;
    EXPECT_EQ(e.green, stand1.table[i][1]) << "entry " << i;
    EXPECT_EQ(e.blue, stand1.table[i][2]) << "entry " << i;
    EXPECT_EQ(e.flags, PC_RESERVED) << "entry " << i;
  }
}

// On an 8-bit display every frame, SHACK's included, is redrawn through the
// program palette: even when another program has realized its own palette
// since (here a grey ramp, taken before each action loads), the frame's
// indices show exactly its stored colours on the display.
TEST(Loader, EightBitDisplayRedrawsEveryFrameThroughTheProgramPalette) {
  program::ResetProgram(R"({"bitsPerPixel": 8})");
  pet.BuildPalette(nullptr);
  pet.AttachDisplay(nullptr, nullptr);
  ASSERT_EQ(pet.pixelDepth, 8);
  std::vector<uint8_t> logical(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* grey = reinterpret_cast<LOGPALETTE*>(logical.data());
  grey->palVersion = 0x300;
  grey->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    grey->palPalEntry[i] = {uint8_t(i), uint8_t(i), uint8_t(i), PC_RESERVED};
  HPALETTE other = CreatePalette(grey);
  HDC otherDC = CreateCompatibleDC(nullptr);
  HPALETTE kept = SelectPalette(otherDC, other, FALSE);
  const auto* system = sim::Host().Screen().Palette();
  int frames = 0;
  for (int a = 0; a < ACTION_COUNT; ++a) {
    SetSystemPaletteUse(otherDC, SYSPAL_NOSTATIC);
    RealizePalette(otherDC);
    SetSystemPaletteUse(otherDC, SYSPAL_STATIC);
    pet.LoadAction(kActions[a].name, kActions[a].frames, a, "#########", kActions[a].moveMode);
    int k = 0;
    for (const FrameNode* node = pet.actions[a].next; node != nullptr; node = node->next) {
      const std::string name = std::string(kActions[a].name) + std::to_string(++k);
      SCOPED_TRACE(name);
      ResourceImage stored;
      ASSERT_TRUE(stored.Load(name.c_str()));
      std::vector<uint8_t> bits(size_t(stored.width) * stored.height);
      ASSERT_EQ(GetBitmapBits(node->bitmap, LONG(bits.size()), bits.data()), LONG(bits.size()));
      int wrong = 0;
      for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) {
          const uint8_t* shown = system[bits[size_t(y) * stored.width + x]];
          const auto want = stored.Rgb(x, y);
          if (shown[0] != want[0] || shown[1] != want[1] || shown[2] != want[2]) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "pixels of another colour";
      ++frames;
    }
  }
  EXPECT_EQ(frames, 43);
  SelectPalette(otherDC, kept, FALSE);
  DeleteDC(otherDC);
  DeleteObject(other);
}

// On other depths the frames stay as LoadBitmapA makes them.
TEST(Loader, OtherDepthsKeepTheBitmapsAsLoaded) {
  for (int depth : {16, 24, 32}) {
    program::StartFresh(R"({"bitsPerPixel": )" + std::to_string(depth) + "}");
    for (int a : {STAND, SHACK, SK}) {
      const FrameNode* node = pet.actions[a].previous;
      const std::string name = std::string(kActions[a].name) + std::to_string(kActions[a].frames);
      HBITMAP fresh = LoadBitmapA(nullptr, name.c_str());
      ASSERT_NE(fresh, nullptr) << name;
      std::vector<uint8_t> loaded(64 * 40 * 4), expected(64 * 40 * 4);
      const LONG n = GetBitmapBits(node->bitmap, LONG(loaded.size()), loaded.data());
      EXPECT_EQ(n, GetBitmapBits(fresh, LONG(expected.size()), expected.data()));
      EXPECT_TRUE(loaded == expected) << name << " at " << depth << " bits";
      DeleteObject(fresh);
    }
  }
}

// The failure path, on its own: a window that hears WM_DESTROY, an action
// whose frame `missing` is hidden. Counts what was made and released.
struct MissingFrame {
  int destroys = 0;
  int nodesMade = 0, nodesReleased = 0;
  int objectsBefore = 0, objectsAfter = 0;
};

// Frame nodes are the blocks of their size made before the first such block
// is released (the failure path releases the action's nodes before it shows
// its message); released are those of them given back.
void CountNodes(MissingFrame& m) {
  int i = 0;
  for (; i < counting::watchedCount && counting::watched[i].made; ++i) ++m.nodesMade;
  for (; i < counting::watchedCount; ++i)
    for (int j = 0; j < m.nodesMade; ++j)
      if (!counting::watched[i].made && counting::watched[i].address == counting::watched[j].address)
        ++m.nodesReleased;
}

int destroysHeard = 0;
LRESULT CALLBACK Listener(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) ++destroysHeard;
  return DefWindowProcA(h, m, w, l);
}

MissingFrame LoadWalkWithout(const char* missing) {
  program::ResetProgram(std::string(R"({"hideResources": [")") + missing + R"("]})");
  WNDCLASSA wc{};
  wc.lpfnWndProc = Listener;
  wc.lpszClassName = "Listener";
  RegisterClassA(&wc);
  pet.window = CreateWindowExA(0, "Listener", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  pet.screenDC = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);  // as BuildPalette leaves it
  pet.pixelDepth = 32;
  destroysHeard = 0;
  MissingFrame result;
  result.objectsBefore = GdiObjects();
  {
    counting::CountingScope scope(sizeof(FrameNode));
    pet.LoadAction("WALK", 6, WALK, "#########", MOVE_TRAVEL);
  }
  CountNodes(result);
  result.objectsAfter = GdiObjects();
  result.destroys = destroysHeard;
  return result;
}

TEST(Loader, AMissingFrameReleasesTheActionAndAsksToQuitOnce) {
  struct Case {
    const char* missing;
    int nodes;       // nodes made, and released
    int maxFrame;    // what the frames before it left in maxFrameBytes
  } cases[] = {{"WALK3", 3, 48 * 32}, {"WALK1", 1, 0}, {"walk6", 6, 48 * 32}};
  // The layer makes some blocks of a node's size once per process (on the
  // first bitmap load and the first message box); one run first keeps them
  // out of the count, whatever ran in this process before.
  LoadWalkWithout("WALK2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const MissingFrame m = LoadWalkWithout(c.missing);
    EXPECT_EQ(m.nodesMade, c.nodes);
    EXPECT_EQ(m.nodesReleased, c.nodes);
    // The frames' bitmaps are gone again, and so is the display context.
    EXPECT_EQ(m.objectsAfter, m.objectsBefore - 1);
    EXPECT_EQ(pet.screenDC, nullptr);
    EXPECT_EQ(pet.actions[WALK].next, nullptr);
    EXPECT_EQ(pet.actions[WALK].previous, nullptr);
    EXPECT_EQ(pet.maxFrameBytes, c.maxFrame);
    ASSERT_EQ(sim::MessageBoxes().size(), 1u);
    EXPECT_EQ(sim::MessageBoxes()[0].text, "我壞了,讀不到東東,請重新下載");
    EXPECT_EQ(sim::MessageBoxes()[0].caption, ".....");
    EXPECT_EQ(m.destroys, 1);
  }
}

// A frame missing once the pet has its surfaces (an action loaded after the
// start) closes every context the pet holds, the display's and all five
// surfaces', so none stays open; the exit then frees the rest, down to the
// palette. Each context is named here on its own, not through the table the
// program walks, so a surface that table leaves out shows.
TEST(Loader, AMissingFrameAfterTheStartClosesEverySurface) {
  program::StartFresh("{}");
  const struct {
    const char* name;
    HDC* dc;
  } contexts[] = {{"screenDC", &pet.screenDC},   {"presentDC", &pet.presentDC},
                  {"spriteDC", &pet.spriteDC},   {"captureDC", &pet.captureDC},
                  {"backgroundDC", &pet.backgroundDC}, {"composeDC", &pet.composeDC}};
  for (const auto& c : contexts) ASSERT_NE(*c.dc, nullptr) << c.name;
  int barkFrames = 0;
  for (const FrameNode* node = pet.actions[BARK].next; node != nullptr; node = node->next) ++barkFrames;
  ASSERT_EQ(barkFrames, 1);
  const int before = GdiObjects();

  // No frame of this name exists: the load fails on its first frame and
  // drops BARK's list along with it.
  pet.LoadAction("NOSUCHFRAME", 1, BARK, "IDR_WAVE1", MOVE_STAY);
  ASSERT_EQ(sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "我壞了,讀不到東東,請重新下載");
  for (const auto& c : contexts) EXPECT_EQ(*c.dc, nullptr) << c.name << " left open";
  EXPECT_EQ(GdiObjects(), before - 6 - barkFrames);

  pet.Shutdown();
  EXPECT_EQ(GdiObjects(), 1);  // the palette, kept until the process ends
}

// In the whole program a missing frame stops start-up: the message shows once,
// the loop ends on the one quit message before any tick, and the process
// exits cleanly.
TEST(Loader, AMissingFrameEndsTheProgramCleanly) {
  program::ResetProgram(R"({"hideResources": ["WALK3"]})");
  EXPECT_EQ(program::RunProgram(), 0);
  EXPECT_LT(sim::Now(), 60000u) << "the program ran until the system ended it";
  EXPECT_TRUE(sim::TraceOf("frame").empty());
  ASSERT_EQ(sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "我壞了,讀不到東東,請重新下載");
  EXPECT_EQ(sim::TraceOf("quit").size(), 1u);
  EXPECT_NE(pet.actions[STAND].next, nullptr);
  for (int a = WALK; a < ACTION_COUNT; ++a) EXPECT_EQ(pet.actions[a].next, nullptr) << a;
  EXPECT_TRUE(sim::TraceOf("SetTimer").empty());

  const simrun::Run run = simrun::RunKibboSim("missing-frame", R"({"hideResources": ["WALK3"]})");
  ASSERT_TRUE(run.error.empty()) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back()["ev"], "exit");
  EXPECT_EQ(run.trace.back()["gdiObjects"], 1);  // the palette, kept until the process ends
  ASSERT_EQ(run.Of("messageBox").size(), 1u);
  EXPECT_EQ(run.Of("messageBox")[0]["caption"], ".....");
  ASSERT_EQ(run.Of("quit").size(), 1u);
  EXPECT_TRUE(run.Of("frame").empty());
  // The path in order: the message, then the quit, then the exit; the window
  // is never placed and no timer is ever armed.
  EXPECT_LT(run.First("messageBox"), run.First("quit"));
  EXPECT_LT(run.First("quit"), run.First("exit"));
  EXPECT_TRUE(run.Of("SetWindowPos").empty());
  EXPECT_TRUE(run.Of("SetTimer").empty());
}

}  // namespace
