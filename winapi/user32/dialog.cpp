// The dialog manager: DialogBoxParamA builds a dialog and its controls from
// an RT_DIALOG template (DLGTEMPLATEEX or DLGTEMPLATE), runs a modal loop
// that keeps dispatching every window's messages, and ends on EndDialog.
// The face is drawn plainly (no text yet). Start at DialogBoxParamA.
#include <algorithm>
#include <string>

#include "kernel32/codepage.h"
#include "kernel32/layer_state.h"
#include "kernel32/resources.h"
#include "user32/user_internal.h"

namespace winapi {

namespace {

std::vector<HWND>& ModalStack() {
  static auto* stack = [] {
    OnLayerReset([] { ModalStack().clear(); });
    return new std::vector<HWND>;
  }();
  return *stack;
}

// A reader of template fields that never reads past the end.
struct Reader {
  const uint8_t* base;
  size_t size, at = 0;
  bool ok = true;
  uint16_t Word() {
    if (at + 2 > size) return ok = false, 0;
    uint16_t v = static_cast<uint16_t>(base[at] | base[at + 1] << 8);
    at += 2;
    return v;
  }
  uint32_t Dword() {
    uint32_t lo = Word();
    return lo | static_cast<uint32_t>(Word()) << 16;
  }
  void Align4() { at = (at + 3) & ~static_cast<size_t>(3); }
  // sz_Or_Ord: none, an ordinal, or a UTF-16 string (returned as UTF-8).
  std::string NameOrOrdinal(int& ordinal) {
    ordinal = -1;
    uint16_t first = Word();
    if (first == 0) return {};
    if (first == 0xffff) return ordinal = Word(), std::string();
    at -= 2;
    return String();
  }
  std::string String() {
    std::string out;
    for (uint16_t c; ok && (c = Word()) != 0;) {
      uint32_t cp = c;
      if (c >= 0xd800 && c < 0xdc00) cp = 0x10000 + ((c - 0xd800) << 10) + (Word() - 0xdc00);
      if (cp < 0x80) out += static_cast<char>(cp);
      else if (cp < 0x800) out += static_cast<char>(0xc0 | cp >> 6), out += static_cast<char>(0x80 | (cp & 0x3f));
      else if (cp < 0x10000)
        out += static_cast<char>(0xe0 | cp >> 12), out += static_cast<char>(0x80 | (cp >> 6 & 0x3f)),
            out += static_cast<char>(0x80 | (cp & 0x3f));
      else
        out += static_cast<char>(0xf0 | cp >> 18), out += static_cast<char>(0x80 | (cp >> 12 & 0x3f)),
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3f)), out += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
  }
};

struct Item {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className;  // "Button", "Static"...
  std::string text;       // UTF-8
};

struct Template {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string title;
  std::vector<Item> items;
};

const char* PredefinedClass(int atom) {
  switch (atom) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
  }
  return nullptr;
}

bool ParseTemplate(const uint8_t* data, size_t size, Template& t) {
  Reader r{data, size};
  bool extended = size >= 4 && r.Word() == 1 && r.Word() == 0xffff;
  int count;
  if (extended) {
    r.Dword();  // helpID
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    r.at = 0;
    t.style = r.Dword();
    t.exStyle = r.Dword();
  }
  count = r.Word();
  t.x = static_cast<int16_t>(r.Word());
  t.y = static_cast<int16_t>(r.Word());
  t.cx = static_cast<int16_t>(r.Word());
  t.cy = static_cast<int16_t>(r.Word());
  int ordinal;
  r.NameOrOrdinal(ordinal);  // menu
  r.NameOrOrdinal(ordinal);  // class: the standard dialog class is used
  t.title = r.String();
  if (t.style & DS_SETFONT) {
    r.Word();  // point size
    if (extended) r.Word(), r.Word();  // weight, italic + charset
    r.String();  // typeface
  }
  for (int i = 0; i < count && r.ok; ++i) {
    r.Align4();
    Item item;
    if (extended) {
      r.Dword();  // helpID
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = static_cast<int16_t>(r.Word());
    item.y = static_cast<int16_t>(r.Word());
    item.cx = static_cast<int16_t>(r.Word());
    item.cy = static_cast<int16_t>(r.Word());
    item.id = extended ? static_cast<int32_t>(r.Dword()) : static_cast<int16_t>(r.Word());
    int atom;
    item.className = r.NameOrOrdinal(atom);
    if (atom >= 0) {
      const char* name = PredefinedClass(atom);
      if (!name) return false;
      item.className = name;
    }
    int textOrdinal;
    item.text = r.NameOrOrdinal(textOrdinal);
    uint16_t extra = r.Word();
    r.at += extra;
    t.items.push_back(item);
  }
  return r.ok;
}

// Dialog units to pixels, for the dialog's small font.
int UnitsX(int du) { return du * 6 / 4; }
int UnitsY(int du) { return du * 12 / 8; }

// A pixel of a plain face colour in the display's format (8 bits: a static colour).
void FacePixel(int shade, uint8_t* out, int bytes) {
  static const uint8_t rgb[4][3] = {{212, 208, 200}, {128, 128, 128}, {255, 255, 255}, {0, 0, 0}};
  static const uint8_t index8[4] = {7, 248, 255, 0};
  const uint8_t* c = rgb[shade];
  switch (bytes) {
    case 1: out[0] = index8[shade]; break;
    case 2: {
      uint16_t v = static_cast<uint16_t>((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3);
      out[0] = static_cast<uint8_t>(v), out[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    default:
      out[0] = c[2], out[1] = c[1], out[2] = c[0];
      if (bytes == 4) out[3] = 0;
  }
}

}  // namespace

// Draws the dialog's face: a grey ground with a dark border, each control's
// outline, and a filled mark in checked boxes.
void RepaintDialogFace(HWND dialog) {
  Window* d = OwnWindow(dialog);
  if (!d || !d->host || !d->visible || d->w <= 0 || d->h <= 0) return;
  int bytes = TheHost().BitsPerPixel() / 8;
  std::vector<uint8_t> face(static_cast<size_t>(d->w) * d->h * bytes);
  auto put = [&](int x, int y, int shade) {
    if (x >= 0 && y >= 0 && x < d->w && y < d->h) FacePixel(shade, &face[(static_cast<size_t>(y) * d->w + x) * bytes], bytes);
  };
  for (int y = 0; y < d->h; ++y)
    for (int x = 0; x < d->w; ++x) put(x, y, x == 0 || y == 0 || x == d->w - 1 || y == d->h - 1 ? 3 : 0);
  for (HWND ch : d->children) {
    Window* c = OwnWindow(ch);
    if (!c || !c->visible || !c->cls || c->cls->name != "Button") continue;
    DWORD type = c->style & BS_TYPEMASK;
    bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
    int w = box ? std::min(c->h, 12) : c->w, h = box ? std::min(c->h, 12) : c->h;
    for (int i = 0; i < w; ++i) put(c->x + i, c->y, 1), put(c->x + i, c->y + h - 1, 1);
    for (int i = 0; i < h; ++i) put(c->x, c->y + i, 1), put(c->x + w - 1, c->y + i, 1);
    if (box && c->check == BST_CHECKED)
      for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) put(c->x + x, c->y + y, 3);
  }
  TheHost().PaintWindow(d->host, 0, 0, d->w, d->h, face.data(), d->w * bytes);
}

HWND ActiveDialog() {
  auto& stack = ModalStack();
  while (!stack.empty() && !OwnWindow(stack.back())) stack.pop_back();
  return stack.empty() ? nullptr : stack.back();
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w) return 0;
  if (DLGPROC proc = w->dialogProc) {
    w->messageResult = 0;
    INT_PTR handled = proc(hwnd, message, wParam, lParam);
    if (handled) {
      w = OwnWindow(hwnd);
      return message == WM_INITDIALOG || !w ? handled : (w->messageResult ? w->messageResult : handled);
    }
  }
  switch (message) {
    case WM_CLOSE:
      // A dialog is not destroyed by closing: it hears IDCANCEL instead.
      SendMessageA(hwnd, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case WM_COMMAND:
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace winapi

using namespace winapi;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const resfile::Resource* res = IsProgramModule(instance) ? FindProgramResource(RT_DIALOG, name) : nullptr;
  Template t;
  if (!res || !ParseTemplate(res->data, res->size, t)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  std::string shown = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  TheHost().Trace("dialog", {{"name", shown}});

  int w = UnitsX(t.cx), h = UnitsY(t.cy);
  int x = UnitsX(t.x), y = UnitsY(t.y);
  if (t.style & DS_CENTER) {
    x = (TheHost().ScreenWidth() - w) / 2;
    y = (TheHost().ScreenHeight() - h) / 2;
  }
  DWORD style = (t.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
  HWND dialog = CreateWindowExA(t.exStyle, "#32770", Utf8ToAnsi(t.title).c_str(), style, x, y, w, h, owner,
                                nullptr, instance, nullptr);
  Window* dw = OwnWindow(dialog);
  if (!dw) return -1;
  dw->dialogProc = proc;
  HWND firstTab = nullptr;
  for (const Item& item : t.items) {
    HWND c = CreateWindowExA(item.exStyle, item.className.c_str(), Utf8ToAnsi(item.text).c_str(),
                             item.style | WS_CHILD, UnitsX(item.x), UnitsY(item.y), UnitsX(item.cx),
                             UnitsY(item.cy), dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)),
                             instance, nullptr);
    if (!c) {
      DestroyWindow(dialog);
      return -1;
    }
    if (!firstTab && (item.style & WS_TABSTOP)) firstTab = c;
  }
  ModalStack().push_back(dialog);
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param) && firstTab)
    SetFocus(firstTab);
  if ((dw = OwnWindow(dialog)) && (t.style & WS_VISIBLE) && !dw->dialogEnded) {
    ShowWindow(dialog, SW_SHOW);
    RepaintDialogFace(dialog);
  }

  // The modal loop: every window's messages go on being dispatched, so the
  // rest of the program keeps running while the dialog shows.
  MSG msg;
  while ((dw = OwnWindow(dialog)) && !dw->dialogEnded) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the main loop must see it too
      break;
    }
    bool forDialog = msg.hwnd == dialog || (OwnWindow(msg.hwnd) && OwnWindow(msg.hwnd)->parent == dialog);
    if (forDialog && msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
      int id = msg.wParam == VK_ESCAPE ? IDCANCEL : IDOK;
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  INT_PTR result = (dw = OwnWindow(dialog)) ? dw->dialogResult : 0;
  auto& stack = ModalStack();
  stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
  if (OwnWindow(dialog)) DestroyWindow(dialog);
  return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Window* w = OwnWindow(dialog);
  if (!w || !w->cls || w->cls->proc != DialogWindowProc) return FALSE;
  TheHost().Trace("endDialog", {{"result", static_cast<long long>(result)}});
  w->dialogEnded = true;
  w->dialogResult = result;
  ShowWindow(dialog, SW_HIDE);  // it vanishes at once; the loop destroys it
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = OwnWindow(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (Window* cw = OwnWindow(c); cw && cw->id == id) return c;
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND control) {
  Window* w = OwnWindow(control);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}
