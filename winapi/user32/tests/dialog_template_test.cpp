// The template reader: the real MYDIALOG as the dialog manager sees it, every
// truncation of it refused without reading past the end, and the older
// DLGTEMPLATE layout with its creation data.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "user32/dlgtemplate.h"

namespace {

using winapi::DlgTemplate;
using winapi::ParseDialogTemplate;

std::vector<uint8_t> MyDialogBytes() {
  HRSRC found = FindResourceA(nullptr, "MYDIALOG", RT_DIALOG);
  if (!found) return {};
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<uint8_t>(data, data + SizeofResource(nullptr, found));
}

TEST(DialogTemplate, ReadsMyDialogInTabOrder) {
  std::vector<uint8_t> bytes = MyDialogBytes();
  ASSERT_FALSE(bytes.empty());
  DlgTemplate t;
  ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), t));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.style, 0x900008C0u);
  EXPECT_EQ(t.exStyle, 0x00000204u);
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{50, 0, 121, 165}));
  EXPECT_TRUE(t.hasFont);
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.charset, 1);
  EXPECT_EQ(winapi::Utf16ToUtf8(t.typeface), "細明體");

  struct Want {
    int id;
    const char* cls;
    const char* text;
  } want[] = {{101, "Button", "繼續亂跑"}, {102, "Button", "不玩了"}, {100, "Button", "靜音"},
              {-1, "Button", ""},          {-1, "Static", "汪汪族     Kibbo"}, {-1, "Static", "嗨，"},
              {-1, "Static", "   我就是鎮上那個最帥的Kibbo！"},              {-1, "Button", ""},
              {-1, "Static", nullptr},     {103, "Button", ""},        {104, "Button", "最上層顯示"}};
  ASSERT_EQ(t.items.size(), std::size(want));
  for (size_t i = 0; i < t.items.size(); ++i) {
    const auto& item = t.items[i];
    SCOPED_TRACE("item " + std::to_string(i + 1));
    EXPECT_EQ(item.id, want[i].id);
    ASSERT_NE(winapi::PredefinedDialogClass(item.windowClass.ordinal), nullptr);
    EXPECT_STREQ(winapi::PredefinedDialogClass(item.windowClass.ordinal), want[i].cls);
    if (want[i].text) {
      EXPECT_EQ(winapi::Utf16ToUtf8(item.title.text), want[i].text);
    }
    EXPECT_TRUE(item.creationData.empty());
  }
  EXPECT_EQ((std::vector<int>{t.items[9].x, t.items[9].y, t.items[9].cx, t.items[9].cy}),
            (std::vector<int>{5, 3, 110, 30}));
  EXPECT_EQ(t.items[9].style, 0x50010F81u);
}

TEST(DialogTemplate, RefusesEveryTruncation) {
  std::vector<uint8_t> bytes = MyDialogBytes();
  ASSERT_FALSE(bytes.empty());
  // The last item ends the template: any shorter copy lacks part of it. Each
  // copy is exactly as long as it claims, so a read past it would show
  // under the sanitizers.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    DlgTemplate t;
    EXPECT_FALSE(ParseDialogTemplate(cut.data(), cut.size(), t)) << n << " bytes";
  }
  DlgTemplate t;
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 10, t));
}

// Little-endian words for a hand-made template.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& W(unsigned v) { return b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)), *this; }
  Bytes& D(unsigned v) { return W(v & 0xffff).W(v >> 16); }
  Bytes& S(const char16_t* s) {
    for (; *s; ++s) W(*s);
    return W(0);
  }
  Bytes& Align() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
};

TEST(DialogTemplate, ReadsTheOlderLayoutWithCreationData) {
  Bytes t;
  t.D(WS_POPUP | DS_SETFONT).D(0).W(2).W(10).W(20).W(100).W(50);  // style, exStyle, count, rect
  t.W(0).W(0).S(u"標題");                                          // no menu, standard class, title
  t.W(9).S(u"MS Shell Dlg");                                       // font
  t.Align().D(WS_CHILD | BS_PUSHBUTTON).D(0).W(1).W(2).W(30).W(14).W(0xfffe);  // id -2
  t.W(0xffff).W(0x80).S(u"OK").W(4).W(0xbeef);  // 2 bytes of data, counted with the count word
  t.Align().D(WS_CHILD).D(0).W(5).W(6).W(7).W(8).W(9);
  t.S(u"MyClass").W(0xffff).W(0x1234).W(0);  // class by name, title by ordinal, no data
  DlgTemplate out;
  ASSERT_TRUE(ParseDialogTemplate(t.b.data(), t.b.size(), out));
  EXPECT_FALSE(out.extended);
  EXPECT_EQ(out.pointSize, 9);
  EXPECT_EQ(winapi::Utf16ToUtf8(out.typeface), "MS Shell Dlg");
  EXPECT_EQ(winapi::Utf16ToUtf8(out.title), "標題");
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0].id, -2);
  EXPECT_EQ(out.items[0].creationData, (std::vector<uint8_t>{0xef, 0xbe}));
  EXPECT_EQ(winapi::Utf16ToUtf8(out.items[1].windowClass.text), "MyClass");
  EXPECT_EQ(out.items[1].title.ordinal, 0x1234);
  EXPECT_EQ((std::vector<int>{out.items[1].x, out.items[1].cy, out.items[1].id}), (std::vector<int>{5, 8, 9}));
}

}  // namespace
