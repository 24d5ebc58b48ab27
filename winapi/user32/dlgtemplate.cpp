// Reading RT_DIALOG templates field by field with a reader that never passes
// the end of the bytes. It depends on nothing else in the layer, so the fuzz
// target builds it alone. Start at ParseDialogTemplate.
#include "user32/dlgtemplate.h"

namespace winapi {

namespace {

// A DLGTEMPLATEEX opens with the word 1 and then this signature; an older DLGTEMPLATE opens with
// its style dword instead, which ParseDialogTemplate tells apart by reading those two words.
constexpr uint16_t kExtendedSignature = 0xffff;
constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT
constexpr char32_t kReplacement = 0xfffd;

// Each read checks Has first; after one failure ok stays false and every later read returns 0
// without moving, so a caller can read a run of fields and test ok once.
struct Reader {
  const uint8_t* base;
  size_t size;
  size_t at = 0;
  bool ok = true;

  // Written as at <= size - n so that a huge n cannot wrap a sum; n <= size keeps the subtraction
  // from wrapping. Example: size 10, at 9, n 2 gives 9 <= 8, false.
  bool Has(size_t n) const { return ok && n <= size && at <= size - n; }
  uint8_t Byte() {
    if (!Has(1)) return ok = false, 0;
    return base[at++];
  }
  uint16_t Word() {
    if (!Has(2)) return ok = false, 0;
    uint16_t v = static_cast<uint16_t>(base[at] | base[at + 1] << 8);
    at += 2;
    return v;
  }
  uint32_t Dword() {
    // The low word is read in its own statement so the two reads happen in order; both operands in
    // one expression would leave their order unspecified.
    uint32_t lo = Word();
    return lo | static_cast<uint32_t>(Word()) << 16;
  }
  int Short() { return static_cast<int16_t>(Word()); }
  void Align4() {
    // Rounds up to a multiple of 4 counted from base: at 5 becomes 8, at 8 stays 8.
    size_t next = (at + 3) & ~static_cast<size_t>(3);
    if (next > size) ok = false;
    else at = next;
  }
  std::u16string String() {
    std::u16string out;
    // Stops at the zero terminator or at a failed read, which also yields 0.
    for (uint16_t c; ok && (c = Word()) != 0;) out += static_cast<char16_t>(c);
    return out;
  }
  DlgNameOrOrdinal NameOrOrdinal() {
    DlgNameOrOrdinal field;
    uint16_t first = Word();
    // A first word of 0 is an absent field: ordinal stays -1 and text stays empty.
    if (!ok || first == 0) return field;
    if (first == 0xffff) {
      field.ordinal = Word();
      return field;
    }
    // The word was the first character of a text, so step back and read the whole string.
    at -= 2;
    field.text = String();
    return field;
  }
};

void ReadItem(Reader& r, bool extended, DlgItemTemplate& item) {
  r.Align4();
  if (extended) {
    item.helpId = r.Dword();
    item.exStyle = r.Dword();
    item.style = r.Dword();
  } else {
    item.style = r.Dword();
    item.exStyle = r.Dword();
  }
  item.x = r.Short();
  item.y = r.Short();
  item.cx = r.Short();
  item.cy = r.Short();
  item.id = extended ? static_cast<int32_t>(r.Dword()) : r.Short();
  item.windowClass = r.NameOrOrdinal();
  item.title = r.NameOrOrdinal();
  // The creation data: DLGITEMTEMPLATEEX counts the bytes after the count
  // word; DLGITEMTEMPLATE counts the count word too.
  size_t count = r.Word();
  // Example: an old template with count 6 carries 4 bytes of data; a count of 0 or 1 is left as
  // read.
  if (!extended && count >= 2) count -= 2;
  if (!r.ok || count == 0) return;
  if (!r.Has(count)) {
    r.ok = false;
    return;
  }
  // The bytes are copied, so the item does not point into data.
  item.creationData.assign(r.base + r.at, r.base + r.at + count);
  r.at += count;
}

// Encodes one code point in 1 to 4 bytes; U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

}  // namespace

bool ParseDialogTemplate(const uint8_t* data, size_t size, DlgTemplate& t) {
  t = DlgTemplate();
  if (!data) return false;
  Reader r{data, size};
  t.extended = size >= 4 && r.Word() == 1 && r.Word() == kExtendedSignature;
  if (t.extended) {
    t.helpId = r.Dword();
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    // The words just read belong to the old template's style, so reading restarts at the first
    // byte.
    r.at = 0;
    t.style = r.Dword();
    t.exStyle = r.Dword();
  }
  int count = r.Word();
  t.x = r.Short();
  t.y = r.Short();
  t.cx = r.Short();
  t.cy = r.Short();
  t.menu = r.NameOrOrdinal();
  t.windowClass = r.NameOrOrdinal();
  t.title = r.String();
  if (t.style & kSetFont) {
    t.hasFont = true;
    t.pointSize = r.Word();
    if (t.extended) {
      t.weight = r.Word();
      t.italic = r.Byte() != 0;
      t.charset = r.Byte();
    }
    t.typeface = r.String();
  }
  // A failing item is dropped, the loop stops and the result is false.
  for (int i = 0; i < count && r.ok; ++i) {
    DlgItemTemplate item;
    ReadItem(r, t.extended, item);
    if (r.ok) t.items.push_back(std::move(item));
  }
  return r.ok;
}

// Only the ordinals 0x80 to 0x85 have a name; any other gives null.
const char* PredefinedDialogClass(int ordinal) {
  switch (ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
  }
  return nullptr;
}

std::u32string Utf16ToUtf32(const std::u16string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000) {
      out += 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
    } else if (c >= 0xd800 && c < 0xe000) {
      out += kReplacement;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (char32_t cp : Utf16ToUtf32(text)) AppendUtf8(out, cp);
  return out;
}

std::u32string Utf8ToUtf32(const std::string& text) {
  std::u32string out;
  size_t i = 0, n = text.size();
  while (i < n) {
    auto b = static_cast<uint8_t>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : -1;
    // The last byte of the sequence would be at i + extra, so it must be below n.
    if (extra < 0 || i + static_cast<size_t>(extra) >= n) {
      out += kReplacement;
      ++i;
      continue;
    }
    // The lead byte keeps 0x1F, 0x0F or 0x07 of its bits for one, two or three extra bytes.
    char32_t cp = extra == 0 ? b : (b & (0x3f >> extra));
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<uint8_t>(text[i + k]);
      if ((c & 0xc0) != 0x80) {
        good = false;
        break;
      }
      cp = cp << 6 | (c & 0x3f);
    }
    // Only the lead byte is skipped; a continuation byte that follows then becomes its own U+FFFD.
    if (!good) {
      out += kReplacement;
      ++i;
      continue;
    }
    out += cp;
    i += 1 + extra;
  }
  return out;
}

}  // namespace winapi
