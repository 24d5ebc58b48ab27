// Resource lookups over the real embedded kibbo.res: by string name in any
// case, by ordinal, by "#n", under named types; icon and cursor groups pick
// their image; misses fail cleanly.
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <windows.h>

#include <cstring>

#include "hosts/sim/sim.h"

namespace {

// One lookup and what it should give. Rows with found false skip the size check.
struct Lookup {
  LPCSTR name;
  LPCSTR type;
  bool found;
  DWORD size;  // 0: any size
};

// The sizes are those of the entries in the embedded kibbo.res, so changing that file changes this
// table.
TEST(Resources, FindByNameCaseAndOrdinal) {
  sim::Reset("{}");
  const Lookup cases[] = {
      {"STAND1", RT_BITMAP, true, 2600},
      {"stand1", RT_BITMAP, true, 2600},     // names match without regard to case
      {"Sk4", RT_BITMAP, true, 3624},
      {"SHACK1", RT_BITMAP, true, 2832},
      {"ZBMARKB", RT_BITMAP, true, 9064},
      {"IDR_WAVE1", "WAVE", true, 15364},
      {"idr_wave2", "wave", true, 6130},     // named types too
      {"MYDIALOG", RT_DIALOG, true, 534},
      {"IDI_ICON1", RT_GROUP_ICON, true, 34},
      {"IDC_POINTER", RT_GROUP_CURSOR, true, 20},
      {MAKEINTRESOURCEA(3), RT_CURSOR, true, 308},  // the cursor's image by ordinal
      {"#3", RT_CURSOR, true, 308},                 // the same ordinal written as text
      {MAKEINTRESOURCEA(2), RT_ICON, true, 2216},
      {"STAND7", RT_BITMAP, false, 0},              // one past the action's frames
      {"BARK2", RT_BITMAP, false, 0},
      {"STAND1", RT_DIALOG, false, 0},              // the right name under the wrong type
      {"IDR_WAVE1", RT_BITMAP, false, 0},
  };
  for (const Lookup& c : cases) {
    // A name given as an ordinal is not a string, so the label prints it as "#n".
    std::string label = IS_INTRESOURCE(c.name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(c.name)) : c.name;
    HRSRC r = FindResourceA(nullptr, c.name, c.type);
    EXPECT_EQ(r != nullptr, c.found) << label;
    if (!r) continue;
    EXPECT_EQ(SizeofResource(nullptr, r), c.size) << label;
    // LoadResource and LockResource together give the entry's bytes in place, non-null for every
    // entry found.
    EXPECT_NE(LockResource(LoadResource(nullptr, r)), nullptr) << label;
  }
}

// A null module and GetModuleHandleA(nullptr) both name the program's module, so they yield the
// same HRSRC.
TEST(Resources, NullModuleAndTheProgramsModuleAreTheSame) {
  sim::Reset("{}");
  HMODULE self = GetModuleHandleA(nullptr);
  ASSERT_NE(self, nullptr);
  HRSRC a = FindResourceA(nullptr, "STAND1", RT_BITMAP);
  HRSRC b = FindResourceA(self, "STAND1", RT_BITMAP);
  EXPECT_EQ(a, b);
  // STAND1's colour table starts right after its 40-byte header; entry 254 is the key.
  auto* bits = static_cast<const uint8_t*>(LockResource(LoadResource(self, b)));
  ASSERT_NE(bits, nullptr);
  // A bitmap resource starts with a BITMAPINFOHEADER, whose first field biSize is 40, stored low
  // byte first.
  EXPECT_EQ(bits[0], 40);
  const uint8_t key[4] = {0x5B, 0x9F, 0x00, 0x00};
  // Each colour table entry takes four bytes, so entry 254 sits at byte 40 + 1016 = 1056.
  EXPECT_EQ(std::memcmp(bits + 40 + 254 * 4, key, 4), 0);
  // Any module handle other than null or the program's own is rejected, as is any other module
  // name.
  EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(0x1230000), "STAND1", RT_BITMAP), nullptr);
  EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
  // A handle outside the parsed entry list gives size 0.
  EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(0x4560000)), 0u) << "not a resource handle";
}

TEST(Resources, IconAndCursorGroupsLoadAndAreShared) {
  sim::Reset("{}");
  HICON a = LoadIconA(GetModuleHandleA(nullptr), "IDI_ICON1");
  HICON b = LoadIconA(GetModuleHandleA(nullptr), "idi_icon1");
  ASSERT_NE(a, nullptr);
  // The second name differs only in case, so this also checks that string names match without
  // regard to case.
  EXPECT_EQ(a, b) << "loading the same icon twice gives the same handle";
  EXPECT_NE(LoadCursorA(GetModuleHandleA(nullptr), "IDC_POINTER"), nullptr);
  // IDI_ICON1 is an icon group, so a lookup under the cursor group type finds nothing.
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), "IDI_ICON1"), nullptr) << "an icon is no cursor";
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "NOPE"), nullptr);
  // A null module with IDC_ARROW asks for a system cursor rather than the program's resources.
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

TEST(Resources, ClassCursorReachesTheHostWithItsHotSpot) {
  sim::Reset("{}");
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hCursor = LoadCursorA(GetModuleHandleA(nullptr), "IDC_POINTER");
  wc.lpszClassName = "WithCursor";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND w = CreateWindowExA(0, "WithCursor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // The front of the host's z-order is taken to be the popup just created.
  const auto* shown = sim::Host().Screen().ZOrder().front().get();
  EXPECT_TRUE(shown->hasCursor);
  EXPECT_EQ(shown->hotX, 7);
  EXPECT_EQ(shown->hotY, 0);
}

TEST(Resources, PlaySoundFindsWavesByNameAndGivesUpQuietly) {
  const DWORD flags = SND_RESOURCE | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT;
  sim::Reset("{}");
  EXPECT_TRUE(PlaySoundA("IDR_WAVE1", GetModuleHandleA(nullptr), flags));
  EXPECT_TRUE(PlaySoundA("idr_wave2", nullptr, flags));
  // There is no IDR_WAVE3, so only the two waves played should reach the trace.
  EXPECT_FALSE(PlaySoundA("IDR_WAVE3", nullptr, flags));
  auto sounds = sim::TraceOf("sound");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_NE(sounds[0].find(R"("name":"IDR_WAVE1")"), std::string::npos);
  // With sound turned off in the scenario, even an existing wave reports failure.
  sim::Reset(R"({"sound": false})");
  EXPECT_FALSE(PlaySoundA("IDR_WAVE1", nullptr, flags)) << "no device: nothing plays, nothing is traced";
  EXPECT_TRUE(sim::TraceOf("sound").empty());
}

}  // namespace
