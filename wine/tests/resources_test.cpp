// Resource lookups by name through the system's own loader, on a binary that
// carries kibbo.exe's compiled resource set: every name the program asks for
// is found in language 1028, in any letter case, and no frame past an action's
// last. Start with kNamed; the frames are checked from testkit::kActionFacts.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "testkit/pet_facts.h"

namespace {

const WORD kTraditionalChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);

struct Named {
  LPCSTR type;
  const char* name;
};

// Every resource the program looks up by string, apart from the frames.
const Named kNamed[] = {
    {RT_BITMAP, "ZBMARKB"},         {"WAVE", "IDR_WAVE1"}, {"WAVE", "IDR_WAVE2"},
    {RT_GROUP_CURSOR, "IDC_POINTER"}, {RT_GROUP_ICON, "IDI_ICON1"}, {RT_DIALOG, "MYDIALOG"},
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Found under its type, in Traditional Chinese, with a size the loader can lock.
void ExpectFound(LPCSTR type, const std::string& name) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceExA(self, type, name.c_str(), kTraditionalChinese);
  ASSERT_NE(found, nullptr) << name << " in language 1028";
  EXPECT_GT(SizeofResource(self, found), 0u) << name;
  EXPECT_NE(LockResource(LoadResource(self, found)), nullptr) << name;
  EXPECT_NE(FindResourceA(self, Lower(name).c_str(), type), nullptr)
      << Lower(name) << ": names are looked up without regard to case";
}

TEST(ResourceLookup, EveryNamedResourceIsFoundInTraditionalChinese) {
  for (const Named& named : kNamed) ExpectFound(named.type, named.name);
}

TEST(ResourceLookup, EveryFrameIsFoundAndNoneBeyondItsActionsCount) {
  HMODULE self = GetModuleHandleA(nullptr);
  for (const testkit::ActionFacts& action : testkit::kActionFacts) {
    for (int frame = 1; frame <= action.frames; ++frame) ExpectFound(RT_BITMAP, testkit::FrameName(action, frame));
    std::string pastLast = testkit::FrameName(action, action.frames + 1);
    EXPECT_EQ(FindResourceA(self, pastLast.c_str(), RT_BITMAP), nullptr) << pastLast;
  }
}

TEST(ResourceLookup, TheWindowClassAndDialogResourcesLoadByName) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  EXPECT_NE(LoadIconA(self, "IDI_ICON1"), nullptr);
  EXPECT_NE(LoadCursorA(self, "IDC_POINTER"), nullptr);

  HBITMAP logo = static_cast<HBITMAP>(LoadImageA(self, "ZBMARKB", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(logo, nullptr);
  BITMAP size{};
  GetObjectA(logo, sizeof size, &size);
  EXPECT_EQ(size.bmWidth, 160);
  EXPECT_EQ(size.bmHeight, 50);
  DeleteObject(logo);
}

}  // namespace
