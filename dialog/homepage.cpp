// OpenHomePage: finds the browser through the .htm file association, cuts the
// file placeholder off its open command, appends the maker's host name and starts
// it. Start with OpenHomePage; BuildLaunchCommand is the pure text step.
#include <windows.h>

#include "dialog/dialog.h"

namespace {
constexpr char HTM_KEY[] = ".htm";                          // the class of .htm files
constexpr char OPEN_COMMAND_SUFFIX[] = "\\shell\\open\\command";  // 19 characters
constexpr char APPENDED_GAP[] = "  ";  // two spaces between the cut command and the host
constexpr int LONGEST_CLASS_NAME =
    LAUNCH_BUFFER_SIZE - 1 - static_cast<int>(sizeof OPEN_COMMAND_SUFFIX - 1);
static_assert(LONGEST_CLASS_NAME == 108, "the class name and the suffix fill the path buffer");

// Length of the text in a buffer of size bytes, or -1 when it has no terminator.
int BoundedLength(const char* text, int size) {
  for (int i = 0; i < size; ++i) {
    if (text[i] == '\0') return i;
  }
  return -1;
}

// What became of reading a key's default value.
enum class Read {
  NO_KEY,  // the key could not be opened
  FAILED,  // it opened, but its value could not be read whole
  DONE,    // the buffer holds the value as terminated text
};

// Reads a key's default value into buffer. The key is closed only if it was
// opened. A value that leaves no room for a terminator after it is refused.
Read ReadDefaultValue(const char* keyPath, char (&buffer)[LAUNCH_BUFFER_SIZE]) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return Read::NO_KEY;
  }
  DWORD type = 0;  // never looked at: the text is used as stored
  DWORD size = LAUNCH_BUFFER_SIZE;
  const LONG result =
      RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || size > LAUNCH_BUFFER_SIZE) return Read::FAILED;
  if (size > 0 && buffer[size - 1] == '\0') return Read::DONE;
  if (size == LAUNCH_BUFFER_SIZE) return Read::FAILED;
  buffer[size] = '\0';
  return Read::DONE;
}
}  // namespace

bool BuildLaunchCommand(char command[LAUNCH_BUFFER_SIZE], const char* host) {
  if (command == nullptr || host == nullptr) return false;
  const int n = BoundedLength(command, LAUNCH_BUFFER_SIZE);
  const int hostLength = BoundedLength(host, LAUNCH_BUFFER_SIZE);
  if (n < 0 || hostLength < 0) return false;

  // Walking back from n to 1, every character up to the last space is cleared;
  // position 0 is never looked at. So a space at 1 or later ends the text just
  // after it, and a text without one keeps only its first character.
  int kept = n;
  for (int p = n; p >= 1; --p) {
    if (command[p] == ' ') break;
    kept = p;
  }

  const int gapLength = static_cast<int>(sizeof APPENDED_GAP) - 1;
  if (kept + gapLength + hostLength + 1 > LAUNCH_BUFFER_SIZE) return false;
  for (int p = kept; p <= n; ++p) command[p] = '\0';
  for (int i = 0; i < gapLength; ++i) command[kept + i] = APPENDED_GAP[i];
  for (int i = 0; i <= hostLength; ++i) command[kept + gapLength + i] = host[i];
  return true;
}

// Nothing is reported in any case. Without the class of .htm nothing starts;
// without its open command key the class name itself is taken as the command;
// an open command that cannot be read, or texts too long for the buffers, start nothing.
void OpenHomePage() {
  char command[LAUNCH_BUFFER_SIZE] = {};
  char path[LAUNCH_BUFFER_SIZE] = {};

  if (ReadDefaultValue(HTM_KEY, command) != Read::DONE) return;
  if (lstrlenA(command) > LONGEST_CLASS_NAME) return;
  lstrcpyA(path, command);
  lstrcatA(path, OPEN_COMMAND_SUFFIX);

  // The open command replaces the class name in command.
  if (ReadDefaultValue(path, command) == Read::FAILED) return;

  if (!BuildLaunchCommand(command, HOME_PAGE_HOST)) return;
  WinExec(command, SW_RESTORE);
}
