// The message queue: posted messages, then the quit message, then input,
// then timers, as Windows orders them. GetMessageA waits on the host until
// the next due timer or input; SendMessageA calls the window procedure.
// Start at Retrieve.
#include <algorithm>
#include <cstring>
#include <deque>

#include "kernel32/layer_state.h"
#include "user32/user_internal.h"

namespace winapi {

namespace {

struct Queue {
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quit = false;
  int quitCode = 0;
};

Queue& TheQueue() {
  static Queue* queue = [] {
    OnLayerReset([] { TheQueue() = Queue(); });
    return new Queue;
  }();
  return *queue;
}

void Stamp(MSG& m) {
  m.time = TheHost().TickCount();
  int x, y;
  TheHost().MessageCursorPos(x, y);
  m.pt = {x, y};
}

bool TakeFrom(std::deque<MSG>& q, HWND hwnd, UINT min, UINT max, bool remove, MSG& out) {
  for (auto it = q.begin(); it != q.end(); ++it)
    if (PassesFilter(*it, hwnd, min, max)) {
      out = *it;
      if (remove) q.erase(it);
      return true;
    }
  return false;
}

// One look at the queue without waiting.
bool Retrieve(MSG& out, HWND hwnd, UINT min, UINT max, bool remove) {
  Queue& q = TheQueue();
  if (TakeFrom(q.posted, hwnd, min, max, remove, out)) return true;
  if (q.quit) {
    out = MSG{};
    out.message = WM_QUIT;
    out.wParam = static_cast<WPARAM>(q.quitCode);
    Stamp(out);
    if (remove) q.quit = false;
    return true;
  }
  // Input that is due now, from the host, joins the input queue first.
  for (;;) {
    if (TakeFrom(q.input, hwnd, min, max, remove, out)) return true;
    InputEvent event;
    if (!TheHost().WaitEvent(true, TheHost().TickCount(), event)) break;
    DeliverHostInput(event);
    if (!q.posted.empty() || q.quit) return Retrieve(out, hwnd, min, max, remove);
  }
  return TakeDueTimer(hwnd, min, max, remove, out);
}

}  // namespace

void QueueInput(const MSG& msg) {
  MSG m = msg;
  Stamp(m);
  TheQueue().input.push_back(m);
}

void ForgetWindowMessages(HWND hwnd) {
  Queue& q = TheQueue();
  for (auto* d : {&q.posted, &q.input})
    for (auto it = d->begin(); it != d->end();) it = it->hwnd == hwnd ? d->erase(it) : it + 1;
}

}  // namespace winapi

using namespace winapi;

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) return -1;
  for (;;) {
    if (Retrieve(*msg, hwnd, min, max, true)) return msg->message != WM_QUIT;
    // Nothing now: sleep until the next timer is due or input arrives.
    uint32_t due = 0;
    bool hasTimer = NextTimerDue(hwnd, min, max, due);
    InputEvent event;
    if (TheHost().WaitEvent(hasTimer, due, event)) DeliverHostInput(event);
  }
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  if (!msg) return FALSE;
  return Retrieve(*msg, hwnd, min, max, remove & PM_REMOVE) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  // Keys that type a character post it as WM_CHAR, as the keyboard layout would.
  unsigned vk = static_cast<unsigned>(msg->wParam);
  int ch = 0;
  if (vk >= 'A' && vk <= 'Z') ch = static_cast<int>(vk - 'A' + 'a');
  else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) ch = static_cast<int>(vk);
  else if (vk == VK_RETURN) ch = '\r';
  else if (vk == VK_ESCAPE) ch = 0x1B;
  else if (vk == VK_BACK) ch = 8;
  else if (vk == VK_TAB) ch = 9;
  if (!ch) return FALSE;
  MSG c = *msg;
  c.message = WM_CHAR;
  c.wParam = static_cast<WPARAM>(ch);
  TheQueue().posted.push_back(c);
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, TheHost().TickCount());
    return 0;
  }
  Window* w = OwnWindow(msg->hwnd);
  if (!w || !w->proc) return 0;
  return CallWindowProcA(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w || !w->proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WNDPROC proc = w->proc;  // the window may be gone when the call returns
  return proc(hwnd, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !OwnWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MSG m{hwnd, message, wParam, lParam, 0, {0, 0}};
  Stamp(m);
  TheQueue().posted.push_back(m);
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  TheHost().Trace("quit", {{"code", exitCode}});
  Queue& q = TheQueue();
  q.quit = true;
  q.quitCode = exitCode;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = OwnWindow(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      // Nothing is drawn for the window: it keeps showing what was last
      // painted into it. Answering only validates it.
      w->needsPaint = false;
      return 0;
    case WM_ERASEBKGND:
      return 0;  // no background is erased by the layer
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return TRUE;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_NCHITTEST:
      return 1;  // HTCLIENT
  }
  return 0;
}
