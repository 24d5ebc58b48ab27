// A stand-in program for the entry tests: kibbo's entry and main() over the
// simulated desktop. It prints what a static initialiser of the program saw
// of KIBBO_DESKTOP and the command line WinMain received.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// An ordinary static initialiser, like the program's own (which calls Win32).
const char* desktopAtStaticInit = [] {
  const char* value = std::getenv("KIBBO_DESKTOP");
  std::printf("static-init\n");
  return value;
}();

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  std::printf("desktop=%s\ncmdline=[%s]\n", desktopAtStaticInit ? desktopAtStaticInit : "(unset)",
              commandLine);
  std::fflush(stdout);
  return 7;
}
