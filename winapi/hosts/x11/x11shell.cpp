// The X11 host's ties to the desktop session: starting programs, and the
// read-only HKEY_CLASSES_ROOT view of the web browser built from the XDG rules.
// Start at x11ClassesRootValue; x11DefaultHandler follows the mimeapps.list rules.
#include "x11host.h"

#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <map>
#include <set>

extern char** environ;

namespace winapi {

namespace {

constexpr std::string_view kCommandSuffix = "\\shell\\open\\command";

// One key file (mimeapps.list, mimeinfo.cache, a .desktop file): group → key → value.
using X11KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// One line without its newline; false at the end of the file.
bool x11ReadLine(FILE* in, std::string& line) {
  line.clear();
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, in)) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      return true;
    }
  }
  return !line.empty();
}

X11KeyFile x11ReadKeyFile(const std::string& path) {
  X11KeyFile kf;
  FILE* in = std::fopen(path.c_str(), "r");
  if (!in) return kf;
  std::string line, group;
  while (x11ReadLine(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    value.erase(0, value.find_first_not_of(' '));
    kf[group].emplace(key, value);  // the first occurrence counts
  }
  std::fclose(in);
  return kf;
}

std::vector<std::string> x11Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = std::min(s.find(sep, start), s.size());
    if (end > start) out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string x11Lookup(const X11KeyFile& kf, const char* group, const std::string& key) {
  auto g = kf.find(group);
  if (g == kf.end()) return {};
  auto k = g->second.find(key);
  return k == g->second.end() ? std::string() : k->second;
}

std::string x11Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// $XDG_..._HOME and then $XDG_..._DIRS, with the defaults of the base directory rules.
std::vector<std::string> x11BaseDirs(const char* homeVar, const char* homeDefault,
                                     const char* dirsVar, const char* dirsDefault) {
  std::vector<std::string> dirs;
  std::string home = x11Env(homeVar);
  if (home.empty() || home[0] != '/') home = x11Env("HOME") + homeDefault;
  dirs.push_back(home);
  std::string list = x11Env(dirsVar);
  for (std::string& d : x11Split(list.empty() ? dirsDefault : list, ':'))
    if (d[0] == '/') dirs.push_back(d);
  return dirs;
}

std::vector<std::string> x11DataDirs() {
  return x11BaseDirs("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS",
                     "/usr/local/share:/usr/share");
}

// The mimeapps.list files, most important first: the desktop's own list
// before the common one in each directory, configuration before data.
std::vector<std::string> x11MimeAppsLists() {
  std::vector<std::string> desktops;
  for (std::string d : x11Split(x11Env("XDG_CURRENT_DESKTOP"), ':')) {
    std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
    desktops.push_back(d);
  }
  std::vector<std::string> lists;
  auto add = [&](const std::string& dir) {
    for (const std::string& d : desktops) lists.push_back(dir + "/" + d + "-mimeapps.list");
    lists.push_back(dir + "/mimeapps.list");
  };
  for (const std::string& dir :
       x11BaseDirs("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"))
    add(dir);
  for (const std::string& dir : x11DataDirs()) add(dir + "/applications");
  return lists;
}

// The .desktop file of a desktop-file id: applications/<id>, or a file in a
// subdirectory whose path with '/' as '-' is the id. The first data directory
// that has it decides; a Hidden entry there means the application is gone.
std::string x11DesktopFile(const std::string& id) {
  namespace fs = std::filesystem;
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
    return {};
  for (const std::string& dir : x11DataDirs()) {
    fs::path apps = fs::path(dir) / "applications";
    std::string found;
    std::error_code ec;
    if (fs::is_regular_file(apps / id, ec)) {
      found = apps / id;
    } else if (id.find('-') != std::string::npos && fs::is_directory(apps, ec)) {
      for (auto it = fs::recursive_directory_iterator(apps, ec);
           !ec && it != fs::recursive_directory_iterator() && found.empty(); it.increment(ec)) {
        if (it.depth() > 2) it.disable_recursion_pending();
        std::string rel = fs::relative(it->path(), apps, ec).string();
        std::replace(rel.begin(), rel.end(), '/', '-');
        if (rel == id && it->is_regular_file(ec)) found = it->path();
      }
    }
    if (found.empty()) continue;
    X11KeyFile kf = x11ReadKeyFile(found);
    return x11Lookup(kf, "Desktop Entry", "Hidden") == "true" ? std::string() : found;
  }
  return {};
}

// The default application of a MIME type: the first installed entry of
// [Default Applications] in the most important list that names one; else the
// first installed [Added Associations] entry, then mimeinfo.cache, leaving
// out what a list of equal or greater importance [Removed Associations].
std::string x11DefaultHandler(const std::string& mime) {
  std::vector<X11KeyFile> lists;
  for (const std::string& path : x11MimeAppsLists()) lists.push_back(x11ReadKeyFile(path));
  for (const X11KeyFile& kf : lists)
    for (const std::string& id : x11Split(x11Lookup(kf, "Default Applications", mime), ';'))
      if (!x11DesktopFile(id).empty()) return id;
  std::set<std::string> removed;
  for (const X11KeyFile& kf : lists) {
    for (const std::string& id : x11Split(x11Lookup(kf, "Removed Associations", mime), ';'))
      removed.insert(id);
    for (const std::string& id : x11Split(x11Lookup(kf, "Added Associations", mime), ';'))
      if (!removed.count(id) && !x11DesktopFile(id).empty()) return id;
  }
  for (const std::string& dir : x11DataDirs()) {
    X11KeyFile cache = x11ReadKeyFile(dir + "/applications/mimeinfo.cache");
    for (const std::string& id : x11Split(x11Lookup(cache, "MIME Cache", mime), ';'))
      if (!removed.count(id) && !x11DesktopFile(id).empty()) return id;
  }
  return {};
}

bool x11EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One argument as the Windows rules read it back (CommandLineToArgv):
// quoted when it holds blanks or quotes, backslashes doubled before a quote.
std::string x11QuoteArg(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      slashes++;
      continue;
    }
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

}  // namespace

// An Exec value (desktop entry rules: string escapes, then quoting, then
// field codes) as a Windows command line. The file or URL code (%f %F %u %U)
// becomes a trailing "%1" wherever it stood, and one is added when the line
// has none, as GIO appends the address then; the launcher cuts that last
// argument off and puts the address in its place. Other field codes go.
std::string x11ExecToCommandLine(std::string_view exec) {
  std::string s;
  for (size_t i = 0; i < exec.size(); i++) {
    char c = exec[i];
    if (c == '\\' && i + 1 < exec.size()) {
      char n = exec[i + 1];
      const char* plain = n == 's' ? " " : n == 'n' ? "\n" : n == 't' ? "\t" : n == 'r' ? "\r"
                                      : n == '\\' ? "\\" : nullptr;
      if (plain) {
        s += plain;
        i++;
        continue;
      }
    }
    s += c;
  }
  std::vector<std::string> tokens;
  std::string cur;
  bool inQuotes = false, inToken = false;
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (inQuotes) {
      if (c == '\\' && i + 1 < s.size() && std::strchr("\"`$\\", s[i + 1]))
        cur += s[++i];
      else if (c == '"')
        inQuotes = false;
      else
        cur += c;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inToken) tokens.push_back(cur);
      cur.clear();
      inToken = false;
    } else {
      inToken = true;
      if (c == '"')
        inQuotes = true;
      else
        cur += c;
    }
  }
  if (inToken) tokens.push_back(cur);

  std::string line;
  for (const std::string& t : tokens) {
    std::string arg;
    bool file = false, codes = false;
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] != '%' || i + 1 == t.size()) {
        arg += t[i];
        continue;
      }
      char code = t[++i];
      if (code == '%') {
        arg += '%';
        continue;
      }
      codes = true;
      file |= std::strchr("fFuU", code) != nullptr;
    }
    if (file || (codes && arg.empty())) continue;
    if (!line.empty()) line += ' ';
    line += x11QuoteArg(arg);
  }
  if (line.empty()) return {};
  return line + " \"%1\"";
}

// HKEY_CLASSES_ROOT as far as the launcher reads it: ".htm" names the
// desktop-file id of the default handler of text/html, and
// "<id>\shell\open\command" that application's command line.
bool x11ClassesRootValue(std::string_view keyPath, std::string& value) {
  if (x11EqualsNoCase(keyPath, ".htm") || x11EqualsNoCase(keyPath, ".html")) {
    value = x11DefaultHandler("text/html");
    return !value.empty();
  }
  if (keyPath.size() <= kCommandSuffix.size() ||
      !x11EqualsNoCase(keyPath.substr(keyPath.size() - kCommandSuffix.size()), kCommandSuffix))
    return false;
  std::string path =
      x11DesktopFile(std::string(keyPath.substr(0, keyPath.size() - kCommandSuffix.size())));
  if (path.empty()) return false;
  std::string exec = x11Lookup(x11ReadKeyFile(path), "Desktop Entry", "Exec");
  value = x11ExecToCommandLine(exec);
  return !value.empty();
}

bool X11Host::ClassesRootValue(std::string_view keyPath, std::string& value) {
  return x11ClassesRootValue(keyPath, value);
}

// The view is built from the user's files, not a registry the user may change.
bool X11Host::ClassesRootWritable() { return false; }

// Starts the program in its own session with default signal handling; the
// child is reaped in WaitEvent.
bool X11Host::StartProgram(const std::vector<std::string>& argv) {
  if (dead_ || argv.empty() || argv[0].empty()) return false;
  ReapChildren();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  children_.push_back(pid);
  return true;
}

}  // namespace winapi
