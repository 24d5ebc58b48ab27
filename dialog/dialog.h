// The options dialog (dialog/options.cpp) and the home page launcher
// (dialog/homepage.cpp), with the control ids of the MYDIALOG template.
#pragma once
#include <windows.h>

// Control ids of MYDIALOG that the dialog procedure handles.
constexpr int MUTE_BOX = 100;         // "靜音": checked while the pet is muted
constexpr int CONTINUE_BUTTON = 101;  // "繼續亂跑": close the dialog
constexpr int QUIT_BUTTON = 102;      // "不玩了": close the dialog and end the program
constexpr int LOGO_BUTTON = 103;      // shows ZBMARKB; opens the maker's web page
constexpr int TOPMOST_BOX = 104;      // "最上層顯示": checked while the pet stays on top

// Host name of the maker's web site, appended to the browser's command. The
// build names it; this default stands when it does not.
#ifndef KIBBO_HOMEPAGE
#define KIBBO_HOMEPAGE "kibbo.dogpaw.example"
#endif
inline constexpr char HOME_PAGE_HOST[] = KIBBO_HOMEPAGE;

// Size of the launcher's two buffers, terminator included.
constexpr int LAUNCH_BUFFER_SIZE = 128;

// The dialog procedure of MYDIALOG.
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Frees the logo bitmap that the last opening of the dialog loaded. Called once
// DialogBoxParamA has returned, when the button no longer shows it.
void ReleaseDialogLogo();

// Opens the maker's web page with the browser that opens .htm files.
void OpenHomePage();

// Turns an open command into the command to start: cuts its trailing argument
// (everything after its last space at position 1 or later) and appends two
// spaces and host. False, with nothing to start, when command holds no
// terminator within its 128 bytes or the result would not fit in them.
bool BuildLaunchCommand(char command[LAUNCH_BUFFER_SIZE], const char* host);
