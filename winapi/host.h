// The Host: the short list of services the Win32 layer asks of the platform it
// runs on. The simulated desktop (hosts/sim) and X11 (hosts/x11) implement it;
// everything else in winapi/ is the same on both. Start with Host below.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace winapi {

using HostWindowId = uint32_t;  // 0 is "no window"

// Where PlaceWindow puts a window in the stacking order.
enum class Stacking { Keep, Top, Topmost, Bottom };

// What a top-level window is for; hosts may treat them differently (a dialog
// takes the keyboard focus and stays above the pet).
enum class WindowRole { Popup, Dialog };

struct HostTime {  // UTC, the fields of SYSTEMTIME
  int year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

struct InputEvent {
  enum Type {
    None,
    ButtonDown,    // button: 0 left, 1 right, 2 middle; x, y screen coordinates
    ButtonUp,
    Key,           // key: a Win32 virtual-key code, sent to the focused window
    ClickControl,  // control: a dialog control id clicked by a script
    DestroyAll,    // the system takes the program's windows away
  };
  Type type = None;
  int button = 0;
  int x = 0, y = 0;
  unsigned key = 0;
  bool shift = false;  // Key: Shift was held (Shift+Tab moves the focus backwards)
  int control = 0;
};

// One field of a trace event: an integer or a text (UTF-8). A text is only
// viewed, never copied: it must outlive the Trace call (a temporary string in
// the call's own expression does), so that tracing allocates nothing.
struct TraceField {
  TraceField(const char* n, long long v) : name(n), number(v), isText(false) {}
  TraceField(const char* n, std::string_view v) : name(n), text(v), isText(true) {}
  TraceField(const char* n, const char* v) : name(n), text(v ? v : ""), isText(true) {}
  const char* name;
  long long number = 0;
  std::string_view text;
  bool isText;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- Time and input -------------------------------------------------------
  virtual uint32_t TickCount() = 0;  // milliseconds, wraps like GetTickCount
  virtual uint32_t ProcessId() = 0;
  virtual HostTime SystemTime() = 0;
  // Waits for the next input event, or until the tick count reaches `deadline`
  // when `hasDeadline`. Returns false when the deadline came first.
  virtual bool WaitEvent(bool hasDeadline, uint32_t deadline, InputEvent& event) = 0;
  virtual void CursorPos(int& x, int& y) = 0;
  // The cursor position stamped on queued messages. A host where asking costs
  // a trip to a display server may answer with a position seen a moment ago
  // (nothing the pet does reads a message's point).
  virtual void MessageCursorPos(int& x, int& y) { CursorPos(x, y); }

  // --- The screen, in the display's pixel format ----------------------------
  // 8: palette indices; 16: 5-6-5; 24: B,G,R; 32: B,G,R,x. Rows top-down.
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual int BitsPerPixel() = 0;
  // What the screen shows now, our own windows included. Pixels outside the
  // screen read as 0.
  virtual void ReadScreen(int x, int y, int w, int h, uint8_t* dst, int dstStride) = 0;
  // Paints the screen itself (over any window), clipped to the screen.
  virtual void WriteScreen(int x, int y, int w, int h, const uint8_t* src, int srcStride) = 0;
  // 8-bit displays: the colours the hardware shows for indices 0..255 (R,G,B).
  virtual void SetSystemPalette(const uint8_t (*rgb)[3], int first, int count) = 0;

  // --- Top-level windows ----------------------------------------------------
  virtual HostWindowId CreateWindow(WindowRole role, int x, int y, int w, int h) = 0;
  // Moves/sizes/stacks without carrying the old pixels: the screen under the
  // new rectangle stays as it was, and areas the move uncovers repaint
  // themselves from what lies beneath.
  virtual void PlaceWindow(HostWindowId id, int x, int y, int w, int h, Stacking stacking) = 0;
  virtual void ShowWindow(HostWindowId id, bool visible) = 0;
  // Paints into the window at client coordinates; the window keeps showing it.
  virtual void PaintWindow(HostWindowId id, int x, int y, int w, int h, const uint8_t* src,
                           int srcStride) = 0;
  virtual void DestroyWindow(HostWindowId id) = 0;
  // The class word at index 0 that marks pet windows, readable by other processes.
  virtual void SetClassMark(HostWindowId id, uint16_t mark) = 0;
  // The top window at a screen point, of any process (0 for none), and its mark.
  virtual HostWindowId WindowAt(int x, int y) = 0;
  virtual uint16_t ClassMarkOf(HostWindowId id) = 0;
  // True for windows this process created.
  virtual bool IsOwnWindow(HostWindowId id) = 0;
  // Every top-level window of every process, ours included, topmost first, as
  // the display holds them now.
  virtual std::vector<HostWindowId> TopLevelWindows() = 0;
  // The cursor shown over a window: 32x32, 1 bit, AND and XOR masks as in a
  // Windows cursor image (top-down rows of 4 bytes), hot spot in pixels.
  virtual void SetWindowCursor(HostWindowId id, const uint8_t* andMask, const uint8_t* xorMask,
                               int hotX, int hotY) = 0;

  // --- Sound, programs, the registry ---------------------------------------
  // Starts a complete RIFF WAVE image and returns at once; a new sound replaces
  // one playing. False when nothing can be played (no device, busy).
  virtual bool PlaySound(const uint8_t* wave, uint32_t size, std::string_view name) = 0;
  // Starts a program with its arguments, never through a shell.
  virtual bool StartProgram(const std::vector<std::string>& argv) = 0;
  // Default value of a key under HKEY_CLASSES_ROOT (path with backslashes).
  virtual bool ClassesRootValue(std::string_view keyPath, std::string& value) = 0;
  // Whether the user may open HKEY_CLASSES_ROOT keys with full access.
  virtual bool ClassesRootWritable() = 0;

  // --- Message boxes ----------------------------------------------------------
  // MessageBoxA says when a box opens (its text and caption, UTF-8) and when
  // it closes; boxes nest, so a close is always of the newest open one. A host
  // that scripts its input answers the boxes it is told of; others need not care.
  virtual void MessageBoxOpened(std::string_view /*text*/, std::string_view /*caption*/) {}
  virtual void MessageBoxClosed() {}

  // --- Trace ------------------------------------------------------------------
  // Records a notable call; the sim host writes it as a line of JSON.
  virtual void Trace(const char* event, std::initializer_list<TraceField> fields) = 0;
};

// The host this binary was linked with, made on first use and never destroyed
// (exit handlers of the program still find it alive).
Host& TheHost();

}  // namespace winapi
