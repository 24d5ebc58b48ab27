// libFuzzer target for the dialog template reader: any bytes, as DLGTEMPLATEEX
// or DLGTEMPLATE, must be read or refused without a read past their end, and
// every text read must convert to UTF-8 and UTF-32.
#include <cstdint>

#include "user32/dlgtemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winapi::DlgTemplate t;
  if (!winapi::ParseDialogTemplate(data, size, t)) return 0;
  size_t letters = winapi::Utf16ToUtf8(t.title).size() + winapi::Utf16ToUtf8(t.typeface).size();
  for (const winapi::DlgItemTemplate& item : t.items) {
    letters += winapi::Utf16ToUtf8(item.title.text).size() + winapi::Utf16ToUtf32(item.windowClass.text).size();
    if (item.windowClass.ordinal >= 0) letters += winapi::PredefinedDialogClass(item.windowClass.ordinal) != nullptr;
    letters += winapi::Utf8ToUtf32(winapi::Utf16ToUtf8(item.title.text)).size();
  }
  // Every item takes at least its fixed fields: no more items than bytes allow.
  if (t.items.size() > size / 18) __builtin_trap();
  return letters == SIZE_MAX;
}
