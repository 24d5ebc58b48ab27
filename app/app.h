// The application shell's globals and the pet window's procedure.
// WinMain and PetWndProc live in app/winmain.cpp.
#pragma once
#include <windows.h>

extern HINSTANCE appInstance;  // the program's module; stored once the pet window exists
extern HWND appWindow;         // the pet window; stored with appInstance
extern int buttonHeld;         // 1 between a left press and a left release on the pet window
extern int dialogOpen;         // 1 while the options dialog shows

// The pet window's procedure: every message goes on to DefWindowProcA.
LRESULT CALLBACK PetWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
