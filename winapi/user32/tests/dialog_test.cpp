// The dialog manager with the real MYDIALOG template: controls by id, check
// marks set only by message, clicks and keys reaching the dialog procedure
// (Tab order, Enter, Space, Escape, WM_CLOSE), other windows' timers running
// during the modal loop, an owner of ours disabled, and a quit message left
// for the main loop.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "user32/tests/test_window.h"
#include "user32/tests/timed_probes.h"

namespace {

std::vector<std::pair<UINT, int>>& DialogHeard() {
  static std::vector<std::pair<UINT, int>> heard;
  return heard;
}

using probes::At;

using probes::ShowingDialog;

// Records every command; 101 ends the dialog with 7.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SendMessageA(GetDlgItem(dialog, 104), BM_SETCHECK, BST_CHECKED, 0);
    DialogHeard().push_back({message, 0});
    return TRUE;
  }
  if (message == WM_COMMAND) {
    int id = LOWORD(wParam);
    DialogHeard().push_back({message, id});
    if (id == 101) EndDialog(dialog, 7);
    return id == 101 || id == 100;
  }
  return FALSE;
}

void Reset(const std::string& scenario) {
  ResetWithClass(scenario);
  DialogHeard().clear();
  probes::Pending().clear();
}

TEST(Dialog, RunsModallyWhileOtherWindowsKeepTicking) {
  Reset(R"({"until": 5000, "events": [
      {"t": 300, "click": 100}, {"t": 400, "key": "Escape"}, {"t": 500, "click": 101}]})");
  HWND pet = MakePopup(0, 0, 10, 10);
  SetTimer(pet, 1, 100, nullptr);
  bool opened = false;
  OnMessage() = [&](HWND, UINT m, WPARAM, LPARAM) {
    if (m == WM_TIMER && !opened) {
      opened = true;
      INT_PTR r = DialogBoxParamA(nullptr, "mydialog", GetDesktopWindow(), TestDialogProc, 0);
      EXPECT_EQ(r, 7);
      EXPECT_EQ(sim::Now(), 500u);
    }
  };
  MSG msg;
  while (sim::Now() < 600 && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  std::vector<std::pair<UINT, int>> want = {
      {WM_INITDIALOG, 0}, {WM_COMMAND, 100}, {WM_COMMAND, IDCANCEL}, {WM_COMMAND, 101}};
  EXPECT_EQ(DialogHeard(), want);
  // The pet's timer went on at 200, 300, 400 and 500 inside the dialog's loop.
  EXPECT_GE(HeardOnly(WM_TIMER).size(), 5u);
  EXPECT_EQ(sim::TraceOf("dialog").at(0), R"({"t":100,"ev":"dialog","name":"mydialog"})");
  EXPECT_EQ(sim::TraceOf("endDialog").at(0), R"({"t":500,"ev":"endDialog","result":7})");
}

TEST(Dialog, CheckBoxesChangeOnlyByMessage) {
  Reset(R"({"events": [{"t": 100, "click": 100}, {"t": 150, "key": "Space"}, {"t": 200, "click": 101}]})");
  static HWND checkedAtEnd;
  checkedAtEnd = nullptr;
  auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == 101) {
      // A click and Space on the plain check box 100 left its mark alone.
      EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 100), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 104), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      checkedAtEnd = GetDlgItem(dialog, 104);
      EndDialog(dialog, 1);
    }
    if (message == WM_COMMAND) DialogHeard().push_back({message, LOWORD(wParam)});
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, proc, 0), 1);
  EXPECT_EQ(DialogHeard(), (std::vector<std::pair<UINT, int>>{{WM_COMMAND, 100}, {WM_COMMAND, 100}, {WM_COMMAND, 101}}));
  EXPECT_NE(checkedAtEnd, nullptr);
  EXPECT_FALSE(IsWindow(checkedAtEnd)) << "the dialog and its controls are gone afterwards";
  EXPECT_EQ(DialogBoxParamA(nullptr, "NODIALOG", nullptr, proc, 0), -1);
}

TEST(Dialog, KeyboardWalksTheTabStopsInTemplateOrder) {
  // Tab order: 101, 102, 100, 103, 104. Enter on a push button presses it;
  // on a check box it presses the default button (101, the first
  // DEFPUSHBUTTON). Space presses the focused button, Escape sends IDCANCEL.
  Reset(R"({"events": [
      {"t": 100, "key": "Tab"},       {"t": 110, "key": "Return"},
      {"t": 200, "key": "Tab"},       {"t": 210, "key": "Return"},
      {"t": 300, "key": "Tab"},       {"t": 310, "key": "Space"},
      {"t": 400, "key": "Tab"},       {"t": 410, "key": "Space"},
      {"t": 500, "key": "Tab"},       {"t": 510, "key": "Shift+Tab"},
      {"t": 520, "key": "Shift+Tab"}, {"t": 530, "key": "Enter"},
      {"t": 600, "key": "Escape"},    {"t": 700, "click": 101}]})");
  std::vector<int> focus;
  auto note = [&] { focus.push_back(GetDlgCtrlID(GetFocus())); };
  for (uint64_t t : {50, 105, 205, 305, 405, 505, 515, 525}) At(t, note);
  // 101 ends the dialog, so Enter on the check box (which means 101) is
  // answered by a proc that lets it pass.
  auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND) {
      DialogHeard().push_back({message, LOWORD(wParam)});
      if (LOWORD(wParam) == 101 && sim::Now() >= 700) EndDialog(dialog, 1);
    }
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, proc, 0), 1);
  EXPECT_EQ(focus, (std::vector<int>{101, 102, 100, 103, 104, 101, 104, 103}));
  std::vector<int> commands;
  for (auto& [m, id] : DialogHeard()) commands.push_back(id);
  EXPECT_EQ(commands, (std::vector<int>{102, 101, 103, 104, 103, IDCANCEL, 101}));
}

TEST(Dialog, AScriptedClickIsAPressAndReleaseAtTheControlsCentre) {
  // At 50 the logo (103, above the check box in z-order) is laid over the
  // check box (100): the click on 100 at 100 hits the logo. Hidden at 150, it
  // lets the click at 200 through to the check box. The cursor never moves.
  Reset(R"({"cursor": [3, 4], "events": [
      {"t": 100, "click": 100}, {"t": 200, "click": 100}, {"t": 300, "click": 101}]})");
  At(50, [] {
    HWND dialog = ShowingDialog();
    RECT box;
    ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, 100), &box));
    POINT corner{box.left, box.top};
    ASSERT_TRUE(ScreenToClient(dialog, &corner));
    MoveWindow(GetDlgItem(dialog, 103), corner.x, corner.y, box.right - box.left, box.bottom - box.top, FALSE);
  });
  At(150, [] {
    HWND dialog = ShowingDialog();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 103)) << "the press took the focus to what it hit";
    ShowWindow(GetDlgItem(dialog, 103), SW_HIDE);
  });
  At(250, [] {
    HWND box = GetDlgItem(ShowingDialog(), 100);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(SendMessageA(box, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "released";
    EXPECT_EQ(GetCapture(), nullptr);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, TestDialogProc, 0), 7);
  EXPECT_EQ(DialogHeard(), (std::vector<std::pair<UINT, int>>{
                               {WM_INITDIALOG, 0}, {WM_COMMAND, 103}, {WM_COMMAND, 100}, {WM_COMMAND, 101}}));
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 3);
  EXPECT_EQ(cursor.y, 4);
}

TEST(Dialog, EscapeAndCloseSendIdCancelAndLeaveItOpen) {
  Reset(R"({"events": [{"t": 100, "key": "Escape"}, {"t": 400, "click": 101}]})");
  At(200, [] { PostMessageA(ShowingDialog(), WM_CLOSE, 0, 0); });
  At(300, [] { EXPECT_TRUE(IsWindowVisible(ShowingDialog())); });
  EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, TestDialogProc, 0), 7);
  EXPECT_EQ(sim::Now(), 400u);
  EXPECT_EQ(DialogHeard(), (std::vector<std::pair<UINT, int>>{
                               {WM_INITDIALOG, 0}, {WM_COMMAND, IDCANCEL}, {WM_COMMAND, IDCANCEL}, {WM_COMMAND, 101}}));
}

TEST(Dialog, AnOwnerOfOursTakesNoMouseWhileItShows) {
  struct Case {
    bool ownedByPopup;
    size_t pressesDuringDialog;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownedByPopup ? "owned by the popup" : "owned by the desktop");
    // The popup sits in the screen's corner, clear of the centred dialog.
    Reset(R"({"cursor": [20, 20], "events": [
        {"t": 100, "press": "left"}, {"t": 150, "release": "left"},
        {"t": 300, "press": "left"}, {"t": 350, "release": "left"}]})");
    HWND popup = MakePopup(0, 0, 50, 50);
    SetTimer(popup, 1, 40, nullptr);
    At(200, [] { EndDialog(ShowingDialog(), 1); });
    DialogBoxParamA(nullptr, "MYDIALOG", c.ownedByPopup ? popup : GetDesktopWindow(), TestDialogProc, 0);
    EXPECT_EQ(HeardOnly(WM_LBUTTONDOWN).size(), c.pressesDuringDialog);
    size_t timers = HeardOnly(WM_TIMER).size();
    EXPECT_GE(timers, 4u) << "a disabled owner's timers still run";
    SetTimer(popup, 2, 400, nullptr);  // to get past the second press
    MSG msg;
    while (sim::Now() < 400 && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(HeardOnly(WM_LBUTTONDOWN).size(), c.pressesDuringDialog + 1) << "enabled again afterwards";
  }
}

TEST(Dialog, AQuitWhileItShowsIsLeftForTheMainLoop) {
  // The system takes the windows away at 300: the popup posts the quit
  // message, the dialog goes with the rest, and the main loop sees the quit.
  Reset(R"({"until": 300})");
  HWND popup = MakePopup(0, 0, 10, 10);
  PostMessageA(popup, WM_USER, 0, 0);
  OnMessage() = [](HWND, UINT m, WPARAM, LPARAM) {
    if (m == WM_USER) {
      EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, TestDialogProc, 0), 0);
    }
  };
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(sim::TraceOf("quit").size(), 1u);
  EXPECT_EQ(sim::Now(), 300u);
}

TEST(Dialog, AMouseClickNeedsThePressAndTheReleaseOnTheButton) {
  // Where the buttons are: the layout does not depend on the input.
  Reset("{}");
  static RECT r101, r102;
  auto measure = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    GetWindowRect(GetDlgItem(dialog, 101), &r101);
    GetWindowRect(GetDlgItem(dialog, 102), &r102);
    EndDialog(dialog, 1);
    return TRUE;
  };
  DialogBoxParamA(nullptr, "MYDIALOG", nullptr, measure, 0);
  auto mid = [](const RECT& r) {
    return "[" + std::to_string((r.left + r.right) / 2) + ", " + std::to_string((r.top + r.bottom) / 2) + "]";
  };
  // Pressed on 102 and let go on 101: nothing. Pressed and let go on 102: 102.
  Reset(R"({"events": [{"t": 100, "cursor": )" + mid(r102) + R"(}, {"t": 110, "press": "left"},
      {"t": 120, "cursor": )" + mid(r101) + R"(}, {"t": 130, "release": "left"},
      {"t": 200, "cursor": )" + mid(r102) + R"(}, {"t": 210, "press": "left"}, {"t": 220, "release": "left"},
      {"t": 300, "click": 101}]})");
  At(115, [] { EXPECT_EQ(GetDlgCtrlID(GetFocus()), 102) << "a press takes the focus"; });
  EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, TestDialogProc, 0), 7);
  EXPECT_EQ(DialogHeard(), (std::vector<std::pair<UINT, int>>{{WM_INITDIALOG, 0}, {WM_COMMAND, 102}, {WM_COMMAND, 101}}));
}

}  // namespace
