// The application shell: WinMain registers the pet window class, creates the
// window, starts the pet in a fixed order and runs the message loop; PetWndProc
// turns the window's messages into calls on the Pet. Start with WinMain.
#include <windows.h>

#include "app/app.h"
#include "behaviour/pet.h"
#include "behaviour/random.h"
#include "dialog/dialog.h"

HINSTANCE appInstance = nullptr;
HWND appWindow = nullptr;
int buttonHeld = 0;
int dialogOpen = 0;

namespace {
constexpr char PET_CLASS_NAME[] = "Zibbert";  // class and window name of every pet
constexpr int CLASS_EXTRA_BYTES = 2;          // one class word, for PET_CLASS_MARK
constexpr int CREATE_X = 100;                 // where the window is created; Start moves it
constexpr int CREATE_Y = 100;
constexpr int SECONDS_PER_MINUTE = 60;        // the later seed is minute * 60 + second
constexpr unsigned int SECONDS_PER_HOUR = 3600;  // the time-of-day seeds: 0 .. 3599

// EnumWindows callback: stops at the first pet window that is not ours.
BOOL CALLBACK FindOtherPet(HWND hWnd, LPARAM found) {
  if (hWnd == appWindow || (GetClassWord(hWnd, 0) & 0xFFFF) != PET_CLASS_MARK) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// One action to load: its frames are baseName1 .. baseNameN.
struct ActionRow {
  const char* baseName;  // resource base name
  int frames;            // number of frames
  const char* sound;     // WAVE resource played on entry, or "#########" for none
  int moveMode;          // MOVE_TRAVEL or MOVE_STAY
};

// Indexed by action number; loaded in this order.
constexpr ActionRow ACTION_TABLE[ACTION_COUNT] = {
    {"STAND", 6, "#########", MOVE_STAY},    // 0: standing about
    {"WALK", 6, "#########", MOVE_TRAVEL},   // 1: walking
    {"RUN", 6, "#########", MOVE_TRAVEL},    // 2: running
    {"CRY", 4, "IDR_WAVE2", MOVE_STAY},      // 3: crying, with its whimper
    {"DANCE", 4, "#########", MOVE_STAY},    // 4: dancing
    {"SIT", 2, "#########", MOVE_STAY},      // 5: sitting
    {"SLEEP", 2, "#########", MOVE_STAY},    // 6: sleeping
    {"SHACK", 6, "#########", MOVE_STAY},    // 7: hanging from the cursor
    {"BARK", 1, "IDR_WAVE1", MOVE_STAY},     // 8: one bark
    {"KD", 2, "IDR_WAVE1", MOVE_STAY},       // 9: a short bark
    {"SK", 4, "#########", MOVE_STAY},       // 10: pulled sideways
};
}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  WNDCLASSEXA petClass{};
  petClass.cbSize = sizeof(petClass);
  petClass.style = 0;
  petClass.lpfnWndProc = PetWndProc;
  petClass.cbClsExtra = CLASS_EXTRA_BYTES;
  petClass.cbWndExtra = 0;
  petClass.hInstance = hInstance;
  petClass.hIcon = LoadIconA(hInstance, "IDI_ICON1");
  petClass.hCursor = LoadCursorA(hInstance, "IDC_POINTER");
  petClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));  // never erased
  petClass.lpszMenuName = nullptr;
  petClass.lpszClassName = PET_CLASS_NAME;
  petClass.hIconSm = LoadIconA(hInstance, "IDI_ICON1");
  if (RegisterClassExA(&petClass) == 0) return 0;

  // WM_CREATE builds the palette and the display context while this runs.
  HWND hWnd = CreateWindowExA(WS_EX_LEFT, PET_CLASS_NAME, PET_CLASS_NAME,
                              WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS, CREATE_X, CREATE_Y, 0, 0,
                              nullptr, nullptr, hInstance, nullptr);
  if (hWnd == nullptr) return 0;
  SetClassWord(hWnd, 0, PET_CLASS_MARK);
  ShowWindow(hWnd, nCmdShow);
  UpdateWindow(hWnd);
  appInstance = hInstance;
  appWindow = hWnd;

  pet.AttachDisplay(hInstance, hWnd);
  // A load that fails has shown its message and asked to quit; it has emptied
  // its action and closed the display context, so start-up stops there and
  // the message loop only waits for the quit message.
  bool loaded = true;
  for (int index = 0; index < ACTION_COUNT && loaded; ++index) {
    const ActionRow& row = ACTION_TABLE[index];
    pet.LoadAction(row.baseName, row.frames, index, row.sound, row.moveMode);
    loaded = pet.actions[index].next != nullptr;
  }
  if (loaded) {
    pet.SetSoundMode(soundOption);
    pet.Start();
    // Later draws continue from the time of day: 0 .. 3599. Pets started in
    // the same second would draw the same numbers and, each probe of one
    // hitting the other, walk one on top of the other for good; so when
    // another pet is already about, the process id goes into the seed too
    // (in steps of an hour's seconds, so no two processes share a seed).
    SYSTEMTIME now{};
    GetSystemTime(&now);
    unsigned int seed = static_cast<unsigned int>(now.wMinute) * SECONDS_PER_MINUTE + now.wSecond;
    bool otherPet = false;
    EnumWindows(FindOtherPet, reinterpret_cast<LPARAM>(&otherPet));
    if (otherPet) seed += static_cast<unsigned int>(GetCurrentProcessId()) * SECONDS_PER_HOUR;
    RandomSeed(seed);
  }

  // Only the quit message ends the loop; an error from GetMessageA (-1) ends it
  // too rather than spinning on it.
  MSG msg{};
  BOOL got;
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) return 0;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// One flat table; every message, handled or not, goes on to DefWindowProcA.
LRESULT CALLBACK PetWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      pet.BuildPalette(appInstance);  // still null here: the program's own module
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_TIMER:
      pet.Tick(buttonHeld == 1 ? INPUT_HELD : INPUT_FREE);
      break;
    case WM_LBUTTONDOWN:
      buttonHeld = 1;
      pet.Tick(INPUT_HELD);
      break;
    case WM_LBUTTONUP:
      buttonHeld = 0;
      pet.Tick(INPUT_FREE);
      break;
    case WM_RBUTTONDOWN:
      // The dialog's owner is the desktop, so the pet keeps moving while it shows.
      if (dialogOpen == 0) {
        dialogOpen = 1;
        DialogBoxParamA(appInstance, "MYDIALOG", GetDesktopWindow(), OptionsDlgProc, 0);
        ReleaseDialogLogo();
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
