// The layer's own main(): it hands the program its WinMain arguments and ends
// the process through exit() with WinMain's result, so the program's exit
// handlers run while the layer and its host are still alive.
#include <cstdlib>
#include <string>

#include "host.h"
#include "kernel32/process.h"
#include "windows.h"

int main() {
  // The host is normally up already (the program's static initialisers call
  // Win32); asking for it here also makes the linker bring it in.
  winapi::TheHost();
  static std::string commandLine = winapi::CommandLineTail();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  int result = WinMain(instance, nullptr, commandLine.data(), SW_SHOWDEFAULT);
  winapi::NoteExitCode(result);
  std::exit(result);
}
