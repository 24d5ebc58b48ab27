// The process: its pseudo handle, its command line, WinExec and ExitProcess.
// WinExec splits a command line by the Windows rules (SplitCommandLine) and
// hands the words to the host, which starts the program without a shell.
#include "kernel32/process.h"

#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <iterator>

#include "host.h"
#include "kernel32/codepage.h"
#include "windows.h"

namespace winapi {

// The rules differ by part. For example, "C:\My App\p.exe" a\\\"b "c ""d"" e" splits into C:\My
// App\p.exe, then a\"b (three backslashes before a quote give one backslash and a literal quote),
// then c "d" e.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0, n = line.size();
  auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
  while (i < n && blank(i)) ++i;
  // An empty or all-blank line gives no words, which WinExec reports as file not found.
  if (i == n) return words;
  // The program name: quoted up to the next quote, else up to a blank. No escapes.
  std::string first;
  if (line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') first += line[i++];
    // An unclosed quote makes the rest of the line the program name.
    if (i < n) ++i;
  } else {
    while (i < n && !blank(i)) first += line[i++];
  }
  // Pushed even when empty (a line starting with ""), so WinExec rejects it by checking words[0].
  words.push_back(first);
  // The arguments: backslashes escape only a following quote; "" inside quotes is a quote.
  while (true) {
    while (i < n && blank(i)) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    // Blanks end a word only outside quotes.
    while (i < n && (quoted || !blank(i))) {
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        // 2n backslashes before a quote become n, and the quote then toggles quoting. 2n+1 become
        // n plus a literal quote.
        if (i < n && line[i] == '"') {
          word.append(slashes / 2, '\\');
          if (slashes % 2) {
            word += '"';
            ++i;
          }
        } else {
          // Backslashes not before a quote stay as they are, so a\\b keeps both.
          word.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          word += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word += line[i++];
      }
    }
    // A bare "" still pushes an empty argument.
    words.push_back(word);
  }
  return words;
}

const std::vector<std::string>& ProcessArguments() {
  // Built once from the NUL-separated /proc/self/cmdline. Each argument ends in NUL, so text after
  // the last NUL is dropped. If the file cannot be read, the list is empty.
  static const auto* args = [] {
    auto* v = new std::vector<std::string>;
    std::string all;
    if (FILE* in = std::fopen("/proc/self/cmdline", "rb")) {
      char chunk[512];
      for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) all.append(chunk, n);
      std::fclose(in);
    }
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\0') {
        v->push_back(all.substr(start, i - start));
        start = i + 1;
      }
    }
    return v;
  }();
  return *args;
}

namespace {
// A word with no blank or quote comes back bare. Any other word, including an empty one, is
// wrapped in quotes with each inner quote turned into \": say "hi" becomes "say \"hi\"".
std::string Quoted(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

// Joins arguments 1 and up with single spaces, each one passed through Quoted.
std::string CommandLineTail() {
  const auto& args = ProcessArguments();
  std::string tail;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) tail += ' ';
    tail += Quoted(args[i]);
  }
  return tail;
}

namespace {
// Stays 0 unless NoteExitCode is called.
int exitCode = 0;
}
void NoteExitCode(int code) { exitCode = code; }
int NotedExitCode() { return exitCode; }

}  // namespace winapi

using namespace winapi;

// The pseudo handle -1, not an entry of the handle table.
HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

DWORD WINAPI GetCurrentProcessId(void) { return TheHost().ProcessId(); }

LPSTR WINAPI GetCommandLineA(void) {
  // Built once and converted to CP950, so the returned pointer stays valid for the life of the
  // process.
  static std::string* line = [] {
    const auto& args = ProcessArguments();
    std::string all = args.empty() ? std::string() : Quoted(args[0]);
    std::string tail = CommandLineTail();
    if (!tail.empty()) all += " " + tail;
    return new std::string(Utf8ToAnsi(all));
  }();
  return line->data();
}

// The show mode is ignored. 33 is returned on success because Win32 callers treat any result above
// 31 as success.
UINT WINAPI WinExec(LPCSTR commandLine, UINT) {
  if (!commandLine) return ERROR_FILE_NOT_FOUND;
  std::string utf8 = AnsiToUtf8(commandLine);
  // Traced before splitting, so a rejected command still shows up.
  TheHost().Trace("exec", {{"command", utf8}});
  std::vector<std::string> words = SplitCommandLine(utf8);
  if (words.empty() || words[0].empty()) return ERROR_FILE_NOT_FOUND;
  return TheHost().StartProgram(words, utf8) ? 33 : ERROR_FILE_NOT_FOUND;
}

void WINAPI ExitProcess(UINT code) {
  // Noted first because std::exit does not return, so anything run during exit that asks
  // NotedExitCode sees this code.
  NoteExitCode(static_cast<int>(code));
  std::exit(static_cast<int>(code));
}
