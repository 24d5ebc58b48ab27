// libFuzzer target for the home page launcher: BuildLaunchCommand over any
// 128 bytes, and OpenHomePage over any registry (present or missing keys,
// values of any length, with or without their terminator), checking that
// the launcher stays inside its buffers and closes only keys it opened.
// The registry and process calls are served here; nothing else is linked.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dialog/dialog.h"

namespace {

// The registry of one input: the class of .htm and its open command.
struct Registry {
  bool hasClass = false, hasCommandKey = false;
  bool classTerminated = true, commandTerminated = true;
  std::string cls, command;
  int openKeys = 0;
} registry;

const HKEY kClassKey = reinterpret_cast<HKEY>(uintptr_t{0x10});
const HKEY kCommandKey = reinterpret_cast<HKEY>(uintptr_t{0x20});

}  // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY root, LPCSTR path, DWORD, REGSAM, PHKEY result) {
  if (root != HKEY_CLASSES_ROOT || !path || !result) __builtin_trap();
  std::string p = path;  // a path without its terminator reads past its buffer here
  if (p == ".htm" && registry.hasClass) {
    *result = kClassKey;
  } else if (registry.hasCommandKey && p == registry.cls + "\\shell\\open\\command") {
    *result = kCommandKey;
  } else {
    return ERROR_FILE_NOT_FOUND;
  }
  ++registry.openKeys;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (key != kClassKey && key != kCommandKey) __builtin_trap();
  const bool isClass = key == kClassKey;
  const std::string& value = isClass ? registry.cls : registry.command;
  const bool terminated = isClass ? registry.classTerminated : registry.commandTerminated;
  DWORD needed = static_cast<DWORD>(value.size() + (terminated ? 1 : 0));
  if (type) *type = REG_SZ;
  if (!size) return ERROR_SUCCESS;
  if (!data || *size < needed) {
    *size = needed;
    return data ? ERROR_MORE_DATA : ERROR_SUCCESS;
  }
  std::memcpy(data, value.c_str(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  if ((key != kClassKey && key != kCommandKey) || registry.openKeys == 0) __builtin_trap();
  --registry.openKeys;
  return ERROR_SUCCESS;
}

LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src) { return std::strcpy(dst, src); }
LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src) { return std::strcat(dst, src); }
int WINAPI lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

UINT WINAPI WinExec(LPCSTR command, UINT) {
  // What starts is the cut command, two spaces and the host, within the buffer.
  size_t n = std::strlen(command);
  size_t host = std::strlen(HOME_PAGE_HOST);
  if (n >= LAUNCH_BUFFER_SIZE || n < host + 2 || std::strcmp(command + n - host, HOME_PAGE_HOST) != 0 ||
      command[n - host - 1] != ' ' || command[n - host - 2] != ' ')
    __builtin_trap();
  return 33;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

  // The cut alone, over the first 128 bytes as they come (terminated or not).
  char buffer[LAUNCH_BUFFER_SIZE];
  std::memset(buffer, 'x', sizeof buffer);
  std::memcpy(buffer, rest.data(), std::min(rest.size(), sizeof buffer));
  if (BuildLaunchCommand(buffer, HOME_PAGE_HOST) && std::memchr(buffer, 0, sizeof buffer) == nullptr) __builtin_trap();

  // The whole launcher, over a registry that the input describes: the text
  // before the first zero byte is the class, the rest the open command.
  size_t cut = rest.find('\0');
  registry = Registry();
  registry.hasClass = flags & 1;
  registry.hasCommandKey = flags & 2;
  registry.classTerminated = !(flags & 4);
  registry.commandTerminated = !(flags & 8);
  registry.cls = rest.substr(0, cut);
  registry.command = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  if (registry.command.find('\0') != std::string::npos) registry.command.resize(registry.command.find('\0'));
  OpenHomePage();
  if (registry.openKeys != 0) __builtin_trap();  // every key it opened is closed again
  return 0;
}
