// Starting kibbo at login: where the autostart entry lives, what it says, and
// writing it safely. Start at WriteFileAtomically.
#include "entry/autostart.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace winapi {

namespace {

// Length of the UTF-8 sequence at s[i], or 0 when it is not valid UTF-8.
size_t Utf8Length(std::string_view s, size_t i) {
  // Finds the sequence length from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2,
  // 1110xxxx is 3, 11110xxx is 4. A continuation byte or anything from 0xF8 up gives 0. For 0xE7,
  // 0xE7 >> 4 is 14, so 3 bytes.
  unsigned char c = s[i];
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  // Keeps only the lead byte's payload bits: 0x7f >> 2 is 0x1f for 2 bytes, 0x0f for 3 bytes and
  // 0x07 for 4 bytes.
  unsigned cp = n == 1 ? c : c & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char t = s[i + k];
    // Each following byte must have the form 10xxxxxx.
    if ((t >> 6) != 2) return 0;
    cp = cp << 6 | (t & 0x3f);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin[n] is the smallest code point that needs n bytes. A value below it could have been
  // written shorter, so it is refused.
  if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

// The characters that make a word need quotes in an Exec line.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// The characters that must be escaped with a backslash inside those quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// Reads errno when it is called, so call it straight after the failing call, before anything else
// can change errno.
std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Creates each prefix that ends before a '/', and then the whole path. For "/a/b" it creates "/a"
// and then "/a/b". Starting at 1 skips the empty prefix in front of a leading '/'.
bool MakeFolders(const std::string& dir, std::string& error) {
  for (size_t slash = 1; slash <= dir.size(); ++slash) {
    if (slash != dir.size() && dir[slash] != '/') continue;
    std::string part = dir.substr(0, slash);
    // EEXIST is accepted so that existing folders pass. A file of that name gives EEXIST too, so
    // the stat below rejects it.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = ErrnoText("cannot make the folder", part);
      return false;
    }
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // Set in both failure cases, so the message always gives "Not a directory" as the reason.
    errno = ENOTDIR;
    error = ErrnoText("cannot use the folder", dir);
    return false;
  }
  return true;
}

}  // namespace

// Each word is checked whole before any of it is quoted, so a bad word fails without writing a
// partly quoted word.
bool DesktopEntryExec(const std::vector<std::string>& words, std::string& exec, std::string& error) {
  if (words.empty() || words[0].empty()) {
    error = "no program to start";
    return false;
  }
  exec.clear();
  for (const std::string& word : words) {
    for (size_t i = 0; i < word.size();) {
      size_t n = Utf8Length(word, i);
      if (n == 0) {
        error = "'" + word + "' is not UTF-8 text";
        return false;
      }
      // Tab and newline are refused here, although kReserved also lists them.
      if (n == 1 && (static_cast<unsigned char>(word[i]) < 0x20 || word[i] == 0x7f)) {
        error = "'" + word + "' holds a control character";
        return false;
      }
      i += n;
    }
    // An empty word is quoted so that it survives as "" and is not lost between two spaces.
    bool quote = word.empty() || word.find_first_of(kReserved) != std::string::npos;
    std::string quoted = quote ? "\"" : "";
    for (char c : word) {
      if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
      quoted += c;
    }
    if (quote) quoted += '"';
    // The value is a string: its backslashes are escaped once more. A literal
    // % is %% so that it is not read as a field code.
    if (!exec.empty()) exec += ' ';
    // The second layer of escaping. The word a\b is quoted as "a\\b" and written as "a\\\\b". The
    // word $x becomes "\$x" and then "\\$x".
    for (char c : quoted) {
      if (c == '\\') exec += "\\\\";
      else if (c == '%') exec += "%%";
      else exec += c;
    }
  }
  return true;
}

std::string AutostartEntryPath(std::string& error) {
  std::string config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored. The fallback tries HOME first and then the
  // passwd entry, and each must be absolute.
  if (xdg && xdg[0] == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] == '/' ? home : "";
    if (h.empty()) {
      if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
    }
    if (h.empty()) {
      error = "cannot find your configuration folder: neither XDG_CONFIG_HOME nor HOME is set";
      return "";
    }
    config = h + "/.config";
  }
  while (config.size() > 1 && config.back() == '/') config.pop_back();
  return config + "/autostart/kibbo.desktop";
}

std::string AutostartEntryText(const std::string& exec) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kibbo\n"
         "Comment=A small dog that lives on your desktop\n"
         "Exec=" + exec + "\n"
         "Icon=kibbo\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  size_t slash = path.rfind('/');
  // The path needs a '/' and a file name after it. When the path is "/name", dir is empty and the
  // temporary file goes in "/".
  if (slash == std::string::npos || slash + 1 == path.size()) {
    error = "not a file path: " + path;
    return false;
  }
  std::string dir = path.substr(0, slash);
  if (!dir.empty() && !MakeFolders(dir, error)) return false;
  // The hidden temporary file sits in the same folder as the target, so rename replaces the target
  // on one filesystem and never leaves it half written.
  std::string temp = dir + "/." + path.substr(slash + 1) + ".XXXXXX";
  // mkstemp fills in the XXXXXX in place and creates the file private to its owner. fchmod then
  // gives the usual 0644, which the umask does not touch.
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = ErrnoText("cannot write in", dir.empty() ? "/" : dir);
    return false;
  }
  bool ok = fchmod(fd, 0644) == 0;
  // Repeats for short writes and retries on EINTR. A write that returns 0 counts as a failure, so
  // the loop cannot spin.
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The data reaches the disk before rename makes it visible.
  ok = ok && fsync(fd) == 0;
  if (!ok) error = ErrnoText("cannot write", temp);
  // A close error is reported only if nothing failed earlier, so the first reason is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = ErrnoText("cannot write", temp);
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = ErrnoText("cannot write", path);
  }
  // On any failure the temporary file is removed, and an old entry stays as it was.
  if (!ok) unlink(temp.c_str());
  return ok;
}

int RemoveAutostartEntry(const std::string& path, std::string& error) {
  // A path that names a folder fails with an error other than ENOENT, so the result is -1, not 0.
  if (unlink(path.c_str()) == 0) return 1;
  if (errno == ENOENT) return 0;
  error = ErrnoText("cannot remove", path);
  return -1;
}

}  // namespace winapi
