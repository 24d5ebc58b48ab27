// The test API of the simulated desktop: reset the host and the whole layer
// to a scenario, then read back the trace, the screen and the message boxes.
// Unit tests of the layer and of the program start every case with sim::Reset.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/sim/sim_host.h"

namespace sim {

// Resets the layer (windows, classes, timers, queues, handles but the stock
// objects) and starts a new desktop from a scenario in JSON ("{}" for the
// defaults). The trace is kept in memory, or written to `traceFile` instead
// (as kibbo-sim writes it; the host closes that file at the next reset). False, with
// `error` set, when the scenario is bad; the old desktop then stays.
bool Reset(const std::string& scenarioJson, std::string* error = nullptr,
           std::FILE* traceFile = nullptr);

// The trace lines so far (JSON objects), and those of one event.
const std::vector<std::string>& TraceLines();
std::vector<std::string> TraceOf(const std::string& event);

// Message boxes shown since the reset (UTF-8 text and caption).
const std::vector<winapi::sim::SimMessageBox>& MessageBoxes();

// The screen as 8-bit R,G,B at (x, y), and the raw framebuffer.
void ScreenRgb(int x, int y, uint8_t rgb[3]);
const std::vector<uint8_t>& Framebuffer();

// Virtual ms since the reset.
uint64_t Now();

// The host itself, for what the accessors above do not cover.
winapi::sim::SimHost& Host();

// Runs the host's exit handler now (the exit trace line and snapshot),
// as the end of the process would.
void RunExitHandler(int code);

}  // namespace sim
