// Reading kibbo's options: a table of the options with their values, walked
// once over the arguments. Start at ParseKibboOptions.
#include "entry/options.h"

#include <string_view>

#ifndef KIBBO_VERSION
#error "KIBBO_VERSION comes from the build (the CMake project version)"
#endif

namespace winapi {

namespace {

// The table is constant-initialised: it is read before any ordinary static
// initialiser has run, so nothing in it may need one.
struct OptionRow {
  // Flag takes no value, Choice takes one of values[0] and values[1], Scale takes a whole number,
  // and Name takes free text.
  enum Kind { Flag, Choice, Scale, Name };
  std::string_view name;         // without the leading "--"
  Kind kind;
  std::string_view values[2];    // a Choice's two values
  bool TakesValue() const { return kind != Flag; }
};

// Accepts allows at most two digits, so this limit must stay below 100.
constexpr int kMaxScale = 16;  // as the X11 host takes it (KIBBO_SCALE)

// FindOption compares whole names only, so abbreviations such as --desk are unknown options.
constexpr OptionRow kOptions[] = {
    {"help", OptionRow::Flag, {}},
    {"version", OptionRow::Flag, {}},
    {"desktop", OptionRow::Choice, {"see-through", "copy"}},  // the X11 host's two presentations
    {"scale", OptionRow::Scale, {}},    // every pixel of the program's drawn N x N
    {"monitor", OptionRow::Name, {}},   // the RandR monitor the program's screen is
    {"autostart", OptionRow::Choice, {"on", "off"}},
};

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (row.name == name) return &row;
  return nullptr;
}

// What an option takes, as its messages say it.
std::string Choices(const OptionRow& row) {
  // Called only for rows that take a value, so the default branch handles Choice rows and never
  // Flag rows.
  switch (row.kind) {
    case OptionRow::Scale: return "a whole number from 1 to " + std::to_string(kMaxScale);
    case OptionRow::Name: return "a monitor's name (xrandr --listmonitors)";
    default: return std::string(row.values[0]) + " or " + std::string(row.values[1]);
  }
}

bool Accepts(const OptionRow& row, std::string_view value) {
  switch (row.kind) {
    case OptionRow::Flag: return true;
    case OptionRow::Choice: return value == row.values[0] || value == row.values[1];
    // A leading '-' is refused, so "--monitor --scale 2" reports a bad monitor value and does not
    // silently take "--scale" as the name.
    case OptionRow::Name: return !value.empty() && value[0] != '-';
    case OptionRow::Scale: {
      // Empty values, leading zeros and more than two digits are refused before the number is
      // read. "0", "07" and "100" fail here; "17" fails at the range check.
      if (value.empty() || value.size() > 2 || value[0] == '0') return false;
      int n = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
      }
      return n >= 1 && n <= kMaxScale;
    }
  }
  // Reached only if a Kind is added without a case above.
  return false;
}

}  // namespace

KibboOptions ParseKibboOptions(const std::vector<std::string>& args) {
  KibboOptions out;
  bool help = false, version = false, autostart = false;
  // The lambda resets out, so no value parsed before the error reaches the caller. The Error
  // result carries only the message.
  auto fail = [&](std::string message) {
    out = KibboOptions{};
    out.action = KibboOptions::Error;
    out.error = std::move(message);
    return out;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-h") arg = "--help";
    // Covers "", "-" and "--". The rest of the check splits bad arguments into two messages: "-x"
    // is an unknown option, and "foo" is an unexpected argument.
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {
      if (!arg.empty() && arg[0] == '-') return fail("unknown option '" + std::string(arg) + "'");
      return fail("unexpected argument '" + std::string(arg) + "'");
    }
    std::string_view name = arg.substr(2);
    std::string_view value;
    bool hasValue = false;
    // Splits at the first '=', so "--monitor=a=b" gives the value "a=b". "--desktop=" has an empty
    // value, which Accepts then refuses.
    if (size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    const OptionRow* row = FindOption(name);
    std::string shown = "--" + std::string(name);
    if (!row) return fail("unknown option '" + shown + "'");
    if (!row->TakesValue()) {
      if (hasValue) return fail("option '" + shown + "' takes no value");
    } else if (!hasValue) {
      if (i + 1 == args.size()) return fail("option '" + shown + "' needs a value: " + Choices(*row));
      // Takes the next argument as it is, even when it starts with "--"; Accepts decides whether
      // it is valid.
      value = args[++i];
    }
    if (row->TakesValue() && !Accepts(*row, value))
      return fail("option '" + shown + "' takes " + Choices(*row) + ", not '" + std::string(value) + "'");
    // A repeated option overwrites the earlier value. help and version are only noted here; which
    // action wins is settled after the loop.
    if (name == "help") {
      help = true;
    } else if (name == "version") {
      version = true;
    } else if (name == "desktop") {
      out.desktop = value;
    } else if (name == "scale") {
      out.scale = value;
    } else if (name == "monitor") {
      out.monitor = value;
    } else if (name == "autostart") {
      autostart = true;
      out.autostartOn = value == "on";
    }
  }
  // run is rebuilt from the final values, in a fixed order and in --name=value form, however the
  // options were written.
  if (!out.desktop.empty()) out.run.push_back("--desktop=" + out.desktop);
  if (!out.scale.empty()) out.run.push_back("--scale=" + out.scale);
  if (!out.monitor.empty()) out.run.push_back("--monitor=" + out.monitor);
  out.action = help        ? KibboOptions::Help
               : version   ? KibboOptions::Version
               : autostart ? KibboOptions::Autostart
                           : KibboOptions::Run;
  return out;
}

std::string KibboUsage() {
  return "Usage: kibbo [OPTION]...\n"
         "Kibbo, a small dog that lives on your X11 desktop. Right-click the dog for its\n"
         "options; the dialog's \xe4\xb8\x8d\xe7\x8e\xa9\xe4\xba\x86 (Quit) button ends it, "
         "and so do Ctrl+C and kill.\n"
         "\n"
         "Options:\n"
         "  --desktop=see-through  the desktop shows through around the dog (the default)\n"
         "  --desktop=copy         the dog's window shows a copy of the desktop under it\n"
         "  --scale=N              draw every pixel of the dog N x N (1 to 16; by default\n"
         "                         from the desktop's Xft.dpi, dpi/96 rounded)\n"
         "  --monitor=NAME         live on this monitor (xrandr --listmonitors; by\n"
         "                         default the primary one)\n"
         "  --autostart on         start Kibbo whenever you log in (with the --desktop,\n"
         "                         --scale and --monitor given here), through\n"
         "                         ~/.config/autostart/kibbo.desktop\n"
         "  --autostart off        stop starting Kibbo at login\n"
         "  -h, --help             show this help and exit\n"
         "  --version              show the version and exit\n";
}

// KIBBO_VERSION must be a string literal, because it is joined to the neighbouring literals at
// compile time.
std::string KibboVersionLine() { return "kibbo " KIBBO_VERSION "\n"; }

}  // namespace winapi
