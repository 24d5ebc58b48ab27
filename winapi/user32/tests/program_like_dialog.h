// The options dialog's procedure as the program starts it, for the layer's
// dialog tests: the topmost box checked and the logo on its button.
#pragma once
#include <windows.h>

namespace probes {

inline INT_PTR CALLBACK ProgramLikeProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  SendMessageA(GetDlgItem(dialog, 104), BM_SETCHECK, BST_CHECKED, 0);
  HANDLE logo = LoadImageA(nullptr, "ZBMARKB", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
  SendMessageA(GetDlgItem(dialog, 103), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo));
  return TRUE;
}

}  // namespace probes
