// The reader of RT_DIALOG templates (DLGTEMPLATEEX and the older DLGTEMPLATE):
// a pure function over bytes, so that it can be tested and fuzzed alone.
// Start at ParseDialogTemplate; the dialog manager builds windows from its result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace winapi {

// A sz_Or_Ord field: absent, an ordinal (0xFFFF then a word), or a UTF-16 text.
struct DlgNameOrOrdinal {
  int ordinal = -1;  // -1 when the field is a text (or absent)
  std::u16string text;
};

struct DlgItemTemplate {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int id = 0;                        // 32-bit in DLGTEMPLATEEX, 16-bit (signed) in DLGTEMPLATE
  DlgNameOrOrdinal windowClass;      // predefined classes come as ordinals 0x80..0x85
  DlgNameOrOrdinal title;
  std::vector<uint8_t> creationData;
};

struct DlgTemplate {
  bool extended = false;
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DlgNameOrOrdinal menu, windowClass;
  std::u16string title;
  // The font, present when the style has DS_SETFONT.
  bool hasFont = false;
  int pointSize = 0, weight = 0, charset = 0;
  bool italic = false;
  std::u16string typeface;
  std::vector<DlgItemTemplate> items;
};

// Reads a template. False when the bytes end before the template does or a
// field cannot be what it claims (the reader never reads past `size`).
bool ParseDialogTemplate(const uint8_t* data, size_t size, DlgTemplate& out);

// The name of a predefined control class ordinal ("Button", "Static"...), or null.
const char* PredefinedDialogClass(int ordinal);

// UTF-16 (with surrogate pairs; a lone surrogate becomes U+FFFD) to UTF-8 and UTF-32.
std::string Utf16ToUtf8(const std::u16string& text);
std::u32string Utf16ToUtf32(const std::u16string& text);
// UTF-8 to UTF-32; a malformed sequence becomes U+FFFD.
std::u32string Utf8ToUtf32(const std::string& text);

}  // namespace winapi
