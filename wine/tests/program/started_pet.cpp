// StartedPet: WinMain is a plain function in the test binary (GoogleTest's
// main is the entry), called once through start-up; and the stored frame sizes
// the window checks compare with.
#include "wine/tests/program/started_pet.h"

#include <string>

#include "behaviour/pet.h"
#include "behaviour/random.h"
#include "behaviour/tests/pet_states.h"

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

SIZE StoredFrameSize(int action) {
  HMODULE self = GetModuleHandleA(nullptr);
  const std::string name = std::string(petdrive::ActionName(action)) + "1";
  HRSRC found = FindResourceA(self, name.c_str(), RT_BITMAP);
  const auto* header =
      found != nullptr ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(self, found))) : nullptr;
  if (header == nullptr) return SIZE{-1, -1};
  return SIZE{header->biWidth, header->biHeight};
}
