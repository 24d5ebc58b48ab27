// The process's host on the Linux build: the X11 host on $DISPLAY, made on
// the program's first Win32 call and never destroyed. Start at TheHost.
#include <cstdio>
#include <cstdlib>

#include "handles.h"
#include "kernel32/process.h"
#include "x11host.h"

namespace winapi {

namespace {

Host* x11TheHost;

// Registered before the program's own exit handlers, so it runs after them:
// the trace ends, as on the simulated desktop, with the exit code and the GDI
// objects still alive.
void x11TraceExit() {
  x11TheHost->Trace("exit", {{"code", NotedExitCode()}, {"gdiObjects", CountGdiObjects()}});
}

}  // namespace

Host& TheHost() {
  if (!x11TheHost) {
    std::unique_ptr<Host> h = x11OpenHost(nullptr);
    if (!h) {
      const char* name = std::getenv("DISPLAY");
      std::fprintf(stderr, "kibbo: cannot open the X display \"%s\"\n", name ? name : "");
      std::exit(1);
    }
    x11TheHost = h.release();
    std::atexit(x11TraceExit);
  }
  return *x11TheHost;
}

}  // namespace winapi
