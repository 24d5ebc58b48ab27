// The layer's process-wide state: made once, never destroyed, and reset as a
// whole only by the sim host's test API. Start at OnLayerReset.
#pragma once

namespace winapi {

// Registers a function that clears one area's state (windows, timers, pooled
// device contexts...) when the layer is reset. Hooks run in registration order.
void OnLayerReset(void (*hook)());

// Runs every reset hook, then drops every handle but the stock objects.
// Only the sim host's test API calls this, between two unit tests.
void ResetLayerState();

}  // namespace winapi
