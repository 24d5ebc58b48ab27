// A read-only view of HKEY_CLASSES_ROOT over the host: keys open when the
// host knows their default value; opening with write access fails where the
// user may not write there. Values are handed out in the ANSI code page.
#include <cstring>
#include <string>

#include "handles.h"
#include "host.h"
#include "kernel32/codepage.h"
#include "windows.h"

namespace {

struct RegistryKey : winapi::Object {
  static constexpr winapi::Kind kKind = winapi::Kind::RegistryKey;
  RegistryKey() : Object(winapi::Kind::RegistryKey) {}
  std::string path;  // under HKEY_CLASSES_ROOT, backslashes, UTF-8
};

constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 /* DELETE */ |
                                0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

}  // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (key == HKEY_CLASSES_ROOT) {
    path.clear();
  } else if (auto* parent = winapi::Lookup<RegistryKey>(key)) {
    path = parent->path;
  } else {
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ? ERROR_FILE_NOT_FOUND
                                                                                      : ERROR_INVALID_HANDLE;
  }
  std::string sub = subKey ? winapi::AnsiToUtf8(subKey) : std::string();
  if (!sub.empty()) path = path.empty() ? sub : path + "\\" + sub;
  std::string value;
  if (path.empty() || !winapi::TheHost().ClassesRootValue(path, value)) return ERROR_FILE_NOT_FOUND;
  if ((access & kWriteAccess) && !winapi::TheHost().ClassesRootWritable()) return ERROR_ACCESS_DENIED;
  auto k = std::make_unique<RegistryKey>();
  k->path = path;
  *result = static_cast<HKEY>(winapi::AddHandle(std::move(k)));
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD dataSize) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  auto* k = winapi::Lookup<RegistryKey>(key);
  if (!k) return ERROR_INVALID_HANDLE;
  // Only default values are known: the value named "" (or null).
  if (valueName && valueName[0]) return ERROR_FILE_NOT_FOUND;
  std::string value;
  if (!winapi::TheHost().ClassesRootValue(k->path, value)) return ERROR_FILE_NOT_FOUND;
  std::string ansi = winapi::Utf8ToAnsi(value);
  DWORD needed = static_cast<DWORD>(ansi.size() + 1);
  if (type) *type = REG_SZ;
  if (!data) {
    if (dataSize) *dataSize = needed;
    return ERROR_SUCCESS;
  }
  if (*dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, ansi.c_str(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS)
    return ERROR_SUCCESS;
  if (!winapi::Lookup<RegistryKey>(key)) return ERROR_INVALID_HANDLE;
  winapi::RemoveHandle(key);
  return ERROR_SUCCESS;
}
