// The options dialog MYDIALOG, read field by field as a DLGTEMPLATEEX: the
// header, the font and each of the eleven items in tab order.
// Start at DlgReader, a bounded reader of the template's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res_access.h"

namespace {

using namespace restest;

// A string-or-ordinal field: 0xFFFF then an ordinal, or zero-terminated UTF-16.
struct SzOrOrd {
  // When isOrdinal is set, ordinal holds the value and text stays empty; otherwise text holds the
  // string, which is empty when the field is a single zero word.
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::u16string text;
};

// Reads little-endian fields in order from the span. Once a read would run past the end, ok_ stays
// false and every later read returns 0, so a test can check ok() once after many fields.
class DlgReader {
 public:
  explicit DlgReader(std::span<const uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  size_t pos() const { return at_; }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return take(4); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  // Consumes the terminating zero unit but does not keep it. If the bytes run out first, it
  // returns what it has read and ok() turns false.
  std::u16string sz() {
    std::u16string s;
    while (ok_) {
      char16_t c = u16();
      if (c == 0) break;
      s += c;
    }
    return s;
  }
  SzOrOrd szOrOrd() {
    SzOrOrd f;
    // Peeks at the raw bytes without moving at_, so the 0xFFFF marker is told apart from text.
    // With fewer than two bytes left, sz() runs and marks the reader failed.
    if (at_ + 2 <= b_.size() && b_[at_] == 0xFF && b_[at_ + 1] == 0xFF) {
      u16();
      f.isOrdinal = true;
      f.ordinal = u16();
    } else {
      f.text = sz();
    }
    return f;
  }
  // Items start on 4-byte boundaries; the padding before them is zero.
  void align4() {
    while (ok_ && at_ % 4) EXPECT_EQ(u8(), 0) << "padding at " << at_;
  }

 private:
  // The byte at at_ + n - 1 is the most significant: FF FF 01 00 read as four bytes gives
  // 0x0001FFFF. On failure, at_ does not move.
  uint32_t take(int n) {
    if (!ok_ || at_ + n > b_.size()) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b_[at_ + i];
    at_ += n;
    return v;
  }
  std::span<const uint8_t> b_;
  size_t at_ = 0;
  bool ok_ = true;
};

struct Item {
  int32_t id;
  uint16_t classAtom;  // 0x80 Button, 0x82 Static
  uint32_t style;
  int16_t x, y, cx, cy;
  std::u16string text;
};

constexpr uint16_t kButton = 0x0080, kStatic = 0x0082;
// The expected items in template order; the count of this list is also checked as cDlgItems. An id
// of -1 is stored as 0xFFFFFFFF.
const std::vector<Item> kItems = {
    {101, kButton, 0x50010F01, 5, 135, 60, 25, u"繼續亂跑"},
    {102, kButton, 0x50010F01, 75, 135, 40, 25, u"不玩了"},
    {100, kButton, 0x50010F02, 5, 120, 35, 8, u"靜音"},
    {-1, kButton, 0x50000007, 5, 45, 110, 45, u""},
    {-1, kStatic, 0x50020201, 8, 35, 103, 10, u"汪汪族     Kibbo"},
    {-1, kStatic, 0x50020200, 14, 57, 85, 10, u"嗨，"},
    {-1, kStatic, 0x50020201, 10, 70, 100, 10, u"   我就是鎮上那個最帥的Kibbo！"},
    {-1, kButton, 0x50000307, 5, 90, 110, 25, u""},
    {-1, kStatic, 0x50020201, 10, 100, 100, 10, u"小狗隊  爪印工作室  2026"},
    {103, kButton, 0x50010F81, 5, 3, 110, 30, u""},
    {104, kButton, 0x50010F02, 50, 120, 65, 10, u"最上層顯示"},
};

TEST(Dialog, TemplateHeaderAndFont) {
  std::span<const uint8_t> b = bytesOf(kRtDialog, "MYDIALOG");
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.size(), 534u) << "the template's size with our title and credit lines";
  DlgReader r(b);
  EXPECT_EQ(r.u16(), 1) << "dlgVer";
  EXPECT_EQ(r.u16(), 0xFFFF) << "signature";
  EXPECT_EQ(r.u32(), 0u) << "helpID";
  EXPECT_EQ(r.u32(), 0x00000204u) << "exStyle";
  EXPECT_EQ(r.u32(), 0x900008C0u) << "style";
  EXPECT_EQ(r.u16(), kItems.size()) << "cDlgItems";
  // x, y, cx and cy in dialog units.
  const int16_t rect[] = {50, 0, 121, 165};
  for (int16_t v : rect) EXPECT_EQ(r.s16(), v);
  SzOrOrd menu = r.szOrOrd(), windowClass = r.szOrOrd(), title = r.szOrOrd();
  EXPECT_TRUE(!menu.isOrdinal && menu.text.empty()) << "no menu";
  EXPECT_TRUE(!windowClass.isOrdinal && windowClass.text.empty()) << "the standard dialog class";
  EXPECT_TRUE(!title.isOrdinal && title.text.empty()) << "empty title";
  EXPECT_EQ(r.u16(), 8) << "pointsize";
  EXPECT_EQ(r.u16(), 0) << "weight";
  EXPECT_EQ(r.u8(), 0) << "italic";
  EXPECT_EQ(r.u8(), 1) << "charset";
  EXPECT_EQ(r.sz(), u"細明體") << "typeface";
  EXPECT_TRUE(r.ok());
}

TEST(Dialog, ItemsInTabOrder) {
  std::span<const uint8_t> b = bytesOf(kRtDialog, "MYDIALOG");
  ASSERT_FALSE(b.empty());
  DlgReader r(b);
  // dlgVer and signature (2 words), helpID, exStyle and style (6 words), then cDlgItems and the
  // rectangle (5 words): 13 words, less the one kept for the count gives 12.
  for (int i = 0; i < 12; ++i) r.u16();  // dlgVer .. cy
  for (int i = 0; i < 3; ++i) r.szOrOrd();
  // Both 16-bit fields are consumed in one read; the next line does the same for the two single
  // bytes.
  r.u32();  // pointsize, weight
  r.u16();  // italic, charset
  r.sz();
  for (size_t i = 0; i < kItems.size(); ++i) {
    const Item& want = kItems[i];
    SCOPED_TRACE("item " + std::to_string(i + 1));
    // Each item follows variable-length text, so the padding that brings it to a 4-byte boundary
    // must be consumed first.
    r.align4();
    EXPECT_EQ(r.u32(), 0u) << "helpID";
    EXPECT_EQ(r.u32(), 0u) << "exStyle";
    EXPECT_EQ(r.u32(), want.style) << "style";
    EXPECT_EQ(r.s16(), want.x);
    EXPECT_EQ(r.s16(), want.y);
    EXPECT_EQ(r.s16(), want.cx);
    EXPECT_EQ(r.s16(), want.cy);
    // The cast lets 0xFFFFFFFF compare equal to -1.
    EXPECT_EQ(static_cast<int32_t>(r.u32()), want.id) << "id";
    SzOrOrd cls = r.szOrOrd();
    EXPECT_TRUE(cls.isOrdinal) << "class stored as a name, not an atom";
    EXPECT_EQ(cls.ordinal, want.classAtom);
    SzOrOrd text = r.szOrOrd();
    EXPECT_FALSE(text.isOrdinal);
    EXPECT_TRUE(text.text == want.text) << "text differs";
    EXPECT_EQ(r.u16(), 0) << "extraCount";
    ASSERT_TRUE(r.ok()) << "template ends early";
  }
  // Nothing may follow the last item, not even padding.
  EXPECT_EQ(r.pos(), b.size()) << "bytes after the last item";
}

}  // namespace
