// A stand-in program for the entry tests: kibbo's entry and main() over the
// simulated desktop. It prints what a static initialiser of the program saw
// of KIBBO_DESKTOP, KIBBO_SCALE and KIBBO_MONITOR and the command line
// WinMain received.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* Shown(const char* value) { return value ? value : "(unset)"; }

// An ordinary static initialiser, like the program's own (which calls Win32).
struct Seen {
  const char *desktop, *scale, *monitor;
};
const Seen atStaticInit = [] {
  Seen seen = {std::getenv("KIBBO_DESKTOP"), std::getenv("KIBBO_SCALE"), std::getenv("KIBBO_MONITOR")};
  std::printf("static-init\n");
  return seen;
}();

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  std::printf("desktop=%s\ncmdline=[%s]\nscale=%s\nmonitor=%s\n", Shown(atStaticInit.desktop),
              commandLine, Shown(atStaticInit.scale), Shown(atStaticInit.monitor));
  std::fflush(stdout);
  return 7;
}
