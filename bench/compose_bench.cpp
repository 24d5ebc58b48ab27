// What the pet's drawing costs per tick on the simulated desktop: Pet::BlendFrame
// alone at each depth, as stored and mirrored, one whole compose step (seven
// transfers, the blend, the window move and paint), and whole free ticks.
// Start at StartPet; the trace goes to /dev/null as kibbo-sim would write it.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/tests/program_state.h"

namespace {

// A fresh desktop of this depth and the pet started on it, as WinMain starts
// it (the waiting quit message ends the loop before the first tick).
bool StartPet(int bitsPerPixel) {
  std::FILE* devNull = std::fopen("/dev/null", "w");
  if (!program::ResetProgramState(R"({"width": 1024, "height": 768, "bitsPerPixel": )" +
                                      std::to_string(bitsPerPixel) + R"(, "until": 2000000000})",
                                  nullptr, devNull)) {
    return false;
  }
  PostQuitMessage(0);
  static char commandLine[] = "";
  WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  return pet.currentFrame != nullptr && pet.actions[STAND].next != nullptr;
}

// Arguments: bits per pixel, then 1 for mirrored (FACE_RIGHT) or 0 (FACE_LEFT).
void BlendFrame(benchmark::State& state) {
  if (!StartPet(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the pet did not start");
    return;
  }
  const FrameNode* frame = pet.actions[STAND].next;
  const int face = state.range(1) != 0 ? FACE_RIGHT : FACE_LEFT;
  for (auto _ : state) {
    pet.BlendFrame(pet.spriteBitmap, frame, pet.frameWidth, pet.frameWidth * pet.frameHeight, face,
                   pet.pixelDepth);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(pet.frameWidth) + "x" + std::to_string(pet.frameHeight));
}
BENCHMARK(BlendFrame)->ArgsProduct({{8, 16, 24, 32}, {0, 1}});

// The compose step that ends every drawn tick: the pet walks one pixel back
// and forth through STAND's frames, facing right (mirrored) as when it walks
// toward its target.
void ComposeStep(benchmark::State& state) {
  if (!StartPet(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the pet did not start");
    return;
  }
  pet.inputMode = INPUT_FREE;
  pet.targetX = pet.posX + 500;
  long n = 0;
  for (auto _ : state) {
    pet.stepX = (n & 1) ? -1 : 1;
    pet.stepY = (n & 2) ? -1 : 1;
    pet.currentFrame = pet.currentFrame->next != nullptr ? pet.currentFrame->next : pet.actions[STAND].next;
    pet.ComposeFrame();
    ++n;
  }
}
BENCHMARK(ComposeStep)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

// Whole free ticks as the timer drives them: the behaviour's choices, the
// occasional re-layout on a change of action, and the compose step.
void FreeTick(benchmark::State& state) {
  if (!StartPet(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the pet did not start");
    return;
  }
  for (auto _ : state) pet.Tick(INPUT_FREE);
}
BENCHMARK(FreeTick)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
