// Failure injection: the layer's entry points through which the simulated
// desktop makes Win32 calls fail, so that tests reach the program's failure
// paths. SimHost::Load sets them all from the scenario's keys (timerLimit,
// setTimerFailsAfter, hideResources); the layer files named below define them.
#pragma once
#include <string>
#include <vector>

namespace winapi {

// Makes SetTimer fail beyond `limit` live timers, or on every call after the
// first `failAfter` calls (-1: never). Defined with the timers (user32).
void ConfigureTimerFailures(int limit, int failAfter);

// Makes the program's module lack the resources of these names (any type),
// so that FindResourceA, LoadBitmapA and the rest find nothing for them.
// Defined with the resources (kernel32).
void HideProgramResources(const std::vector<std::string>& names);

}  // namespace winapi
