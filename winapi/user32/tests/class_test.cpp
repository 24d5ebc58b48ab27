// Class words: the word at index 0 is shared by every window of the class,
// other processes' windows show their own mark through WindowFromPoint and
// GetClassWord, and every probe is traced with what it found.
#include <gtest/gtest.h>

#include "user32/tests/test_window.h"

namespace {

TEST(ClassWord, SharedByEveryWindowOfTheClass) {
  ResetWithClass("{}");
  HWND a = MakePopup(0, 0, 10, 10);
  HWND b = MakePopup(50, 0, 10, 10);
  EXPECT_EQ(GetClassWord(b, 0), 0);
  EXPECT_EQ(SetClassWord(a, 0, 78), 0);
  EXPECT_EQ(GetClassWord(b, 0), 78);
  EXPECT_EQ(SetClassWord(b, 0, 79), 78) << "the previous word comes back";
  EXPECT_EQ(GetClassWord(a, 2), 0) << "past the two extra bytes";
  EXPECT_EQ(SetClassWord(a, 1, 5), 0) << "a word must fit in the extra bytes";
  EXPECT_EQ(GetClassWord(a, 0), 79);
}

TEST(ClassWord, ProbesFindOursAndOtherProcessesWindows) {
  ResetWithClass(R"({"windows": [{"x": 300, "y": 300, "w": 56, "h": 40, "classWord": 78},
                                 {"x": 320, "y": 320, "w": 100, "h": 100, "classWord": 5}]})");
  HWND ours = MakePopup(10, 10, 30, 30);
  SetClassWord(ours, 0, 78);
  SetWindowPos(ours, HWND_TOPMOST, 10, 10, 30, 30, SWP_NOCOPYBITS | SWP_NOACTIVATE);
  struct Case {
    int x, y;
    WORD word;
  } cases[] = {
      {20, 20, 78},    // ours
      {310, 310, 78},  // the other pet
      {330, 330, 78},  // where both foreign windows lie: the first listed is on top
      {410, 410, 5},   // the lower foreign window alone
      {600, 600, 0},   // the desktop
  };
  for (const Case& c : cases) {
    HWND hit = WindowFromPoint(POINT{c.x, c.y});
    EXPECT_EQ(GetClassWord(hit, 0), c.word) << c.x << "," << c.y;
    std::string want = R"("ev":"probe","x":)" + std::to_string(c.x) + R"(,"y":)" + std::to_string(c.y) +
                       R"(,"hit":)" + std::to_string(c.word) + "}";
    EXPECT_NE(sim::TraceLines().back().find(want), std::string::npos) << sim::TraceLines().back();
  }
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), ours);
}

TEST(ClassWord, AMarkSetBeforeAWindowExistsIsCarriedByIt) {
  ResetWithClass("{}");
  HWND first = MakePopup(0, 0, 10, 10);
  SetClassWord(first, 0, 78);
  HWND second = MakePopup(100, 100, 10, 10);
  DestroyWindow(first);
  EXPECT_EQ(GetClassWord(WindowFromPoint(POINT{105, 105}), 0), 78);
  EXPECT_EQ(WindowFromPoint(POINT{105, 105}), second);
}

}  // namespace
