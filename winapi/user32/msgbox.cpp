// MessageBoxA on the dialog manager: a window with the caption as its title
// strip, the text, and its buttons (確定 for MB_OK), modal to its owner,
// which takes no mouse input while the box shows. The trace gets a
// messageBox line when it opens and a messageBoxAnswer line with the button
// that closed it; the host is told of both (Host::MessageBoxOpened and
// MessageBoxClosed). Start at MessageBoxA.
#include <algorithm>

#include "kernel32/codepage.h"
#include "user32/dlg_internal.h"
#include "user32/dlgtemplate.h"

namespace winapi {

namespace {

// The look of a classic message box, in pixels.
constexpr int kMargin = 12;         // around the text and below the buttons
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kCaptionHeight = 19;  // the title strip and the line under it
constexpr int kCloseWidth = 16, kCloseHeight = 14;
constexpr int kMessageFontEm = 12;  // 9 points at 96 dots per inch

struct MessageButton {
  int id;
  const char32_t* label;
};

// The buttons of each MB_ type, the first being the default.
std::vector<MessageButton> ButtonsOf(UINT type) {
  switch (type & 0xf) {
    case MB_OKCANCEL: return {{IDOK, U"確定"}, {IDCANCEL, U"取消"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, U"中止"}, {IDRETRY, U"重試"}, {IDIGNORE, U"略過"}};
    case MB_YESNOCANCEL: return {{IDYES, U"是"}, {IDNO, U"否"}, {IDCANCEL, U"取消"}};
    case MB_YESNO: return {{IDYES, U"是"}, {IDNO, U"否"}};
    case MB_RETRYCANCEL: return {{IDRETRY, U"重試"}, {IDCANCEL, U"取消"}};
    default: return {{IDOK, U"確定"}};
  }
}

std::string ToAnsi(const std::u32string& text) {
  std::u16string wide;
  for (char32_t c : text) {
    if (c >= 0x10000) {
      wide += static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
    } else {
      wide += static_cast<char16_t>(c);
    }
  }
  return Utf8ToAnsi(Utf16ToUtf8(wide));
}

// Breaks the text into lines no wider than `limit`: at its own line breaks,
// then after the last space that fits, or between any two characters
// (Chinese has no spaces to break at).
std::u32string Wrap(const gdi::Font* font, const std::u32string& text, int limit, int& widest, int& lines) {
  std::u32string out, line;
  widest = 0;
  lines = 0;
  auto finish = [&](const std::u32string& l) {
    widest = std::max(widest, gdi::MeasureText(font, l));
    out += l;
    ++lines;
  };
  for (char32_t c : text) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      finish(line), out += U'\n', line.clear();
      continue;
    }
    line += c;
    if (line.size() > 1 && gdi::MeasureText(font, line) > limit) {
      size_t space = line.find_last_of(U' ', line.size() - 2);
      size_t cut = space != std::u32string::npos && space > 0 ? space + 1 : line.size() - 1;
      std::u32string head = line.substr(0, cut);
      while (!head.empty() && head.back() == U' ') head.pop_back();
      finish(head), out += U'\n';
      line = line.substr(cut);
    }
  }
  finish(line);
  return out;
}

// Which answer a command gives: a button's own id; Escape and the close box
// (IDCANCEL) give Cancel when there is one, OK when OK is the only button.
int AnswerFor(HWND box, int id) {
  if (GetDlgItem(box, id)) return id;
  if (id == IDCANCEL) {
    Window* w = OwnWindow(box);
    if (w && w->children.size() == 2 && GetDlgItem(box, IDOK)) return IDOK;  // the text and OK
  }
  return 0;
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (int answer = AnswerFor(box, LOWORD(wParam))) EndModal(box, answer);
      return TRUE;
    case WM_LBUTTONUP: {
      DialogState* s = DialogStateOf(box);
      int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      if (s && x >= s->closeBox[0] && y >= s->closeBox[1] && x < s->closeBox[0] + s->closeBox[2] &&
          y < s->closeBox[1] + s->closeBox[3])
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return TRUE;
    }
  }
  return FALSE;
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = OwnWindow(hwnd);
  while (w && (w->style & WS_CHILD)) w = OwnWindow(w->parent);
  return w ? w->handle : nullptr;
}

}  // namespace

}  // namespace winapi

using namespace winapi;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string utf8Text = AnsiToUtf8(text ? text : "");
  std::string utf8Caption = AnsiToUtf8(caption ? caption : "Error");
  TheHost().Trace("messageBox", {{"text", utf8Text}, {"caption", utf8Caption}, {"type", static_cast<long long>(type)}});

  const gdi::Font* font = gdi::FindFont("新細明體", kMessageFontEm);
  const gdi::Font* bold = gdi::FindFont("新細明體", kMessageFontEm, 700);
  gdi::FontMetrics m = gdi::GetFontMetrics(font);
  std::vector<MessageButton> buttons = ButtonsOf(type);
  std::u32string caption32 = Utf8ToUtf32(utf8Caption);

  int screenW = TheHost().ScreenWidth(), screenH = TheHost().ScreenHeight();
  int widest = 0, lines = 0;
  std::u32string wrapped = Wrap(font, Utf8ToUtf32(utf8Text), std::max(screenW * 3 / 4 - 2 * kMargin, 64), widest, lines);
  int buttonsW = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  int captionW = gdi::MeasureText(bold, caption32) + kCloseWidth + 12;
  int clientW = std::max({widest + 2 * kMargin, buttonsW + 2 * kMargin, captionW});
  int textH = std::max(lines, 1) * m.height;
  int clientH = kMargin + textH + kMargin + kButtonHeight + kMargin;

  DialogFrame frame;
  frame.modalFrame = true;
  frame.caption = kCaptionHeight;
  int edge = frame.Edge();
  int w = clientW + 2 * edge, h = clientH + 2 * edge + frame.caption;
  int x = std::max(0, (screenW - w) / 2), y = std::max(0, (screenH - h) / 2);
  HWND box = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", caption ? caption : "Error",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, x, y, w, h, owner, nullptr, nullptr,
                             nullptr);
  Window* bw = OwnWindow(box);
  if (!bw) return 0;
  HWND focusBefore = GetFocus();
  DialogState& state = AddDialogState(box);
  state.font = font;
  state.captionFont = bold;
  state.caption = caption32;
  state.frame = frame;
  state.defaultId = buttons.front().id;
  state.closeBox[0] = w - edge - 2 - kCloseWidth, state.closeBox[1] = edge + 2;
  state.closeBox[2] = kCloseWidth, state.closeBox[3] = kCloseHeight;

  int top = edge + frame.caption;
  HWND label = CreateWindowExA(0, "Static", text ? text : "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                               edge + kMargin, top + kMargin, clientW - 2 * kMargin, textH, box,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(-1)), nullptr, nullptr);
  if (label) {
    ControlState& ls = ControlStateOf(label);
    ls.text = wrapped;
    ls.ansiSource = text ? text : "";
  }
  int bx = edge + (clientW - buttonsW) / 2, by = top + kMargin + textH + kMargin;
  HWND first = nullptr;
  for (const MessageButton& b : buttons) {
    std::string ansi = ToAnsi(b.label);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (first ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON);
    HWND c = CreateWindowExA(0, "Button", ansi.c_str(), style, bx, by, kButtonWidth, kButtonHeight, box,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(b.id)), nullptr, nullptr);
    if (c) {
      ControlState& cs = ControlStateOf(c);
      cs.text = b.label;
      cs.ansiSource = ansi;
      if (!first) first = c;
    }
    bx += kButtonWidth + kButtonGap;
  }
  if ((bw = OwnWindow(box))) bw->dialogProc = MessageBoxProc;

  TheHost().MessageBoxOpened(utf8Text, utf8Caption);
  PushModal(box);
  if (first) SetFocus(first);
  ShowWindow(box, SW_SHOW);
  RepaintDialog(box);
  int answer = static_cast<int>(RunModalLoop(box, TopLevelOf(owner)));
  PopModal(box);
  if (OwnWindow(box)) DestroyWindow(box);
  if (OwnWindow(focusBefore)) SetFocus(focusBefore);
  TheHost().MessageBoxClosed();
  TheHost().Trace("messageBoxAnswer", {{"button", answer}});
  return answer;
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }
