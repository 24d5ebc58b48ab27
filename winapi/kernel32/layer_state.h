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

// Drops every non-stock object from the handle table. The objects are kept
// alive but unreachable through handles, so pointers held elsewhere in the
// layer never dangle and no destructor runs in an unknown order.
void ResetHandlesKeepStock();

}  // namespace winapi
