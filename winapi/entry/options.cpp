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
  std::string_view name;         // without the leading "--"
  std::string_view values[2];    // both empty: the option takes no value
  bool TakesValue() const { return !values[0].empty(); }
};

constexpr OptionRow kOptions[] = {
    {"help", {}},
    {"version", {}},
    {"desktop", {"see-through", "copy"}},  // the X11 host's two presentations
    {"autostart", {"on", "off"}},
};

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (row.name == name) return &row;
  return nullptr;
}

std::string Choices(const OptionRow& row) {
  return std::string(row.values[0]) + " or " + std::string(row.values[1]);
}

}  // namespace

KibboOptions ParseKibboOptions(const std::vector<std::string>& args) {
  KibboOptions out;
  bool help = false, version = false, autostart = false;
  auto fail = [&](std::string message) {
    out = KibboOptions{};
    out.action = KibboOptions::Error;
    out.error = std::move(message);
    return out;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-h") arg = "--help";
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {
      if (!arg.empty() && arg[0] == '-') return fail("unknown option '" + std::string(arg) + "'");
      return fail("unexpected argument '" + std::string(arg) + "'");
    }
    std::string_view name = arg.substr(2);
    std::string_view value;
    bool hasValue = false;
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
      value = args[++i];
    }
    if (row->TakesValue()) {
      if (value != row->values[0] && value != row->values[1])
        return fail("option '" + shown + "' takes " + Choices(*row) + ", not '" + std::string(value) + "'");
    }
    if (name == "help") {
      help = true;
    } else if (name == "version") {
      version = true;
    } else if (name == "desktop") {
      out.desktop = value;
    } else if (name == "autostart") {
      autostart = true;
      out.autostartOn = value == "on";
    }
  }
  if (!out.desktop.empty()) out.run.push_back("--desktop=" + out.desktop);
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
         "  --autostart on         start Kibbo whenever you log in (with the --desktop\n"
         "                         given here), through ~/.config/autostart/kibbo.desktop\n"
         "  --autostart off        stop starting Kibbo at login\n"
         "  -h, --help             show this help and exit\n"
         "  --version              show the version and exit\n";
}

std::string KibboVersionLine() { return "kibbo " KIBBO_VERSION "\n"; }

}  // namespace winapi
