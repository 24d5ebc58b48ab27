// The application shell: the class and window WinMain asks for, the mark,
// PetWndProc's table (which Tick mode each message gives, and that every
// message goes on to DefWindowProcA), how the loop ends, and WinMain's answer
// when the class or the window cannot be made. The spies see the calls.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/program_fixture.h"
#include "app/tests/spies.h"
#include "testkit/pet_facts.h"

namespace {

// The generator's rule, for the placement draws.
using Rule = testkit::GeneratorRule;

class Shell : public ::testing::Test {
 protected:
  void SetUp() override { spies::Reset(); }
  void TearDown() override { spies::Reset(); }

  // The spies only see anything when the test binary was linked with --wrap.
  static void RequireSpies() {
    ASSERT_TRUE(spies::Spies().wrapped)
        << "app_tests was linked without the --wrap options of cmake/program.cmake";
  }

  // DefWindowProcA calls for the pet window with this message.
  static std::vector<spies::DefWindowCall> DefCalls(UINT message) {
    std::vector<spies::DefWindowCall> out;
    for (const spies::DefWindowCall& c : spies::Spies().defWindowCalls)
      if (c.message == message && c.hwnd == appWindow) out.push_back(c);
    return out;
  }
};

TEST_F(Shell, RegistersTheClassCreatesTheWindowAndMarksIt) {
  program::ResetProgram(R"({"width": 800, "height": 600, "tickCount": 777})");
  spies::Reset();
  ASSERT_EQ(program::StartProgram(), 0);
  RequireSpies();
  const HINSTANCE instance = GetModuleHandleA(nullptr);

  ASSERT_EQ(spies::Spies().classes.size(), 1u);
  const WNDCLASSEXA& wc = spies::Spies().classes[0];
  EXPECT_EQ(spies::Spies().classNames[0], "Zibbert");
  EXPECT_EQ(wc.cbSize, sizeof(WNDCLASSEXA));
  EXPECT_EQ(wc.style, 0u);
  EXPECT_EQ(wc.lpfnWndProc, &PetWndProc);
  EXPECT_EQ(wc.cbClsExtra, 2);
  EXPECT_EQ(wc.cbWndExtra, 0);
  EXPECT_EQ(wc.hInstance, instance);
  EXPECT_NE(wc.hIcon, nullptr);
  EXPECT_EQ(wc.hIcon, LoadIconA(instance, "IDI_ICON1"));
  EXPECT_EQ(wc.hIconSm, wc.hIcon);
  EXPECT_NE(wc.hCursor, nullptr);
  EXPECT_EQ(wc.hCursor, LoadCursorA(instance, "IDC_POINTER"));
  EXPECT_EQ(wc.hbrBackground, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(wc.lpszMenuName, nullptr);

  ASSERT_EQ(spies::Spies().windows.size(), 1u);
  const spies::State::Window& w = spies::Spies().windows[0];
  EXPECT_EQ(w.exStyle, 0u);
  EXPECT_EQ(w.className, "Zibbert");
  EXPECT_EQ(w.windowName, "Zibbert");
  EXPECT_EQ(w.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS));
  EXPECT_EQ(w.x, 100);
  EXPECT_EQ(w.y, 100);
  EXPECT_EQ(w.width, 0);
  EXPECT_EQ(w.height, 0);
  EXPECT_EQ(w.parent, nullptr);
  EXPECT_EQ(w.menu, nullptr);
  EXPECT_EQ(w.instance, instance);
  EXPECT_EQ(w.param, nullptr);

  ASSERT_NE(appWindow, nullptr);
  EXPECT_EQ(appInstance, instance);
  EXPECT_EQ(pet.window, appWindow);
  EXPECT_EQ(GetClassWord(appWindow, 0), 78);
  // Another pet finds the mark through the point it probes.
  POINT inside{pet.posX + pet.frameWidth / 2, pet.posY + pet.frameHeight / 2};
  EXPECT_EQ(WindowFromPoint(inside), appWindow);
  EXPECT_EQ(GetClassWord(WindowFromPoint(inside), 0), 78);

  // Start then gives the window its place: two draws after the constructor's three.
  Rule rule{777};
  for (int i = 0; i < 3; ++i) rule.Next();
  const int posX = rule.Next() % (800 - 160) + 80;
  const int posY = rule.Next() % (600 - 160) + 80;
  EXPECT_EQ(pet.posX, posX);
  EXPECT_EQ(pet.posY, posY);
  const auto places = sim::TraceOf("SetWindowPos");
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places[0], "{\"t\":0,\"ev\":\"SetWindowPos\",\"x\":" + std::to_string(posX - 4) +
                           ",\"y\":" + std::to_string(posY - 4) + ",\"w\":56,\"h\":40,\"after\":\"TOPMOST\"}");
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(appWindow, &rect));
  EXPECT_EQ(rect.left, posX - 4);
  EXPECT_EQ(rect.top, posY - 4);
  EXPECT_EQ(rect.right - rect.left, 56);
  EXPECT_EQ(rect.bottom - rect.top, 40);
}

// WM_CREATE reaches PetWndProc inside CreateWindowExA, builds the palette from
// the program's own STAND1 (the module handle is still null then), and answers
// with DefWindowProcA's 0, so the creation goes on.
TEST_F(Shell, CreateBuildsThePaletteAndAnswersWithDefWindowProc) {
  program::ResetProgram("{}");
  spies::Reset();
  program::StartProgram();
  RequireSpies();
  const auto creates = DefCalls(WM_CREATE);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].result, 0);
  EXPECT_NE(pet.palette, nullptr);
  EXPECT_NE(pet.actions[STAND].next, nullptr);
}

// Which Tick each message gives. A sentinel in inputMode shows that exactly
// one Tick ran (Tick moves inputMode into previousInputMode) and with which mode.
TEST_F(Shell, WindowProcedureTicksWithTheModeOfTheButton) {
  constexpr int kNoTick = 77;
  struct Case {
    const char* what;
    UINT message;
    int heldBefore;
    int expectedMode;  // kNoTick: no Tick
    int heldAfter;
  } cases[] = {
      {"timer, button up", WM_TIMER, 0, INPUT_FREE, 0},
      {"timer, button held", WM_TIMER, 1, INPUT_HELD, 1},
      {"press", WM_LBUTTONDOWN, 0, INPUT_HELD, 1},
      {"release", WM_LBUTTONUP, 1, INPUT_FREE, 0},
      {"release without a press", WM_LBUTTONUP, 0, INPUT_FREE, 0},
      {"press while held", WM_LBUTTONDOWN, 1, INPUT_HELD, 1},
      {"mouse move", WM_MOUSEMOVE, 1, kNoTick, 1},
  };
  program::StartFresh(R"({"cursor": [500, 400]})");
  RequireSpies();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buttonHeld = c.heldBefore;
    pet.inputMode = kNoTick;
    spies::Reset();
    const LRESULT answer = SendMessageA(appWindow, c.message, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(buttonHeld, c.heldAfter);
    EXPECT_EQ(pet.inputMode, c.expectedMode);
    if (c.expectedMode != kNoTick) {
      EXPECT_EQ(pet.previousInputMode, kNoTick);
    }
    const auto calls = DefCalls(c.message);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].wParam, 0u);
    EXPECT_EQ(calls[0].lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(answer, calls[0].result);
  }
}

// Handled or not, every message goes on to DefWindowProcA with its own
// arguments, and PetWndProc answers what DefWindowProcA answered.
TEST_F(Shell, EveryMessageGoesOnToDefWindowProc) {
  program::StartFresh("{}");
  RequireSpies();
  dialogOpen = 1;  // a right click then opens no second dialog
  char title[] = "renamed";
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {WM_TIMER, static_cast<WPARAM>(pet.timerId), 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12)},
      {WM_LBUTTONUP, 0, MAKELPARAM(10, 12)},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6)},
      {WM_NCHITTEST, 0, MAKELPARAM(400, 300)},
      {WM_MOUSEACTIVATE, 0, 0},
      {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title)},
      {WM_KEYDOWN, VK_SPACE, 0},
      {WM_DESTROY, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("message " + std::to_string(c.message));
    spies::Reset();
    const LRESULT answer = PetWndProc(appWindow, c.message, c.wParam, c.lParam);
    ASSERT_EQ(spies::Spies().defWindowCalls.size(), 1u);
    const spies::DefWindowCall& call = spies::Spies().defWindowCalls[0];
    EXPECT_EQ(call.hwnd, appWindow);
    EXPECT_EQ(call.message, c.message);
    EXPECT_EQ(call.wParam, c.wParam);
    EXPECT_EQ(call.lParam, c.lParam);
    EXPECT_EQ(answer, call.result);
  }
  // DefWindowProcA's own work was done: hit testing, the new title.
  char text[16] = {};
  GetWindowTextA(appWindow, text, sizeof text);
  EXPECT_STREQ(text, "renamed");
  EXPECT_EQ(dialogOpen, 1);
  EXPECT_TRUE(sim::TraceOf("dialog").empty());
  // WM_DESTROY posted the quit message, and nothing else did.
  EXPECT_EQ(sim::TraceOf("quit").size(), 2u);  // StartProgram's own, then WM_DESTROY's
}

TEST_F(Shell, DestroyEndsTheLoopAndWinMainReturnsZero) {
  program::ResetProgram(R"({"events": [{"t": 3000, "destroy": true}], "until": 100000})");
  EXPECT_EQ(program::RunProgram(), 0);
  EXPECT_EQ(sim::Now(), 3000u);
  EXPECT_FALSE(sim::TraceOf("frame").empty()) << "the pet never ticked";
  const auto quits = sim::TraceOf("quit");
  ASSERT_EQ(quits.size(), 1u);
  EXPECT_EQ(quits[0], R"({"t":3000,"ev":"quit","code":0})");
}

// WinMain stops at once, before the message loop: nothing is loaded or
// started, no time passes, no message is shown, and the pet can still be shut
// down as at exit.
TEST_F(Shell, WinMainReturnsZeroAtOnceWhenTheClassOrWindowCannotBeMade) {
  for (bool failClass : {true, false}) {
    SCOPED_TRACE(failClass ? "RegisterClassExA fails" : "CreateWindowExA fails");
    program::ResetProgram("{}");
    spies::Reset();
    spies::Spies().failRegisterClass = failClass;
    spies::Spies().failCreateWindow = !failClass;
    EXPECT_EQ(program::RunProgram(), 0);
    RequireSpies();
    EXPECT_EQ(spies::Spies().classes.size(), 1u);
    EXPECT_EQ(spies::Spies().windows.size(), failClass ? 0u : 1u);
    EXPECT_EQ(appWindow, nullptr);
    EXPECT_EQ(appInstance, nullptr);
    EXPECT_EQ(sim::Now(), 0u);
    for (const ActionSlot& slot : pet.actions) EXPECT_EQ(slot.next, nullptr);
    EXPECT_TRUE(sim::TraceOf("SetWindowPos").empty());
    EXPECT_TRUE(sim::TraceOf("SetTimer").empty());
    EXPECT_TRUE(sim::TraceOf("quit").empty());
    EXPECT_TRUE(sim::MessageBoxes().empty());
    const int objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    pet.Shutdown();
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
  }
}

}  // namespace
