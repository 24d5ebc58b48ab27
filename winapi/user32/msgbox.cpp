// MessageBoxA. For now the box is recorded, not drawn: the host's trace gets
// a messageBox event with the text and caption in UTF-8 (converted from code
// page 950), and the box is answered at once with its first button.
#include "kernel32/codepage.h"
#include "user32/user_internal.h"

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  using namespace winapi;
  TheHost().Trace("messageBox", {{"text", AnsiToUtf8(text ? text : "")},
                                 {"caption", AnsiToUtf8(caption ? caption : "Error")},
                                 {"type", static_cast<long long>(type)}});
  switch (type & 0xf) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }
