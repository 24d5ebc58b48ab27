// How MessageBoxA reaches the simulated desktop: the layer draws the box;
// its trace line is recorded here for the test API (sim::MessageBoxes).
#pragma once
#include <string>

namespace winapi::sim {
void RecordMessageBox(const std::string& text, const std::string& caption);
}
