// The dialog manager with the real MYDIALOG template: controls by id, check
// marks set only by message, clicks and keys reaching the dialog procedure,
// other windows' timers running during the modal loop, EndDialog's result.
#include <gtest/gtest.h>

#include "user32/tests/test_window.h"

namespace {

std::vector<std::pair<UINT, int>>& DialogHeard() {
  static std::vector<std::pair<UINT, int>> heard;
  return heard;
}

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

TEST(Dialog, RunsModallyWhileOtherWindowsKeepTicking) {
  ResetWithClass(R"({"until": 5000, "events": [
      {"t": 300, "click": 100}, {"t": 400, "key": "Escape"}, {"t": 500, "click": 101}]})");
  DialogHeard().clear();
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
  ResetWithClass(R"({"events": [{"t": 100, "click": 100}, {"t": 200, "click": 101}]})");
  DialogHeard().clear();
  HWND checkedAtEnd = nullptr;
  static HWND* out;
  out = &checkedAtEnd;
  auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == 101) {
      // The click on the plain check box 100 left its mark alone.
      EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 100), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 104), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      *out = GetDlgItem(dialog, 104);
      EndDialog(dialog, 1);
    }
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(DialogBoxParamA(nullptr, "MYDIALOG", nullptr, proc, 0), 1);
  EXPECT_NE(checkedAtEnd, nullptr);
  EXPECT_FALSE(IsWindow(checkedAtEnd)) << "the dialog and its controls are gone afterwards";
  EXPECT_EQ(DialogBoxParamA(nullptr, "NODIALOG", nullptr, proc, 0), -1);
}

}  // namespace
