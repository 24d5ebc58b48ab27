// The dialog manager's own state, shared by its files: what it keeps per
// dialog (font, frame, default button) and per control (Unicode text, pushed
// look), the modal loop, the keyboard interface and the painter.
// Start at DialogState; dialog.cpp builds dialogs, msgbox.cpp message boxes.
#pragma once
#include <string>

#include "gdi32/font.h"
#include "user32/user_internal.h"

namespace winapi {

// The border and title strip a dialog window draws around its client area.
struct DialogFrame {
  bool modalFrame = false;  // DS_MODALFRAME: a raised 3D frame
  bool clientEdge = false;  // WS_EX_CLIENTEDGE: a sunken edge inside it
  int caption = 0;          // height of the title strip (message boxes)
  int Edge() const { return (modalFrame ? 3 : 0) + (clientEdge ? 2 : 0); }
};

struct DialogState {
  const gdi::Font* font = nullptr;         // the template's font, for every control
  const gdi::Font* captionFont = nullptr;  // the title strip's (message boxes)
  std::u32string caption;
  DialogFrame frame;
  int defaultId = 0;          // the default push button; 0: none (Enter then means IDOK)
  int closeBox[4] = {};       // the title strip's close box: x, y, w, h (message boxes)
};

struct ControlState {
  std::u32string text;     // the text as the template gave it
  std::string ansiSource;  // the window text it stands for; once that changes, the window text wins
  bool pressed = false;    // drawn pushed in: the mouse or Space holds it
};

// Per-window state, made on demand and dropped when the window goes.
DialogState* DialogStateOf(HWND dialog);  // null for windows that are not dialogs
DialogState& AddDialogState(HWND dialog);
ControlState& ControlStateOf(HWND control);
void ForgetDialogWindow(HWND hwnd);

// The pixel position of a control's top-left corner inside its dialog window,
// past the frame and title strip.
POINT ClientOrigin(HWND dialog);

// The text a control shows, in Unicode.
std::u32string ControlText(HWND control);

// Paints a whole dialog window (frame, face, every control) into its host window.
void RepaintDialog(HWND dialog);
// The push button that shows the default frame now: the focused push button,
// else the dialog's default one.
HWND ShownDefaultButton(HWND dialog);
bool IsPushButton(const Window& w);

// The keyboard interface of a dialog, as IsDialogMessage gives it: Tab and
// Shift+Tab, Enter, Escape. True when the message was used up.
bool HandleDialogKey(HWND dialog, const MSG& msg);
// The next (or previous) WS_TABSTOP control after `from`, wrapping around.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);

// Runs the modal loop of a dialog or message box until it ends (or its
// window goes, or a quit message comes, which is left for the outer loop).
// Mouse input for `owner` and its children is dropped meanwhile: an owner of
// ours is disabled while its modal window shows.
INT_PTR RunModalLoop(HWND dialog, HWND owner);
// Ends a modal loop with a result (EndDialog without its trace line).
bool EndModal(HWND dialog, INT_PTR result);
void PushModal(HWND dialog);
void PopModal(HWND dialog);

// Scales dialog units to pixels as MulDiv does (rounding halves away from zero).
int ScaleUnits(int value, int numerator, int denominator);

}  // namespace winapi
