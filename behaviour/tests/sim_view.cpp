// The shared suites' view of the pet on the simulated desktop: a fresh desktop
// and pet for every test, and the trace read from a mark on. Start at SimView.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "behaviour/tests/pet_driver.h"
#include "behaviour/tests/pet_view.h"

namespace petdrive {

namespace {

class SimView final : public PetView {
 public:
  void StartPet() override { petdrive::StartPet(); }
  void MoveCursor(int x, int y) override { sim::Host().MoveCursor(x, y); }
  void Watch() override { mark_ = Mark(); }
  bool TimerArmed() override { return !TimerIntervals()->empty(); }

  std::optional<std::vector<int>> TimerIntervals() override {
    std::vector<int> out;
    for (const nlohmann::json& e : Since(mark_, "SetTimer"))
      if (e["id"] == pet.timerId && e["ok"] == 1) out.push_back(e["ms"].get<int>());
    return out;
  }
  std::optional<std::vector<std::string>> Sounds() override { return petdrive::Sounds(mark_); }
  std::optional<int> Probes() override { return Count("probe"); }
  std::optional<int> Placements() override { return Count("SetWindowPos"); }
  std::optional<int> CursorReads() override { return Count("cursor"); }

 private:
  int Count(const char* ev) const { return static_cast<int>(Since(mark_, ev).size()); }
  size_t mark_ = 0;
};

}  // namespace

PetView& View() {
  static SimView view;
  return view;
}

}  // namespace petdrive
