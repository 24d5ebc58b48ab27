// Spies on three calls that WinMain and PetWndProc make, put between the
// program and the layer by the linker (--wrap, set for app_tests in
// cmake/program.cmake): what they were asked, and a switch to make the first two
// fail as Windows may. Start at Spies().
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace spies {

struct DefWindowCall {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;  // what DefWindowProcA answered
};

struct State {
  // RegisterClassExA: every class asked for, with its name copied.
  std::vector<WNDCLASSEXA> classes;
  std::vector<std::string> classNames;
  bool failRegisterClass = false;  // answer 0 without registering

  // CreateWindowExA: the arguments of every call.
  struct Window {
    DWORD exStyle;
    std::string className, windowName;
    DWORD style;
    int x, y, width, height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID param;
  };
  std::vector<Window> windows;
  bool failCreateWindow = false;  // answer null without creating

  std::vector<DefWindowCall> defWindowCalls;
  bool wrapped = false;  // set by any spied call: the link options are in place
};

// The one record; Reset() clears it (switches off, lists empty) but keeps `wrapped`.
State& Spies();
void Reset();

}  // namespace spies
