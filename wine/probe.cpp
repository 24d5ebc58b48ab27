// probe.exe: a small console program that the Wine checks run beside kibbo.exe
// to look at the running pet and its options dialog from another process, the
// way any Windows program could. Start with main() and its command table.
//
// Every command prints `key=value` lines (texts in UTF-8) and exits 0 when it
// found what it looked for, 1 when it did not, 2 on a usage error.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char PET_CLASS[] = "Zibbert";
constexpr char DIALOG_CLASS[] = "#32770";  // the system's dialog class
constexpr int POLL_MS = 50;                // how often a --wait looks again
constexpr UINT SEND_TIMEOUT_MS = 5000;     // no message to the pet may hang the probe

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring WindowText(HWND window) {
  // WM_GETTEXT across processes is marshalled by the system; a timeout keeps
  // a hung target from hanging the probe.
  wchar_t buffer[512] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                           reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                           &copied))
    return {};
  return std::wstring(buffer, copied);
}

void PrintRect(const char* key, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::printf("%s=%ld %ld %ld %ld\n", key, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Looks for a top-level window of `className` until `waitMs` has passed.
HWND FindTopLevel(const char* className, int waitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    // A window that has not been given its size yet is not there yet.
    HWND found = FindWindowA(className, nullptr);
    RECT r{};
    if (found != nullptr && IsWindowVisible(found) && GetWindowRect(found, &r) && r.right > r.left)
      return found;
    if (static_cast<int>(GetTickCount() - start) >= waitMs) return nullptr;
    Sleep(POLL_MS);
  }
}

// The dialog that belongs to the pet's process, if any.
HWND FindPetDialog(int waitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND pet = FindWindowA(PET_CLASS, nullptr);
    if (pet != nullptr) {
      DWORD petProcess = ProcessOf(pet);
      for (HWND dialog = FindWindowExA(nullptr, nullptr, DIALOG_CLASS, nullptr); dialog != nullptr;
           dialog = FindWindowExA(nullptr, dialog, DIALOG_CLASS, nullptr)) {
        if (ProcessOf(dialog) == petProcess && IsWindowVisible(dialog)) return dialog;
      }
    }
    if (static_cast<int>(GetTickCount() - start) >= waitMs) return nullptr;
    Sleep(POLL_MS);
  }
}


// pet [--wait MS]: the pet window's class, class mark, place and owner.
int Pet(int waitMs) {
  HWND pet = FindTopLevel(PET_CLASS, waitMs);
  if (pet == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  char className[64] = {};
  GetClassNameA(pet, className, sizeof className);
  int count = 0;
  for (HWND w = FindWindowExA(nullptr, nullptr, PET_CLASS, nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, PET_CLASS, nullptr))
    ++count;
  std::printf("found=1\ncount=%d\nclass=%s\nclassword=%u\n", count, className,
              static_cast<unsigned>(GetClassWord(pet, 0)));
  PrintRect("rect", pet);
  std::printf("topmost=%d\npid=%lu\n", (GetWindowLongA(pet, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0,
              static_cast<unsigned long>(ProcessOf(pet)));
  return 0;
}

// The face that the dialog's template asks for, 細明體 at 8 points in the
// default character set, as the font mapper realises it here.
class DialogFace {
 public:
  DialogFace() : dc_(CreateCompatibleDC(nullptr)) {
    LOGFONTW request{};
    request.lfHeight = -MulDiv(8, GetDeviceCaps(dc_, LOGPIXELSY), 72);
    request.lfCharSet = DEFAULT_CHARSET;
    wcscpy(request.lfFaceName, L"\u7D30\u660E\u9AD4");  // 細明體
    font_ = CreateFontIndirectW(&request);
    previous_ = SelectObject(dc_, font_);
    // The family of the font actually realised: the face name would only
    // repeat the name asked for.
    std::vector<BYTE> metrics(GetOutlineTextMetricsW(dc_, 0, nullptr));
    std::wstring family;
    if (!metrics.empty() && GetOutlineTextMetricsW(dc_, static_cast<UINT>(metrics.size()),
                                                   reinterpret_cast<OUTLINETEXTMETRICW*>(metrics.data()))) {
      const auto* otm = reinterpret_cast<const OUTLINETEXTMETRICW*>(metrics.data());
      family = reinterpret_cast<const wchar_t*>(metrics.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
    }
    std::printf("face=%s\n", Utf8(family).c_str());
  }
  ~DialogFace() {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  DialogFace(const DialogFace&) = delete;
  DialogFace& operator=(const DialogFace&) = delete;

  // The characters of `text`, spaces aside, that the face has no glyph for.
  int MissingGlyphs(const std::wstring& text) const {
    if (text.empty()) return 0;
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc_, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    int missing = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (glyphs[i] == 0xFFFF && text[i] != L' ') ++missing;
    return missing;
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_;
};

// locale: the code pages and locale, which decide how the pet's narrow texts
// read, and the face that stands in for the dialog's 細明體.
int Locale(int) {
  std::printf("acp=%u\noemcp=%u\nlcid=%04lx\n", GetACP(), GetOEMCP(),
              static_cast<unsigned long>(GetUserDefaultLCID()));
  DialogFace face;  // prints the face it was given
  return 0;
}

struct ChildReport {
  std::wstring allText;  // every control's text, for the glyph check
};

BOOL CALLBACK PrintChild(HWND child, LPARAM param) {
  auto* report = reinterpret_cast<ChildReport*>(param);
  char className[64] = {};
  GetClassNameA(child, className, sizeof className);
  int id = GetDlgCtrlID(child);
  std::wstring text = WindowText(child);
  report->allText += text;
  RECT r{};
  GetWindowRect(child, &r);
  DWORD_PTR check = 0;
  SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &check);
  std::printf("control=%d|%s|%ld %ld %ld %ld|%d|%s\n", id, className, r.left, r.top,
              r.right - r.left, r.bottom - r.top,
              std::strcmp(className, "Button") == 0 ? static_cast<int>(check) : -1,
              Utf8(text).c_str());
  return TRUE;
}

// dialog [--wait MS]: the pet's options dialog, each control as
// `control=id|class|x y w h|check|text` (check -1 for a Static), and how many
// characters of its texts the dialog's face cannot show.
int Dialog(int waitMs) {
  HWND dialog = FindPetDialog(waitMs);
  if (dialog == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  std::printf("found=1\n");
  PrintRect("rect", dialog);

  DialogFace face;
  ChildReport report{{}};
  EnumChildWindows(dialog, PrintChild, reinterpret_cast<LPARAM>(&report));
  std::printf("missing_glyphs=%d\n", face.MissingGlyphs(report.allText));
  return 0;
}

struct Command {
  const char* name;
  int (*run)(int waitMs);
};

constexpr Command COMMANDS[] = {
    {"locale", Locale},
    {"pet", Pet},
    {"dialog", Dialog},
};

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // plain \n line ends for the reader on the other side
  if (argc < 2) {
    std::fprintf(stderr, "usage: probe locale | pet | dialog [--wait MS]\n");
    return 2;
  }
  int waitMs = 0;
  if (argc >= 4 && std::strcmp(argv[2], "--wait") == 0) waitMs = std::atoi(argv[3]);
  for (const Command& command : COMMANDS) {
    if (std::strcmp(argv[1], command.name) == 0) {
      int result = command.run(waitMs);
      std::fflush(stdout);
      return result;
    }
  }
  std::fprintf(stderr, "probe: unknown command %s\n", argv[1]);
  return 2;
}
