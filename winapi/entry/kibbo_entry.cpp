// kibbo's command line, acted on before the program starts. The program's
// static initialisers already call Win32 (and so open the X display), so this
// runs as an ELF constructor of priority 101, ahead of every ordinary static
// constructor, with glibc's (argc, argv, envp). Linked into kibbo only:
// kibbo-sim and the tests read their arguments their own way.
// --help, --version and --autostart end the process here without a display;
// --desktop, --scale and --monitor are handed to the X11 host as KIBBO_DESKTOP,
// KIBBO_SCALE and KIBBO_MONITOR. The program still gets its whole command
// line in WinMain's lpCmdLine.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entry/autostart.h"
#include "entry/options.h"

namespace winapi {

namespace {

// The absolute path of this binary, as the autostart entry must start it.
std::string ThisProgram() {
  std::string path(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
  path.resize(static_cast<size_t>(n));
  return path;
}

int SetAutostart(const KibboOptions& options) {
  std::string error;
  std::string path = AutostartEntryPath(error);
  if (path.empty()) {
    std::fprintf(stderr, "kibbo: %s\n", error.c_str());
    return 1;
  }
  if (!options.autostartOn) {
    int removed = RemoveAutostartEntry(path, error);
    if (removed < 0) {
      std::fprintf(stderr, "kibbo: %s\n", error.c_str());
      return 1;
    }
    std::printf(removed ? "Kibbo no longer starts when you log in (removed %s).\n"
                        : "Kibbo was not set to start when you log in (%s does not exist).\n",
                path.c_str());
    return 0;
  }
  std::string program = ThisProgram();
  if (program.empty()) {
    std::fprintf(stderr, "kibbo: cannot tell where this program is (/proc/self/exe)\n");
    return 1;
  }
  std::vector<std::string> words = {program};
  words.insert(words.end(), options.run.begin(), options.run.end());
  std::string exec;
  if (!DesktopEntryExec(words, exec, error)) {
    std::fprintf(stderr, "kibbo: cannot start this program at login: %s\n", error.c_str());
    return 1;
  }
  if (!WriteFileAtomically(path, AutostartEntryText(exec), error)) {
    std::fprintf(stderr, "kibbo: %s\n", error.c_str());
    return 1;
  }
  std::printf("Kibbo starts when you log in (%s).\n", path.c_str());
  return 0;
}

__attribute__((constructor(101))) void KibboCommandLine(int argc, char** argv, char** /*envp*/) {
  std::vector<std::string> args;
  for (int i = 1; i < argc && argv && argv[i]; ++i) args.emplace_back(argv[i]);
  KibboOptions options = ParseKibboOptions(args);
  switch (options.action) {
    case KibboOptions::Error:
      std::fprintf(stderr, "kibbo: %s\n%s", options.error.c_str(), KibboUsage().c_str());
      std::exit(2);
    case KibboOptions::Help:
      std::fputs(KibboUsage().c_str(), stdout);
      std::exit(0);
    case KibboOptions::Version:
      std::fputs(KibboVersionLine().c_str(), stdout);
      std::exit(0);
    case KibboOptions::Autostart:
      std::exit(SetAutostart(options));
    case KibboOptions::Run:
      // The X11 host reads its presentation, scale and monitor from here when it opens.
      if (!options.desktop.empty()) setenv("KIBBO_DESKTOP", options.desktop.c_str(), 1);
      if (!options.scale.empty()) setenv("KIBBO_SCALE", options.scale.c_str(), 1);
      if (!options.monitor.empty()) setenv("KIBBO_MONITOR", options.monitor.c_str(), 1);
      break;
  }
}

}  // namespace

}  // namespace winapi
