// The timers' failure switches, for hosts that script failures (the sim host
// sets them from its scenario). The timers themselves are in user32/timer.cpp.
#pragma once

namespace winapi {

// Makes SetTimer fail beyond `limit` live timers, or on every call after the
// first `failAfter` calls (-1: never), so that tests can reach the program's
// failure paths.
void ConfigureTimerFailures(int limit, int failAfter);

}  // namespace winapi
