// StartedPet: WinMain is a plain function in the test binary (GoogleTest's
// main is the entry), called once through start-up.
#include "wine/tests/program/started_pet.h"

#include "behaviour/pet.h"
#include "behaviour/random.h"

namespace {
constexpr int CAPTURED_DRAWS = 20;  // enough to tell every seed of the hour apart
}  // namespace

const StartUp& StartedPet() {
  static const StartUp startUp = [] {
    StartUp s;
    static char commandLine[] = "";
    GetSystemTime(&s.before);
    PostQuitMessage(0);
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNOACTIVATE);
    GetSystemTime(&s.after);
    // WinMain returns 0 on a failed start-up too: the pet itself tells.
    s.started = result == 0 && pet.window != nullptr && pet.currentFrame != nullptr;
    for (int i = 0; i < CAPTURED_DRAWS; ++i) s.draws.push_back(RandomNext());
    return s;
  }();
  return startUp;
}
