// kibbo's own command line on Linux: the options it takes before the program
// starts, read into what to do. Start at ParseKibboOptions; kibbo_entry.cpp
// acts on the result before any static initialiser of the program runs.
#pragma once
#include <string>
#include <vector>

namespace winapi {

struct KibboOptions {
  enum Action { Run, Help, Version, Autostart, Error };
  Action action = Run;
  std::string desktop;           // "see-through" or "copy"; empty when not given
  std::string scale;             // a whole number from 1 to 16, as given; empty when not given
  std::string monitor;           // a RandR monitor's name; empty when not given
  bool autostartOn = false;      // for Autostart: write the entry (true) or remove it
  std::vector<std::string> run;  // the options a started pet keeps (for the autostart entry)
  std::string error;             // for Error: one line, without the program name
};

// The arguments after the program name, in order. Every option may be given
// as --name=value or --name value; a later one wins over an earlier one.
// --help wins over --version, which wins over --autostart; any error wins over all.
KibboOptions ParseKibboOptions(const std::vector<std::string>& args);

// What --help prints (the usage, also printed after an error) and --version.
std::string KibboUsage();
std::string KibboVersionLine();

}  // namespace winapi
