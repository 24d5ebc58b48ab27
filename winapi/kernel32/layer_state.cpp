// The layer's reset hooks: each area registers how to clear its own state, and
// ResetLayerState runs them all, then empties the handle table. Start at
// ResetLayerState.
#include "kernel32/layer_state.h"

#include <vector>

#include "handles.h"

namespace winapi {
namespace {
std::vector<void (*)()>& ResetHooks() {
  static auto* hooks = new std::vector<void (*)()>;  // never destroyed, like all layer state
  return *hooks;
}
}  // namespace

void OnLayerReset(void (*hook)()) {
  for (auto* h : ResetHooks())
    if (h == hook) return;
  ResetHooks().push_back(hook);
}

void ResetLayerState() {
  for (auto* hook : ResetHooks()) hook();
  ResetHandlesKeepStock();
}

}  // namespace winapi
