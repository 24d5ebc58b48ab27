// Input and waiting on the X11 host: the cursor, buttons in screen
// coordinates (a release far from the pet keeps its place), keys as virtual-key
// codes, and WaitEvent sleeping until its deadline.
#include <cstdlib>

#include "x11_fixture.h"

namespace winapi {
namespace {

std::vector<InputEvent> Collect(Host& host, size_t count) {
  std::vector<InputEvent> events;
  InputEvent e;
  uint32_t deadline = host.TickCount() + 3000;
  while (events.size() < count && host.WaitEvent(true, deadline, e)) events.push_back(e);
  return events;
}

TEST_F(X11Test, CursorPositionFollowsThePointer) {
  Start();
  Xdo({"mousemove", "123", "45"});
  int x = -1, y = -1;
  host().CursorPos(x, y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

class X11PetInputTest : public X11Test {
 protected:
  // A pet-sized window of ours at (100, 100), shown and on top.
  HostWindowId ShowPet() {
    Start();
    HostWindowId pet = host().CreateWindow(WindowRole::Popup, 100, 100, 60, 40);
    host().ShowWindow(pet, true);
    host().PlaceWindow(pet, 100, 100, 60, 40, Stacking::Topmost);
    Pump();
    return pet;
  }
};

TEST_F(X11PetInputTest, ButtonsComeInScreenCoordinatesWhereverTheyAreReleased) {
  ShowPet();
  Xdo({"mousemove", "120", "110", "mousedown", "1", "mousemove", "500", "400", "mouseup", "1",
       "mousemove", "130", "115", "click", "4", "click", "3"});
  struct {
    InputEvent::Type type;
    int button, x, y;
  } expected[] = {
      {InputEvent::ButtonDown, 0, 120, 110},
      {InputEvent::ButtonUp, 0, 500, 400},  // far from the pet, still told with its place
      {InputEvent::ButtonDown, 1, 130, 115},  // the wheel (button 4) is not a button here
      {InputEvent::ButtonUp, 1, 130, 115},
  };
  std::vector<InputEvent> got = Collect(host(), std::size(expected));
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].type, expected[i].type) << i;
    EXPECT_EQ(got[i].button, expected[i].button) << i;
    EXPECT_EQ(got[i].x, expected[i].x) << i;
    EXPECT_EQ(got[i].y, expected[i].y) << i;
  }
}

TEST_F(X11Test, KeysOfTheFocusedDialogAreVirtualKeyCodes) {
  Start();
  HostWindowId dialog = host().CreateWindow(WindowRole::Dialog, 100, 100, 200, 100);
  host().ShowWindow(dialog, true);
  Pump();
  Xdo({"key", "a", "Escape", "Return", "space", "Tab", "shift+Tab", "Left", "Up", "Right", "Down"});
  struct {
    unsigned key;
    bool shift;
  } expected[] = {{0x1B, false}, {0x0D, false}, {0x20, false}, {0x09, false}, {0x09, true},
                  {0x25, false}, {0x26, false}, {0x27, false}, {0x28, false}};
  std::vector<InputEvent> got = Collect(host(), std::size(expected));
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].type, InputEvent::Key) << i;
    EXPECT_EQ(got[i].key, expected[i].key) << i;
    EXPECT_EQ(got[i].shift, expected[i].shift) << i;
  }
}

// Input that came in with the reply of a request (the cursor query, as during
// a tick) sits in Xlib's queue, not in the socket: the wait hands it out even
// with its deadline already past, when a wait that only looked at the socket
// would find nothing there and give up.
TEST_F(X11PetInputTest, InputReadWithAReplyIsNotLeftWaiting) {
  ShowPet();
  Xdo({"mousemove", "120", "110", "click", "1"});
  int x, y;
  host().CursorPos(x, y);
  InputEvent e;
  const uint32_t past = host().TickCount() - 1;
  ASSERT_TRUE(host().WaitEvent(true, past, e));
  EXPECT_EQ(e.type, InputEvent::ButtonDown);
  ASSERT_TRUE(host().WaitEvent(true, past, e));
  EXPECT_EQ(e.type, InputEvent::ButtonUp);
}

// With nothing to report, WaitEvent returns no sooner than its deadline, also
// when the tick count wraps to 0 on the way there; a deadline already past,
// across the wrap too, returns with nothing. (How little it runs while it
// sleeps is a figure for a benchmark, not a test.)
TEST_F(X11Test, WaitEventSleepsUntilItsDeadline) {
  // Two seconds before the wrap at the start, and a deadline just after it:
  // unless starting took longer than that, the wait spans the wrap.
  setenv("KIBBO_X11_TICKCOUNT", "4294965296", 1);
  Start();
  unsetenv("KIBBO_X11_TICKCOUNT");
  InputEvent e;
  const uint32_t deadline = 100;
  EXPECT_FALSE(host().WaitEvent(true, deadline, e));
  EXPECT_GE(int32_t(host().TickCount() - deadline), 0) << "woke at " << host().TickCount();

  const uint32_t before = host().TickCount();
  EXPECT_FALSE(host().WaitEvent(true, before - 500, e));
}

}  // namespace
}  // namespace winapi
