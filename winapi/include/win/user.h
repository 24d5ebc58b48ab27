// USER32 of our Win32 subset: window classes and windows, the message queue,
// timers, input, class words, metrics, dialogs and their controls, message
// boxes, cursors and icons. Declarations only; the code is in winapi/user32/.
#pragma once
#include "win/types.h"

// Window procedures return an LRESULT whose meaning depends on the message. DefWindowProcA handles
// what a procedure leaves unhandled, and CallWindowProcA calls a saved WNDPROC, for instance one
// read through GWLP_WNDPROC before subclassing.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure returns nonzero when it handled the message and zero to leave the message to
// default handling. A value the message itself must return goes into DWLP_MSGRESULT with
// SetWindowLongPtrA.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// Receives the window and id given to SetTimer, WM_TIMER as the message, and a tick count as the
// last argument.
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Returning FALSE stops EnumWindows early; lParam arrives as it was given to EnumWindows.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// --- Window classes -------------------------------------------------------------
typedef struct tagWNDCLASSEXA {
  // The caller sets this to sizeof(WNDCLASSEXA) before RegisterClassExA, as in Win32.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  // Extra bytes kept per class, reached with non-negative GetClassWord indices. cbWndExtra below
  // is the same per window, reached with non-negative GetWindowLongA indices.
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  // The small icon. WNDCLASSA lacks only this field and cbSize.
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

// Class styles are bits ORed into style. CS_OWNDC, CS_CLASSDC and CS_PARENTDC each pick a
// different device-context policy, so a class sets at most one of them.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without CS_DBLCLKS a Win32 window gets a second button-down instead of the *DBLCLK messages.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Both return the class atom, or zero on failure; GetClassWord with GCW_ATOM reads the same atom
// back.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Class extra words and longs.
#define GCW_ATOM (-32)
// Negative indices select class fields (GCW_ATOM for the atom, the GCL_ names for the style and
// the two extra-byte counts). A non-negative index is a byte offset into the class's cbClsExtra
// bytes.
#define GCL_STYLE (-26)
#define GCL_CBCLSEXTRA (-20)
#define GCL_CBWNDEXTRA (-18)
WORD WINAPI GetClassWord(HWND window, int index);
// Returns the word that was at that index before, as in Win32.
WORD WINAPI SetClassWord(HWND window, int index, WORD value);

// --- Windows --------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
// The top bits give the window kind: WS_POPUP or WS_CHILD. WS_OVERLAPPED is simply neither, 0.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// WS_CAPTION is exactly WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A test for a caption
// therefore needs (style & WS_CAPTION) == WS_CAPTION, not just a nonzero AND.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// Two bits mean two things. On dialog controls 0x00020000 is WS_GROUP and 0x00010000 is
// WS_TABSTOP; on captioned windows the same bits are WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
// Works out to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, thick frame 0x00040000 and
// the two box bits 0x00030000.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// Works out to 0x80880000.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

// Extended styles go in CreateWindowExA's first argument and under GWL_EXSTYLE, a word separate
// from GWL_STYLE.
#define WS_EX_LEFT 0x00000000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L

// Equals INT_MIN (-2147483648), a value no real coordinate takes. Passed as x or width to
// CreateWindowExA, it asks for a default position or size.
#define CW_USEDEFAULT ((int)0x80000000)

// Reaches WM_NCCREATE and WM_CREATE through lParam; lpCreateParams carries the last argument of
// CreateWindowExA.
typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Size and position run backwards here (cy, cx, y, x) against CreateWindowExA's x, y, width,
  // height. This is the Win32 layout, so read the fields by name.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

// Returns the new window, or null on failure. CreateWindowA is the same call with exStyle 0.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
  CreateWindowExA(0L, cls, name, style, x, y, w, h, parent, menu, inst, param)
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI GetParent(HWND window);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
// maxCount includes the terminating NUL, so a 10-byte buffer holds at most 9 characters. The
// return is the count copied, without the NUL.
int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount);

// Negative indices select built-in window fields; non-negative ones are byte offsets into
// cbWndExtra. The GWL_ and GWLP_ names share values, and the Ptr accessors move a full LONG_PTR.
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
// Offset 0 of a dialog's extra bytes, where a DLGPROC stores the value a message must return.
#define DWLP_MSGRESULT 0
LONG WINAPI GetWindowLongA(HWND window, int index);
// Returns the previous value. With GWLP_WNDPROC this subclasses a window, and the old procedure is
// kept for CallWindowProcA.
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

// Showing.
#define SW_HIDE 0
// The SW_ values form one sequence from 0 to 11. SW_NORMAL and SW_MAXIMIZE are other names for 1
// and 3, not separate modes.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11
// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND window, int show);
BOOL WINAPI UpdateWindow(HWND window);

// Placement.
#define HWND_TOP ((HWND)0)
// Insert-after handles are small integers cast to HWND. HWND_TOP and HWND_DESKTOP are both 0, and
// -1, -2 and -3 are sentinels, never real windows.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)
#define HWND_MESSAGE ((HWND)-3)

// Flags combine by OR. SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER (0x0007) changes only what the other
// bits ask for, such as SWP_SHOWWINDOW or SWP_FRAMECHANGED.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
// SWP_DRAWFRAME and SWP_NOREPOSITION are other names for 0x0020 and 0x0200.
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// insertAfter counts only when SWP_NOZORDER is clear. x and y count only without SWP_NOMOVE, and
// cx and cy only without SWP_NOSIZE.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
// Both convert the point in place by the window's client origin, so a round trip gives back the
// same point.
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
HWND WINAPI WindowFromPoint(POINT point);
// Calls `proc` for every top-level window of every process, topmost first,
// until it returns FALSE.
BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam);

// Painting: the layer never paints for a window; these only validate.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  // Pads the struct to its Win32 size.
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;
// Each BeginPaint is matched by one EndPaint within the same WM_PAINT handling.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
// A null rect stands for the whole client area, in InvalidateRect and ValidateRect alike.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);

// Window device contexts (served by gdi32).
HDC WINAPI GetDC(HWND window);
// Each GetDC is matched by one ReleaseDC with the same window.
int WINAPI ReleaseDC(HWND window, HDC dc);

// --- Messages ---------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Posted by PostQuitMessage. It makes GetMessageA return 0, which ends the usual message loop.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
// WM_NCCREATE comes before WM_CREATE and WM_NCDESTROY after WM_DESTROY, so together they bracket a
// window's life.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_GETDLGCODE 0x0087
// Keyboard messages run from 0x0100 to 0x0106 and mouse messages from 0x0200 to 0x0209.
// GetMessageA(&msg, 0, WM_MOUSEMOVE, WM_MBUTTONDBLCLK) therefore takes only mouse input.
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
// Sent to a DLGPROC once its controls exist; lParam is the initParam of DialogBoxParamA.
#define WM_INITDIALOG 0x0110
// For a control notification, LOWORD(wParam) is the control id, HIWORD(wParam) is the code
// (BN_CLICKED is 0) and lParam is the control window.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Messages from WM_USER to 0x7FFF are private to a window class, and those from WM_APP to 0xBFFF
// to the application.
#define WM_USER 0x0400
#define WM_APP 0x8000

// Key states in the wParam of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // time is in milliseconds and pt is in screen coordinates.
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

// PM_NOREMOVE (0) leaves the message queued, so two peeks return it twice. PM_REMOVE takes it out,
// as GetMessageA does.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Waits for a message and returns 0 only for WM_QUIT. A null window with filters 0, 0 takes every
// message of the thread.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Posts a WM_CHAR for a WM_KEYDOWN, so it belongs between GetMessageA and DispatchMessageA.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
// SendMessageA calls the window procedure and returns its result. PostMessageA queues the message
// and returns at once, so the window sees it only through GetMessageA or PeekMessageA.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam);

// --- Timers -------------------------------------------------------------------------
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF
// With a null proc the timer posts WM_TIMER to the window; with a proc, that function is called
// instead. Returns the timer id, or zero on failure, and KillTimer takes the same window and id.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// --- Input ------------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// VK_F1 to VK_F12 are consecutive, so key Fn is VK_F1 + n - 1: F5 is 0x70 + 4 = 0x74.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

BOOL WINAPI GetCursorPos(LPPOINT point);
// Returns the window that held the capture before, or null.
HWND WINAPI SetCapture(HWND window);
BOOL WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
HWND WINAPI GetFocus(void);
HWND WINAPI SetFocus(HWND window);
BOOL WINAPI SetForegroundWindow(HWND window);
// A negative result (high bit set) means the key is down. GetKeyState answers for the message
// being handled, GetAsyncKeyState for this instant.
SHORT WINAPI GetKeyState(int virtualKey);
SHORT WINAPI GetAsyncKeyState(int virtualKey);

// --- Metrics ----------------------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CMOUSEBUTTONS 43
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
// Returns pixels for the size indices and a count for SM_CMOUSEBUTTONS and SM_CMONITORS.
int WINAPI GetSystemMetrics(int index);

// --- Cursors and icons ------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
// name is either a string or an id made with MAKEINTRESOURCEA.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL WINAPI DestroyIcon(HICON icon);
BOOL WINAPI DestroyCursor(HCURSOR cursor);
HCURSOR WINAPI SetCursor(HCURSOR cursor);

// Images (LoadImageA itself is served by gdi32 for bitmaps).
#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#endif
#ifndef IMAGE_ICON
// Each image constant is defined only if no earlier header did, so the headers can be included in
// either order.
#define IMAGE_ICON 1
#endif
#ifndef IMAGE_CURSOR
#define IMAGE_CURSOR 2
#endif
#ifndef LR_DEFAULTCOLOR
#define LR_DEFAULTCOLOR 0x00000000
#endif
#ifndef LR_MONOCHROME
#define LR_MONOCHROME 0x00000001
#endif
#ifndef LR_LOADFROMFILE
#define LR_LOADFROMFILE 0x00000010
#endif
#ifndef LR_DEFAULTSIZE
#define LR_DEFAULTSIZE 0x00000040
#endif
#ifndef LR_SHARED
#define LR_SHARED 0x00008000
#endif
// cx and cy of 0 with LR_DEFAULTSIZE ask for the system size. With LR_LOADFROMFILE, name is a file
// path.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// --- Message boxes -------------------------------------------------------------------------
#define MB_OK 0x00000000L
// The low nibble picks the buttons, the next one the icon (0x10 to 0x40), 0x100 the default button
// and 0x1000 or 0x2000 the modality. For example, MB_YESNO | MB_ICONQUESTION is 0x24.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// MessageBoxA returns one of these for the button pressed. IDOK and IDCANCEL are also the usual
// control ids and EndDialog results.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL WINAPI MessageBeep(UINT type);

// --- Dialogs and controls -----------------------------------------------------------------
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Works out to 0x0048.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The low nibble is the button type, read with style & BS_TYPEMASK: BS_AUTOCHECKBOX | BS_LEFTTEXT
// (0x23) masks back to 3.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// BS_CENTER is BS_LEFT | BS_RIGHT and BS_VCENTER is BS_TOP | BS_BOTTOM, so an alignment test
// compares the whole two-bit field.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

// Static types take the low five bits (SS_TYPEMASK, 0x1F); the flags start at 0x80.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_BITMAP 0x0000000EL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L

// BM_GETCHECK returns a BST_ check value, and BM_SETCHECK takes one in wParam.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// BST_PUSHED and BST_FOCUS are state bits from BM_GETSTATE, ORed onto the check value.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0

// Runs the dialog modally and returns the value given to EndDialog. DialogBoxA passes 0 as
// initParam.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
#define DialogBoxA(inst, tmpl, owner, proc) DialogBoxParamA(inst, tmpl, owner, proc, 0L)
// Only marks the dialog to end; DialogBoxParamA returns result once its own loop sees the mark.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetDlgCtrlID(HWND control);
// Shorthand for SendMessageA to GetDlgItem(dialog, id).
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam);
// check takes BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE, and IsDlgButtonChecked returns the
// same values.
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);

// --- GUI resources ---------------------------------------------------------------------------
#ifndef GR_GDIOBJECTS
#define GR_GDIOBJECTS 0
#endif
#ifndef GR_USEROBJECTS
#define GR_USEROBJECTS 1
#endif
// flags is GR_GDIOBJECTS or GR_USEROBJECTS; the result counts objects of that kind held by the
// process.
DWORD WINAPI GetGuiResources(HANDLE process, DWORD flags);

// --- Rectangles -------------------------------------------------------------------------------
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
// The right and bottom edges lie outside: after SetRect(&r, 0, 0, 10, 10), (9, 9) is in and (10,
// 10) is not.
BOOL WINAPI PtInRect(const RECT* rect, POINT point);

// Names without the A suffix: the program is built without UNICODE.
typedef WNDCLASSEXA WNDCLASSEX;
typedef WNDCLASSA WNDCLASS;
typedef CREATESTRUCTA CREATESTRUCT;
#define RegisterClassEx RegisterClassExA
#define RegisterClass RegisterClassA
#define UnregisterClass UnregisterClassA
#define CreateWindowEx CreateWindowExA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#ifndef LoadImage
// Guarded like the image constants, in case another header defines LoadImage first.
#define LoadImage LoadImageA
#endif
#define MessageBox MessageBoxA
#define DialogBoxParam DialogBoxParamA
#define DialogBox DialogBoxA
#define SendDlgItemMessage SendDlgItemMessageA
