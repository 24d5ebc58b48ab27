// OptionsDlgProc, the right-click dialog: the mute and topmost switches act on
// the Pet through its setters, Continue and Quit close it, the logo opens the
// maker's web page. Start with the WM_COMMAND table at the bottom.
#include <windows.h>

#include "app/app.h"
#include "behaviour/pet.h"
#include "dialog/dialog.h"

namespace {
HBITMAP dialogLogo = nullptr;  // ZBMARKB as loaded by the showing dialog; freed after it closes

// An option's other value: 1 becomes 2, anything else becomes 1.
int Toggled(int option) { return option == OPTION_ON ? OPTION_OFF : OPTION_ON; }

// The mute box is checked while the sound is off, the opposite sense of the option.
WPARAM MuteCheck() { return soundOption == OPTION_ON ? BST_UNCHECKED : BST_CHECKED; }
WPARAM TopmostCheck() { return topmostOption == OPTION_ON ? BST_CHECKED : BST_UNCHECKED; }

// Both closing buttons clear dialogOpen first, so a later right click opens it again.
void CloseDialog(HWND dialog) {
  dialogOpen = 0;
  EndDialog(dialog, 1);
}
}  // namespace

void ReleaseDialogLogo() {
  if (dialogLogo != nullptr) DeleteObject(dialogLogo);
  dialogLogo = nullptr;
}

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND muteBox = GetDlgItem(dialog, MUTE_BOX);
  HWND topmostBox = GetDlgItem(dialog, TOPMOST_BOX);

  switch (message) {
    case WM_INITDIALOG:
      SendMessageA(muteBox, BM_SETCHECK, MuteCheck(), 0);
      SendMessageA(topmostBox, BM_SETCHECK, TopmostCheck(), 0);
      // A logo that cannot be loaded leaves the button blank.
      ReleaseDialogLogo();
      dialogLogo = static_cast<HBITMAP>(
          LoadImageA(appInstance, "ZBMARKB", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
      SendMessageA(GetDlgItem(dialog, LOGO_BUTTON), BM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(dialogLogo));
      return TRUE;  // the focus goes to the first tab stop, Continue

    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case MUTE_BOX:
          soundOption = Toggled(soundOption);
          pet.SetSoundMode(soundOption);
          SendMessageA(muteBox, BM_SETCHECK, MuteCheck(), 0);
          return TRUE;
        case CONTINUE_BUTTON:
          CloseDialog(dialog);
          return TRUE;
        case QUIT_BUTTON:
          CloseDialog(dialog);
          SendMessageA(appWindow, WM_DESTROY, wParam, lParam);
          return TRUE;
        case LOGO_BUTTON:
          OpenHomePage();  // the dialog stays open
          return TRUE;
        case TOPMOST_BOX:
          topmostOption = Toggled(topmostOption);
          pet.SetStacking(topmostOption);
          SendMessageA(topmostBox, BM_SETCHECK, TopmostCheck(), 0);
          return TRUE;
        default:
          return FALSE;  // IDOK, IDCANCEL (Escape, WM_CLOSE): only Continue and Quit close
      }

    default:
      return FALSE;
  }
}
