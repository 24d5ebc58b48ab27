// kibbo's option table, read in-process: every option in both spellings, the
// precedence between them, and one message per kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/options.h"

namespace winapi {
namespace {

using A = KibboOptions::Action;

// One row of the parse table; a row's expectations are checked only for the actions named in its
// field comments, so the others can hold anything.
struct ParseCase {
  std::vector<std::string> args;
  A action;
  std::string desktop;   // for Run and Autostart
  bool autostartOn;      // for Autostart
  std::string error;     // for Error
  // Defaulted so that rows written with five values expect no scale and no monitor.
  std::string scale = "", monitor = "";  // for Run and Autostart
};

// The table shows the precedence rules: a repeated option keeps its last value, --help outranks
// --version, --version outranks --autostart, and any mistake outranks both, as in --help followed
// by --bark.
TEST(KibboOptions, ReadsEachOptionAndReportsEachMistake) {
  // An option that needs a value takes the next argument even when it looks like an option, so
  // --desktop --help reports '--help' as a bad value rather than asking for help.
  const ParseCase cases[] = {
      {{}, A::Run, "", false, ""},
      {{"--desktop=copy"}, A::Run, "copy", false, ""},
      {{"--desktop", "see-through"}, A::Run, "see-through", false, ""},
      {{"--desktop=copy", "--desktop=see-through"}, A::Run, "see-through", false, ""},
      {{"--help"}, A::Help, "", false, ""},
      {{"-h"}, A::Help, "", false, ""},
      {{"--version"}, A::Version, "", false, ""},
      {{"--version", "--help"}, A::Help, "", false, ""},
      {{"--autostart", "on"}, A::Autostart, "", true, ""},
      {{"--autostart=off"}, A::Autostart, "", false, ""},
      {{"--desktop=copy", "--autostart", "on"}, A::Autostart, "copy", true, ""},
      {{"--autostart=on", "--version"}, A::Version, "", false, ""},
      {{"--bark"}, A::Error, "", false, "unknown option '--bark'"},
      {{"-x"}, A::Error, "", false, "unknown option '-x'"},
      {{"--"}, A::Error, "", false, "unknown option '--'"},
      {{"--=copy"}, A::Error, "", false, "unknown option '--'"},
      {{"scenario.json"}, A::Error, "", false, "unexpected argument 'scenario.json'"},
      {{"--desktop"}, A::Error, "", false, "option '--desktop' needs a value: see-through or copy"},
      {{"--desktop=glass"}, A::Error, "", false, "option '--desktop' takes see-through or copy, not 'glass'"},
      {{"--desktop="}, A::Error, "", false, "option '--desktop' takes see-through or copy, not ''"},
      {{"--desktop", "--help"}, A::Error, "", false, "option '--desktop' takes see-through or copy, not '--help'"},
      {{"--autostart"}, A::Error, "", false, "option '--autostart' needs a value: on or off"},
      {{"--autostart", "yes"}, A::Error, "", false, "option '--autostart' takes on or off, not 'yes'"},
      {{"--version=2"}, A::Error, "", false, "option '--version' takes no value"},
      {{"--help", "--bark"}, A::Error, "", false, "unknown option '--bark'"},
      {{"--scale=2"}, A::Run, "", false, "", "2"},
      {{"--scale", "16", "--monitor", "DP-1"}, A::Run, "", false, "", "16", "DP-1"},
      {{"--scale=3", "--scale=1"}, A::Run, "", false, "", "1"},
      {{"--monitor=HDMI-A-0", "--desktop=copy"}, A::Run, "copy", false, "", "", "HDMI-A-0"},
      {{"--scale=2", "--monitor=L", "--autostart=on"}, A::Autostart, "", true, "", "2", "L"},
      {{"--scale"}, A::Error, "", false, "option '--scale' needs a value: a whole number from 1 to 16"},
      {{"--scale=0"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not '0'"},
      {{"--scale=-2"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not '-2'"},
      {{"--scale=17"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not '17'"},
      {{"--scale=99999999999"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not '99999999999'"},
      {{"--scale=1.5"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not '1.5'"},
      {{"--scale=02"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not '02'"},
      {{"--scale", "big"}, A::Error, "", false, "option '--scale' takes a whole number from 1 to 16, not 'big'"},
      {{"--monitor"}, A::Error, "", false, "option '--monitor' needs a value: a monitor's name (xrandr --listmonitors)"},
      {{"--monitor="}, A::Error, "", false, "option '--monitor' takes a monitor's name (xrandr --listmonitors), not ''"},
      {{"--monitor", "--help"}, A::Error, "", false, "option '--monitor' takes a monitor's name (xrandr --listmonitors), not '--help'"},
  };
  // Each row runs in one loop, with its arguments bracketed into the trace, so that a failure
  // names its row, e.g. [--scale][big].
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    // The arguments are given without a program name in front.
    KibboOptions o = ParseKibboOptions(c.args);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.error, c.error);
    // For Help, Version and Error the table holds no expectations for these fields, so they are
    // checked only when the pet would run or write its autostart entry.
    if (c.action == A::Run || c.action == A::Autostart) {
      EXPECT_EQ(o.desktop, c.desktop);
      EXPECT_EQ(o.scale, c.scale);
      EXPECT_EQ(o.monitor, c.monitor);
    }
    // autostartOn matters only for Autostart; a row such as --autostart=on then --version ends as
    // Version, and its flag is left unchecked.
    if (c.action == A::Autostart) {
      EXPECT_EQ(o.autostartOn, c.autostartOn);
    }
  }
}

// run holds the options a started pet is given: --autostart is dropped and the rest are rewritten
// as --name=value.
TEST(KibboOptions, AStartedPetKeepsOnlyItsDesktopScaleAndMonitor) {
  EXPECT_EQ(ParseKibboOptions({"--desktop", "copy", "--autostart=on"}).run,
            (std::vector<std::string>{"--desktop=copy"}));
  // The second call gives --monitor before --scale, yet run lists --scale first, so the order of
  // run does not follow the order typed.
  EXPECT_EQ(ParseKibboOptions({"--monitor", "DP-2", "--autostart=on", "--scale", "3"}).run,
            (std::vector<std::string>{"--scale=3", "--monitor=DP-2"}));
  // With only --autostart given, nothing is left over to pass on.
  EXPECT_TRUE(ParseKibboOptions({"--autostart=on"}).run.empty());
}

// Only checks that each piece appears somewhere in the usage text, not its layout or order.
TEST(KibboOptions, UsageNamesEveryOptionAndTheDefaultPresentation) {
  std::string usage = KibboUsage();
  for (const char* s : {"--desktop=see-through", "--desktop=copy", "(the default)", "--scale=N",
                        "Xft.dpi", "--monitor=NAME", "primary", "--autostart on",
                        "--autostart off", "--help", "--version", "\xe4\xb8\x8d\xe7\x8e\xa9\xe4\xba\x86"})
    EXPECT_NE(usage.find(s), std::string::npos) << s;
  // The version line is exactly "kibbo ", the version and a newline, the same text the process
  // test expects on standard output.
  EXPECT_EQ(KibboVersionLine(), "kibbo " KIBBO_VERSION "\n");
}

}  // namespace
}  // namespace winapi
