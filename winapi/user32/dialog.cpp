// The dialog manager: DialogBoxParamA builds a dialog and its controls from
// an RT_DIALOG template (sized in the template font's dialog units), runs a
// modal loop that keeps dispatching every window's messages, and ends on
// EndDialog. Start at DialogBoxParamA, then RunModalLoop.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "kernel32/codepage.h"
#include "kernel32/layer_state.h"
#include "kernel32/resources.h"
#include "user32/dlg_internal.h"
#include "user32/dlgtemplate.h"

namespace winapi {

namespace {

// The inclusive range RunModalLoop drops for a disabled owner; keyboard messages fall outside it
// and still reach the owner's windows.
constexpr UINT kFirstMouseMessage = 0x0200;  // WM_MOUSEMOVE
constexpr UINT kLastMouseMessage = 0x020E;   // WM_MOUSEHWHEEL
// A point size becomes pixels as points * 96 / 72, so the default 9 points gives ScaleUnits(9, 96,
// 72) = 12 pixels.
constexpr int kPointsPerInch = 72;
constexpr int kScreenDpi = 96;

// The dialog manager's tables, reset with the layer.
struct DialogTables {
  // ActiveDialog reads the back of this stack, lazily dropping handles whose windows are gone.
  std::vector<HWND> modal;  // innermost last
  std::map<HWND, DialogState> dialogs;
  std::map<HWND, ControlState> controls;
};

// The tables are allocated once and kept; a layer reset assigns fresh empty tables, so a
// DialogState or ControlState reference taken before a reset must not be used after it.
DialogTables& Tables() {
  static auto* tables = [] {
    OnLayerReset([] { Tables() = DialogTables(); });
    return new DialogTables;
  }();
  return *tables;
}

// Climbs only through WS_CHILD windows, so an owned popup is not in its owner's tree; hwnd equal
// to top counts as inside.
bool InTree(HWND top, HWND hwnd) {
  for (Window* w = OwnWindow(hwnd); w; w = (w->style & WS_CHILD) ? OwnWindow(w->parent) : nullptr)
    if (w->handle == top) return true;
  return false;
}

// The window a dialog is built from, and its controls. Null when a control's
// class is unknown (the template cannot be shown, as Windows refuses it).
HWND CreateFromTemplate(const DlgTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc) {
  // The template's font sets the dialog units; without one, the system's.
  std::string face = t.hasFont ? Utf16ToUtf8(t.typeface) : std::string("新細明體");
  int points = t.hasFont && t.pointSize > 0 ? t.pointSize : 9;
  // Passes 12 for the 9-point fallback.
  const gdi::Font* font = gdi::FindFont(face, ScaleUnits(points, kScreenDpi, kPointsPerInch), t.weight);
  int baseX, baseY;
  gdi::DialogBaseUnits(font, baseX, baseY);
  // A horizontal dialog unit is baseX / 4 pixels and a vertical one baseY / 8; with baseX = 7, a
  // width of 100 units becomes ScaleUnits(100, 7, 4) = 175 pixels.
  auto px = [&](int du) { return ScaleUnits(du, baseX, 4); };
  auto py = [&](int du) { return ScaleUnits(du, baseY, 8); };

  DialogFrame frame;
  frame.modalFrame = t.style & DS_MODALFRAME;
  frame.clientEdge = t.exStyle & WS_EX_CLIENTEDGE;
  int edge = frame.Edge();
  // The template gives the client size; the frame is added on both sides, so with a modal frame
  // and client edge (edge 5) the window is px(cx) + 10 wide.
  int w = px(t.cx) + 2 * edge, h = py(t.cy) + 2 * edge;
  int x = px(t.x), y = py(t.y);
  if (t.style & DS_CENTER) {
    // The work area is the whole screen here; a dialog larger than it
    // keeps its top-left corner on the screen.
    x = std::max(0, (TheHost().ScreenWidth() - w) / 2);
    y = std::max(0, (TheHost().ScreenHeight() - h) / 2);
  }
  // WS_VISIBLE is taken off so the dialog stays hidden through WM_INITDIALOG; DialogBoxParamA
  // shows it afterwards if the template asked for it.
  DWORD style = (t.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
  DWORD exStyle = t.exStyle | (frame.modalFrame ? WS_EX_DLGMODALFRAME : 0);
  std::string title = Utf8ToAnsi(Utf16ToUtf8(t.title));
  HWND dialog = CreateWindowExA(exStyle, "#32770", title.c_str(), style, x, y, w, h, owner, nullptr, instance, nullptr);
  Window* dw = OwnWindow(dialog);
  if (!dw) return nullptr;
  dw->dialogProc = proc;
  DialogState& state = AddDialogState(dialog);
  state.font = font;
  state.frame = frame;

  for (const DlgItemTemplate& item : t.items) {
    const char* predefined = PredefinedDialogClass(item.windowClass.ordinal);
    std::string cls = item.windowClass.ordinal < 0 ? Utf16ToUtf8(item.windowClass.text)
                      : predefined                 ? predefined
                                                   : "";  // an unknown class atom
    // A title given by ordinal yields empty text.
    std::u16string text = item.title.ordinal >= 0 ? std::u16string() : item.title.text;
    std::string ansi = Utf8ToAnsi(Utf16ToUtf8(text));
    HWND c = cls.empty() ? nullptr
                         : CreateWindowExA(item.exStyle, cls.c_str(), ansi.c_str(), item.style | WS_CHILD,
                                           edge + px(item.x), edge + py(item.y), px(item.cx), py(item.cy), dialog,
                                           reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
    // One control that cannot be made destroys the whole dialog and fails it.
    if (!c) {
      DestroyWindow(dialog);
      return nullptr;
    }
    // Keeps the exact Unicode text beside the ANSI text it became, so ControlText can tell whether
    // the program has replaced the window text since.
    ControlState& cs = ControlStateOf(c);
    cs.text = Utf16ToUtf32(text);
    cs.ansiSource = ansi;
    Window* cw = OwnWindow(c);
    // Only the first BS_DEFPUSHBUTTON becomes the default; later ones are ignored.
    if (!state.defaultId && cw && cls == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      state.defaultId = item.id;
  }
  return dialog;
}

}  // namespace

// Example: ScaleUnits(5, 7, 4) gives 35 / 4 = 8.75, rounded to 9; ScaleUnits(-5, 7, 4) gives -9. A
// negative denominator moves its sign onto the product first; a zero denominator gives 0, and
// results are clamped to the int32 range.
int ScaleUnits(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  long long p = static_cast<long long>(value) * numerator, d = denominator;
  if (d < 0) p = -p, d = -d;
  long long q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  return static_cast<int>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
}

DialogState* DialogStateOf(HWND dialog) {
  auto& d = Tables().dialogs;
  auto it = d.find(dialog);
  // An entry whose window is already gone counts as absent.
  return it == d.end() || !OwnWindow(dialog) ? nullptr : &it->second;
}

DialogState& AddDialogState(HWND dialog) { return Tables().dialogs[dialog]; }

// Creates an entry on first use for any handle; ForgetDialogWindow drops it at WM_NCDESTROY.
ControlState& ControlStateOf(HWND control) { return Tables().controls[control]; }

void ForgetDialogWindow(HWND hwnd) {
  Tables().dialogs.erase(hwnd);
  Tables().controls.erase(hwnd);
}

// With a modal frame (edge 3) and an 18-pixel title strip this gives (3, 21).
POINT ClientOrigin(HWND dialog) {
  DialogState* s = DialogStateOf(dialog);
  if (!s) return {0, 0};
  int edge = s->frame.Edge();
  return {edge, edge + s->frame.caption};
}

void PushModal(HWND dialog) { Tables().modal.push_back(dialog); }

void PopModal(HWND dialog) {
  auto& m = Tables().modal;
  // Removes every occurrence of the dialog, wherever it sits in the stack.
  m.erase(std::remove(m.begin(), m.end(), dialog), m.end());
}

HWND ActiveDialog() {
  auto& stack = Tables().modal;
  while (!stack.empty() && !OwnWindow(stack.back())) stack.pop_back();
  return stack.empty() ? nullptr : stack.back();
}

// Only flags the end; RunModalLoop sees it at its next check and the window is destroyed after the
// loop.
bool EndModal(HWND dialog, INT_PTR result) {
  Window* w = OwnWindow(dialog);
  if (!w || !w->cls || w->cls->proc != DialogWindowProc) return false;
  w->dialogEnded = true;
  w->dialogResult = result;
  ShowWindow(dialog, SW_HIDE);  // it vanishes at once; the loop destroys it
  return true;
}

INT_PTR RunModalLoop(HWND dialog, HWND owner) {
  // Only a window of ours is disabled; the desktop as owner disables nothing.
  Window* ow = OwnWindow(owner);
  // A child window or the desktop as owner disables nothing.
  HWND disabled = ow && ow->TopLevel() ? owner : nullptr;
  Window* dw;
  while ((dw = OwnWindow(dialog)) && !dw->dialogEnded) {
    MSG msg;
    // The first peek leaves the message queued, so a WM_QUIT found here stays for the outer loop.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // A quit message ends the loop and stays queued for the main loop.
      if (msg.message == WM_QUIT) break;
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      // A WM_QUIT that arrived between the two peeks was removed, so it is posted again before
      // leaving.
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (disabled && msg.message >= kFirstMouseMessage && msg.message <= kLastMouseMessage &&
          InTree(disabled, msg.hwnd))
        continue;  // a disabled window hears no mouse
      // Tab, Enter and Escape handling applies only to messages aimed at this dialog or its
      // controls.
      if (InTree(dialog, msg.hwnd) && HandleDialogKey(dialog, msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    // Nothing now: sleep until a timer is due or input comes.
    uint32_t due = 0;
    // Sleeps until the next timer is due, or without limit when none is set; delivered input is
    // picked up by the next peek.
    bool hasTimer = NextTimerDue(nullptr, 0, 0, due);
    InputEvent event;
    if (TheHost().WaitEvent(hasTimer, due, event)) DeliverHostInput(event);
  }
  dw = OwnWindow(dialog);
  // Gives 0 when the window was destroyed without ending.
  return dw ? dw->dialogResult : 0;
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w) return 0;
  if (DLGPROC proc = w->dialogProc) {
    // Cleared so that only a value set during this call can replace the handled return, except for
    // WM_INITDIALOG, whose return decides the first focus.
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
      SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case WM_COMMAND:
      // An unhandled WM_COMMAND, IDCANCEL from WM_CLOSE included, does nothing; only EndDialog
      // ends the loop.
      return 0;
    case WM_NCDESTROY:
      ForgetDialogWindow(hwnd);
      // Falls through so DefWindowProcA still sees WM_NCDESTROY.
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace winapi

using namespace winapi;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const resfile::Resource* res = IsProgramModule(instance) ? FindProgramResource(RT_DIALOG, name) : nullptr;
  DlgTemplate t;
  // Any failure, including a module other than the program, returns -1.
  if (!res || !ParseDialogTemplate(res->data, res->size, t)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  std::string shown = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name;
  TheHost().Trace("dialog", {{"name", shown}});

  HWND focusBefore = GetFocus();
  HWND dialog = CreateFromTemplate(t, instance, owner, proc);
  if (!dialog) return -1;
  // Found before WM_INITDIALOG and passed as its wParam; it takes the focus only when the dialog
  // procedure returns nonzero.
  HWND firstTab = NextTabStop(dialog, nullptr, false);
  PushModal(dialog);
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param) && firstTab)
    SetFocus(firstTab);
  Window* dw = OwnWindow(dialog);
  // A dialog ended during WM_INITDIALOG is never shown, and the loop then returns at once.
  if (dw && (t.style & WS_VISIBLE) && !dw->dialogEnded) {
    ShowWindow(dialog, SW_SHOW);
    RepaintDialog(dialog);
  }
  INT_PTR result = RunModalLoop(dialog, owner);
  PopModal(dialog);
  if (OwnWindow(dialog)) DestroyWindow(dialog);
  // Focus goes back to its earlier window only if that window still exists.
  if (OwnWindow(focusBefore)) SetFocus(focusBefore);
  return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Window* w = OwnWindow(dialog);
  // Checked here too, so only a real dialog writes the trace line.
  if (!w || !w->cls || w->cls->proc != DialogWindowProc) return FALSE;
  TheHost().Trace("endDialog", {{"result", static_cast<long long>(result)}});
  return EndModal(dialog, result) ? TRUE : FALSE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = OwnWindow(dialog);
  if (!w) return nullptr;
  // Searches direct children only; with duplicate ids the first in child order wins.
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
  // A missing item reads as 0, the same as BST_UNCHECKED.
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}
