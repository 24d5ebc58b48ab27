// The compiled resource set holds exactly the program's resources, each under
// its string name (never turned into a number) and in language 1028, and each
// action has exactly its frames. Start at ExpectedInventory.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "res_access.h"

namespace {

using namespace restest;

std::string idText(const resfile::Id& id) {
  if (!id.isName()) return "#" + std::to_string(id.ordinal);
  std::string s;
  for (char16_t c : id.name) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

std::string key(const resfile::Id& type, const resfile::Id& name) { return idText(type) + "/" + idText(name); }

std::set<std::string> ExpectedInventory() {
  std::set<std::string> want;
  auto bitmap = resfile::Id::number(kRtBitmap);
  for (const Action& a : kActions)
    for (int i = 1; i <= a.frames; ++i) want.insert(key(bitmap, resfile::Id::string(a.base + std::to_string(i))));
  want.insert(key(bitmap, resfile::Id::string("ZBMARKB")));
  want.insert(key(resfile::Id::string("WAVE"), resfile::Id::string("IDR_WAVE1")));
  want.insert(key(resfile::Id::string("WAVE"), resfile::Id::string("IDR_WAVE2")));
  want.insert(key(resfile::Id::number(kRtGroupCursor), resfile::Id::string("IDC_POINTER")));
  want.insert(key(resfile::Id::number(kRtCursor), resfile::Id::number(3)));
  want.insert(key(resfile::Id::number(kRtGroupIcon), resfile::Id::string("IDI_ICON1")));
  want.insert(key(resfile::Id::number(kRtIcon), resfile::Id::number(1)));
  want.insert(key(resfile::Id::number(kRtIcon), resfile::Id::number(2)));
  want.insert(key(resfile::Id::number(kRtDialog), resfile::Id::string("MYDIALOG")));
  return want;
}

TEST(Inventory, HoldsExactlyTheProgramsResources) {
  std::set<std::string> have;
  for (const resfile::Resource& r : kibboRes().all()) {
    EXPECT_TRUE(have.insert(key(r.type, r.name)).second) << "twice: " << key(r.type, r.name);
  }
  std::set<std::string> want = ExpectedInventory();
  ASSERT_EQ(want.size(), 52u);
  for (const std::string& k : want) EXPECT_TRUE(have.count(k)) << "missing: " << k;
  for (const std::string& k : have) EXPECT_TRUE(want.count(k)) << "not in the set: " << k;
}

TEST(Inventory, EveryResourceIsChineseTraditionalTaiwan) {
  ASSERT_FALSE(kibboRes().all().empty());
  for (const resfile::Resource& r : kibboRes().all())
    EXPECT_EQ(r.language, kLanguage) << key(r.type, r.name);
}

// The loader asks for <BASE>1 .. <BASE><count>; a lookup one past the count
// must fail, or an action would silently gain a frame.
TEST(Inventory, EachActionHasExactlyItsFrames) {
  for (const Action& a : kActions) {
    for (int i = 1; i <= a.frames + 1; ++i) {
      std::string name = a.base + std::to_string(i);
      bool found = !bytesOf(kRtBitmap, name).empty();
      EXPECT_EQ(found, i <= a.frames) << name;
    }
  }
}

// The program names its resources in whatever case it likes; lookups by
// string fold ASCII case as Windows does, and only in their own language.
TEST(Inventory, NamedLookupsFoldCaseAndKeepToTheirLanguage) {
  const resfile::ResFile& res = kibboRes();
  struct Case {
    resfile::Id type;
    const char* name;
  };
  const Case cases[] = {
      {resfile::Id::number(kRtBitmap), "stand1"},        {resfile::Id::number(kRtBitmap), "ZbMarkB"},
      {resfile::Id::string("wave"), "idr_wave2"},        {resfile::Id::number(kRtGroupCursor), "idc_pointer"},
      {resfile::Id::number(kRtGroupIcon), "Idi_Icon1"},  {resfile::Id::number(kRtDialog), "mydialog"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(res.find(c.type, resfile::Id::string(c.name), kLanguage), nullptr) << c.name;
    EXPECT_EQ(res.find(c.type, resfile::Id::string(c.name), 1033), nullptr) << c.name;
  }
}

}  // namespace
