// The shared suites' view of the pet on Windows: the one pet WinMain started,
// muted, and what Windows itself tells of it. Only whether the pet's timer was
// armed can be seen from outside the program: each look kills the timer, so a
// later look finds one only if the program armed it in between. Start at WindowsView.
#include <windows.h>

#include <gtest/gtest.h>

#include "behaviour/pet.h"
#include "behaviour/tests/pet_view.h"
#include "wine/tests/program/started_pet.h"

namespace petdrive {

namespace {

class WindowsView final : public PetView {
 public:
  void StartPet() override {
    ASSERT_TRUE(StartedPet().started) << "WinMain's start-up failed";
    pet.SetSoundMode(OPTION_OFF);
  }
  // The timer runs on at the normal pace, as Start left it.
  void EndTest() override {
    if (pet.window != nullptr)
      SetTimer(pet.window, static_cast<UINT_PTR>(pet.timerId), static_cast<UINT>(pet.baseInterval), nullptr);
  }
  void MoveCursor(int x, int y) override {
    ASSERT_TRUE(SetCursorPos(x, y));
    POINT now{};
    ASSERT_TRUE(GetCursorPos(&now));
    ASSERT_EQ(now.x, x) << "the cursor did not move there";
    ASSERT_EQ(now.y, y) << "the cursor did not move there";
  }

  void Watch() override {
    KillPetTimer();
    armed_ = false;
  }
  bool TimerArmed() override {
    armed_ = KillPetTimer() || armed_;
    return armed_;
  }

  std::optional<std::vector<int>> TimerIntervals() override { return std::nullopt; }
  std::optional<std::vector<std::string>> Sounds() override { return std::nullopt; }
  std::optional<int> Probes() override { return std::nullopt; }
  std::optional<int> Placements() override { return std::nullopt; }
  std::optional<int> CursorReads() override { return std::nullopt; }

 private:
  static bool KillPetTimer() { return KillTimer(pet.window, static_cast<UINT_PTR>(pet.timerId)) != 0; }
  bool armed_ = false;
};

}  // namespace

PetView& View() {
  static WindowsView view;
  return view;
}

}  // namespace petdrive
