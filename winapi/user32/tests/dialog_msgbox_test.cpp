// MessageBoxA as a real modal box: its trace line as before, answered by the
// scenario (click, Return, Escape, the mouse on 確定) or for it after the
// scenario's delay, drawn above the other windows with its caption strip,
// text and button, and modal to its owner, which takes no mouse meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "kernel32/codepage.h"
#include "user32/tests/test_window.h"
#include "user32/tests/timed_probes.h"

namespace {

using probes::At;
void Reset(const std::string& scenario) {
  ResetWithClass(scenario);
  probes::Pending().clear();
}

// "我很累..不要玩我" / "貓說話了" in code page 950.
const std::string kText = winapi::Utf8ToAnsi("我很累..不要玩我");
const std::string kCaption = winapi::Utf8ToAnsi("貓說話了");

TEST(MessageBoxDialog, IsAnsweredByTheScenarioOrForItAfterItsDelay) {
  struct Case {
    const char* scenario;
    uint64_t answeredAt;
  } cases[] = {
      {"{}", 500},
      {R"({"messageBoxAnswerMs": 1200})", 1200},
      {R"({"events": [{"t": 100, "click": 1}]})", 100},
      {R"({"events": [{"t": 130, "key": "Return"}]})", 130},
      {R"({"events": [{"t": 170, "key": "Escape"}]})", 170},
      {R"({"events": [{"t": 40, "key": "Tab"}, {"t": 180, "key": "Space"}]})", 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    Reset(c.scenario);
    EXPECT_EQ(MessageBoxA(nullptr, kText.c_str(), kCaption.c_str(), MB_OK), IDOK);
    EXPECT_EQ(sim::Now(), c.answeredAt);
    ASSERT_EQ(sim::TraceOf("messageBox").size(), 1u);
    EXPECT_EQ(sim::TraceOf("messageBox")[0],
              R"({"t":0,"ev":"messageBox","text":"我很累..不要玩我","caption":"貓說話了","type":0})");
    EXPECT_EQ(sim::TraceOf("messageBoxAnswer").at(0),
              R"({"t":)" + std::to_string(c.answeredAt) + R"(,"ev":"messageBoxAnswer","button":1})");
    // A box answered by the scenario leaves no answer pending for the next one.
    uint64_t second = sim::Now();
    EXPECT_EQ(MessageBoxA(nullptr, "", "", MB_OK), IDOK);
    EXPECT_EQ(sim::Now(), second + (c.answeredAt == 1200 ? 1200 : 500));
  }
}

TEST(MessageBoxDialog, ShowsItsCaptionTextAndButtonAboveEveryOtherWindow) {
  Reset("{}");
  HWND topmost = MakePopup(312, 284, 400, 200);
  SetWindowPos(topmost, HWND_TOPMOST, 312, 284, 400, 200, SWP_NOACTIVATE);
  At(100, [] {
    HWND ok = GetFocus();
    HWND box = GetParent(ok);
    EXPECT_EQ(GetDlgCtrlID(ok), IDOK);
    char label[16] = {};
    GetWindowTextA(ok, label, sizeof label);
    EXPECT_EQ(winapi::AnsiToUtf8(label), "確定");
    RECT r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2) << "centred on the screen";
    EXPECT_EQ(r.top, (768 - (r.bottom - r.top)) / 2);
    HWND hit = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(hit == box || GetParent(hit) == box) << "above the topmost window";
    // The caption strip is dark blue at its left, with the caption in white on it.
    uint8_t c[3];
    sim::ScreenRgb(r.left + 4, r.top + 4, c);
    EXPECT_GT(c[2], c[0] + 40);
    int white = 0, ink = 0;
    for (int y = r.top + 3; y < r.top + 21; ++y)
      for (int x = r.left + 3; x < r.left + 60; ++x) sim::ScreenRgb(x, y, c), white += c[0] > 200 && c[1] > 200;
    for (int y = r.top + 25; y < r.bottom - 40; ++y)
      for (int x = r.left + 5; x < r.right - 5; ++x) sim::ScreenRgb(x, y, c), ink += std::max({c[0], c[1], c[2]}) < 110;
    EXPECT_GT(white, 30) << "the caption";
    EXPECT_GT(ink, 150) << "the text";
  });
  EXPECT_EQ(MessageBoxA(nullptr, kText.c_str(), kCaption.c_str(), MB_OK), IDOK);
}

TEST(MessageBoxDialog, ItsOwnerTakesNoMouseWhileItShows) {
  struct Case {
    bool ownedByPopup;
    size_t pressesDuringBox;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownedByPopup ? "owned by the popup" : "owned by the desktop");
    Reset(R"({"cursor": [20, 20], "events": [
        {"t": 100, "press": "left"}, {"t": 150, "release": "left"},
        {"t": 600, "press": "left"}, {"t": 650, "release": "left"}]})");
    HWND popup = MakePopup(0, 0, 50, 50);
    SetTimer(popup, 1, 50, nullptr);
    MessageBoxA(c.ownedByPopup ? popup : GetDesktopWindow(), kText.c_str(), kCaption.c_str(), MB_OK);
    EXPECT_EQ(sim::Now(), 500u);
    EXPECT_EQ(HeardOnly(WM_LBUTTONDOWN).size(), c.pressesDuringBox);
    EXPECT_GE(HeardOnly(WM_TIMER).size(), 9u) << "the owner's timer runs on";
    MSG msg;
    while (sim::Now() < 700 && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(HeardOnly(WM_LBUTTONDOWN).size(), c.pressesDuringBox + 1) << "enabled again afterwards";
  }
}

TEST(MessageBoxDialog, GoesWithTheWindowsWhenTheSystemTakesThemAway) {
  // The end of the session at 300, before the box would be answered: the
  // box goes with the other windows and answers nothing; the quit message
  // that the owner posted is left for the main loop.
  Reset(R"({"until": 300})");
  HWND popup = MakePopup(0, 0, 10, 10);
  EXPECT_EQ(MessageBoxA(popup, kText.c_str(), kCaption.c_str(), MB_OK), 0);
  EXPECT_EQ(sim::Now(), 300u);
  EXPECT_EQ(sim::TraceOf("messageBoxAnswer").at(0), R"({"t":300,"ev":"messageBoxAnswer","button":0})");
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(sim::TraceOf("quit").size(), 1u);
}

TEST(MessageBoxDialog, TheHostLearnsOfBoxesFromMessageBoxNotFromItsTrace) {
  // A trace line that looks like a box's opens none: nothing is recorded and
  // nothing is answered for it.
  Reset("{}");
  sim::Host().Trace("messageBox", {{"text", "not a box"}, {"caption", "trace only"}, {"type", 0LL}});
  EXPECT_TRUE(sim::MessageBoxes().empty());
  // Boxes nest: one opened from inside another's loop at 100 is answered
  // first, 500 ms after it opened; the outer one, overdue by then, right after.
  At(100, [] { EXPECT_EQ(MessageBoxA(nullptr, "inner", "2", MB_OK), IDOK); });
  EXPECT_EQ(MessageBoxA(nullptr, "outer", "1", MB_OK), IDOK);
  EXPECT_EQ(sim::Now(), 600u);
  ASSERT_EQ(sim::MessageBoxes().size(), 2u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "outer");
  EXPECT_EQ(sim::MessageBoxes()[1].text, "inner");
  EXPECT_EQ(sim::TraceOf("messageBoxAnswer"),
            (std::vector<std::string>{R"({"t":600,"ev":"messageBoxAnswer","button":1})",
                                      R"({"t":600,"ev":"messageBoxAnswer","button":1})"}));
  // Both closed: the next box waits its own full delay.
  EXPECT_EQ(MessageBoxA(nullptr, "", "", MB_OK), IDOK);
  EXPECT_EQ(sim::Now(), 1100u);
}

TEST(MessageBoxDialog, TheMouseOnItsButtonAnswersIt) {
  // Where the button is (the same on every run), then a click on it.
  Reset("{}");
  static POINT mid;
  At(50, [] {
    RECT r;
    GetWindowRect(GetFocus(), &r);
    mid = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  });
  MessageBoxA(nullptr, kText.c_str(), kCaption.c_str(), MB_OK);
  Reset(R"({"events": [{"t": 200, "cursor": [)" + std::to_string(mid.x) + ", " + std::to_string(mid.y) +
        R"(]}, {"t": 210, "press": "left"}, {"t": 260, "release": "left"}]})");
  EXPECT_EQ(MessageBoxA(nullptr, kText.c_str(), kCaption.c_str(), MB_OK), IDOK);
  EXPECT_EQ(sim::Now(), 260u);
}

}  // namespace
