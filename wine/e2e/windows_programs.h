// Windows programs under Wine for the checks, over the test kit's child
// processes: run in the Traditional Chinese locale of the session (Wine takes
// the ANSI code page from it, KIBBO_WINE_LOCALE). Header only.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/process.h"

namespace wine_e2e {

// LC_ALL and LANG for Wine, when the session names a locale.
inline std::vector<std::string> WineEnvironment() {
  const char* locale = std::getenv("KIBBO_WINE_LOCALE");
  if (!locale) return {};
  return {std::string("LC_ALL=") + locale, std::string("LANG=") + locale};
}

// Runs a Windows program to its end under Wine, or kills it after `limitMs`.
inline testkit::Output RunWindows(const std::vector<std::string>& argv, int limitMs) {
  std::vector<std::string> withWine{"wine"};
  withWine.insert(withWine.end(), argv.begin(), argv.end());
  return testkit::Run(withWine, WineEnvironment(), limitMs);
}

// Starts a Windows program under Wine beside the checks; `log` receives its
// output and errors.
inline bool StartWindows(testkit::Process& p, const std::string& exe, const std::string& log) {
  return p.Start({"wine", exe}, WineEnvironment(), log);
}

}  // namespace wine_e2e
